// The page frame and the currency choice rendered to markup: which tabs show, which is active,
// and what the currency select offers before its list has loaded.
import { renderToStaticMarkup } from "react-dom/server";
import { MemoryRouter } from "react-router";
import { describe, expect, it, vi } from "vitest";
import type { Me } from "../records/types";
import en from "../i18n/en.json";
import { AccountingPage } from "./AccountingPage";
import { CurrencySelect } from "./controls";

// Markup rendering reads a store's initial state only, so the signed-in user comes from here.
const signedIn = vi.hoisted(() => ({ me: undefined as unknown }));
vi.mock("../core/session", () => ({ useMe: () => signedIn.me, useFormatLocale: () => "en-CH" }));

const me = (vatRegistered?: boolean): Me => ({
  userId: "u-anna",
  email: "anna@example.ch",
  groups: ["admin"],
  tenant: {
    name: "Alpenblick GmbH",
    modules: ["accounting"],
    ...(vatRegistered === undefined ? {} : { vatRegistered }),
  },
});

function page(at: string): string {
  return renderToStaticMarkup(
    <MemoryRouter initialEntries={[at]}>
      <AccountingPage title="Journal" actions={<button type="button">New entry</button>}>
        <p>content</p>
      </AccountingPage>
    </MemoryRouter>,
  );
}

const tabLabels = (html: string) => [...html.matchAll(/<a [^>]*>([^<]*)<\/a>/g)].map((match) => match[1]);

describe("AccountingPage", () => {
  const all = Object.values(en.accounting.nav);
  it.each([
    [undefined, all],
    [true, all],
    [false, all.filter((label) => label !== en.accounting.nav.vat)],
  ])("with vatRegistered %s shows the tabs %j", (vatRegistered, labels) => {
    signedIn.me = me(vatRegistered);
    expect(tabLabels(page("/accounting/journal"))).toEqual(labels);
  });

  it("marks the current screen's tab and shows the title with its actions", () => {
    signedIn.me = me();
    const html = page("/accounting/journal");
    const active = [...html.matchAll(/<a [^>]*class="([^"]*)"[^>]*>([^<]*)<\/a>/g)].filter((match) =>
      match[1].includes("border-crimson"),
    );
    expect(active.map((match) => match[2])).toEqual([en.accounting.nav.journal]);
    expect(html).toMatch(/<h1[^>]*>Journal<\/h1>.*New entry.*content/s);
  });
});

describe("CurrencySelect", () => {
  it("offers the accounting currency, and quantities only when asked, before the list has loaded", () => {
    const html = renderToStaticMarkup(
      <CurrencySelect label="Currency" value="" onChange={() => undefined} accounting="CHF" allowNone />,
    );
    expect(
      [...html.matchAll(/<option value="([^"]*)"[^>]*>([^<]*)<\/option>/g)].map((match) => [match[1], match[2]]),
    ).toEqual([
      ["", en.accounting.valuation.none],
      ["CHF", "CHF"],
    ]);
  });
});
