// The e-mail composer and the invoice editor in the real window, keys sent as a user types them:
// Enter in a field sends and saves nothing (in an invoice line it moves on), Enter on the focused
// button does, a line's VAT rate is saved as typed, a product browsed to is added only on Enter, the
// focus follows a line picked or removed, and the line columns hold the longest figures without
// moving, in the application's own engine and fonts.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { clickButton, go } from "./pageActions";
import { callService, issuedInvoice, keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const EMAIL = "anna@example.ch";
const ENTER = "\uE007";
const TAB = "\uE004";
const BACKSPACE = "\uE003";
const END = "\uE010";
const ARROW_DOWN = "\uE015";
const billing = en.billing;

/** The demo company in English, its administrator the identity stand-in's Anna. */
function company(): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [tenant] = fixture.tenants;
  tenant.tenant = { ...tenant.tenant, defaultLanguage: "en" };
  tenant.users = tenant.users.map((user) =>
    user.userId === "u-anna" ? { ...user, email: EMAIL, language: "en" } : user,
  );
  tenant.records!.products = [{ id: "p-1", name: "Stuhl", unitPrice: 12000, vatRate: 810, revision: 1 }];
  return fixture;
}

const standIns = useStandIns(company());
let app: App;
let invoiceId: string;
let oldRateDraftId: string;

const call = (method: string, path: string, body?: unknown) => callService(standIns.service, method, path, body);

beforeAll(async () => {
  invoiceId = await issuedInvoice(standIns.service);
  const oldRateDraft = await call("POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    lines: [{ description: "Beratung Dezember 2023", quantity: 1, unitPrice: 15000, vatRate: 770 }],
  });
  oldRateDraftId = oldRateDraft.id as string;
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor("the side bar", () => app.session.findElement("[data-testid=side-bar]"));
});

afterAll(async () => {
  await app?.close();
});

const control = (method: string, path: string) => fetch(`${standIns.service.apiUrl}/__control/${path}`, { method });

beforeEach(async () => {
  await control("DELETE", "log");
});

type Logged = { method: string; path: string; body?: { lines?: { vatRate: number }[] } };
async function written(): Promise<Logged[]> {
  const log = (await (await control("GET", "log")).json()) as Logged[];
  return log.filter((entry) => !["GET", "OPTIONS"].includes(entry.method) && entry.path !== "/v1/core/locks");
}

const element = (session: Session, css: string) => waitFor(css, () => session.findElement(css).catch(() => undefined));

/** The control under a label's text inside a container. */
async function labelled(session: Session, container: string, label: string): Promise<string> {
  return waitFor(`the field ${label}`, async () => {
    const found = await session.execute<Record<string, string> | null>(
      "return [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.firstChild.textContent === arguments[1])?.querySelector('input, textarea, select') ?? null",
      [container, label],
    );
    return found ? Object.values(found)[0] : undefined;
  });
}

const buttonNamed = (session: Session, name: string) =>
  waitFor(`the button ${name}`, async () => {
    const found = await session.execute<Record<string, string> | null>(
      "return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled) ?? null",
      [name],
    );
    return found ? Object.values(found)[0] : undefined;
  });

const focusedLabel = (session: Session) =>
  session.execute<string>("return document.activeElement?.getAttribute('aria-label') ?? ''");

/** Gives a send or save the time it would take to be asked, and answers what was written. */
async function writtenAfterAWhile(): Promise<Logged[]> {
  await new Promise((resolve) => setTimeout(resolve, 800));
  return written();
}

const field = (n: string) => `[aria-label="${n}"]`;
const lineField = (
  key: "lineDescription" | "lineQuantity" | "linePrice" | "lineDiscount" | "lineDiscountKind" | "lineVat",
  n = 1,
) => billing[key].replace("{{n}}", String(n));

const composer = `section[aria-label="${billing.mail.title}"]`;

/** The invoice's page anew (a composer left open closes), and its composer opened. */
async function openComposer(session: Session): Promise<void> {
  await go(session, "/billing/invoices");
  await element(session, "[data-testid=invoice-row]");
  await go(session, `/billing/invoices/${invoiceId}`);
  await element(session, "[data-testid=invoice-page]");
  await session.click(await buttonNamed(session, billing.mail.button));
  await waitFor("the customer's address in To", async () =>
    (await session.execute<boolean>(
      "return [...document.querySelectorAll(arguments[0] + ' input')].some((input) => input.value === 'info@niesen.example')",
      [composer],
    ))
      ? true
      : undefined,
  );
}

describe("the e-mail composer in the window", () => {
  // What is typed leaves an e-mail that the Send button would send.
  it.each([
    [billing.mail.to, "h"],
    [billing.mail.cc, "buchhaltung@niesen.example"],
    [billing.mail.subjectLabel, " 2026"],
  ])("sends nothing on Enter in %s (typed: %j)", async (label, typed) => {
    const { session } = app;
    await openComposer(session);
    const input = await labelled(session, composer, label);
    await session.sendKeys(input, typed);
    await buttonNamed(session, billing.mail.send);
    await session.sendKeys(input, ENTER);
    expect(await writtenAfterAWhile()).toEqual([]);
    await element(session, composer);
  });

  it("sends on Enter on the focused Send button", async () => {
    const { session } = app;
    await openComposer(session);
    await session.sendKeys(await buttonNamed(session, billing.mail.send), ENTER);
    await waitFor("the e-mail sent", async () =>
      (await written()).some((entry) => entry.path === `/v1/billing/invoices/${invoiceId}/send`) ? true : undefined,
    );
  });
});

describe("the invoice editor in the window", () => {
  async function openFilled(session: Session): Promise<void> {
    // From the list, so that the editor opens anew; the draft of the case before is kept, and
    // discarded, so that the form starts anew.
    await go(session, "/billing/invoices");
    await element(session, "[data-testid=invoice-row]");
    await go(session, "/billing/invoices/new?customer=c-1");
    await element(session, field(lineField("lineDescription")));
    if ((await session.findElements("[data-testid=kept-notice]")).length)
      await clickButton(session, en.common.kept.discard);
    await waitFor("the form anew", async () =>
      (await session.findElements("[data-testid=kept-notice]")).length === 0 ? true : undefined,
    );
    await session.sendKeys(await element(session, field(lineField("lineDescription"))), "Hobelbank");
    await session.sendKeys(await element(session, field(lineField("linePrice"))), "300");
  }

  it.each([
    [lineField("lineDescription"), lineField("lineQuantity")],
    [lineField("lineQuantity"), lineField("linePrice")],
    [lineField("linePrice"), lineField("lineDiscount")],
    [lineField("lineDiscountKind"), lineField("lineVat")],
  ])("Enter in %s moves on to %s and saves nothing", async (label, next) => {
    const { session } = app;
    await openFilled(session);
    await session.sendKeys(await element(session, field(label)), ENTER);
    await waitFor(`the focus on ${next}`, async () => ((await focusedLabel(session)) === next ? true : undefined));
    expect(await writtenAfterAWhile()).toEqual([]);
  });

  it("Enter in the customer search without a hit saves nothing", async () => {
    const { session } = app;
    await openFilled(session);
    await session.sendKeys(await element(session, field(billing.changeCustomer)), `no such customer${ENTER}`);
    expect(await writtenAfterAWhile()).toEqual([]);
    await element(session, "[data-testid=invoice-editor]");
  });

  it.each([
    [900, 600, 2],
    [1280, 800, 1],
  ])(
    "keeps the line columns' widths at %i x %i while the longest figures are typed, each shown whole, a line on %i row(s)",
    async (windowWidth, windowHeight, rows) => {
      const { session } = app;
      const [width, height] = await session.execute<[number, number]>("return [outerWidth, outerHeight]");
      await session.setWindowSize(windowWidth, windowHeight);
      try {
        await openFilled(session);
        // Each cell's width, and whether a figure in it (a field's number, the amount) is cut; the
        // description may scroll inside its field.
        const cells = () =>
          session.execute<[number, boolean][]>(
            `return [...document.querySelector('[data-testid=invoice-line]').children].map((cell) =>
             [Math.round(cell.getBoundingClientRect().width), [cell, ...cell.querySelectorAll('input')].every((part) => part.getAttribute('aria-label') === arguments[0] || part.scrollWidth <= part.clientWidth)])`,
            [lineField("lineDescription")],
          );
        // The grid rows that the line's cells stand in, whether its fields lie inside its box, and
        // whether the VAT select is as wide as the engine draws its chosen rate.
        const layout = () =>
          session.execute<{ rows: number; outside: string[]; vatFits: boolean }>(
            `const row = document.querySelector('[data-testid=invoice-line]');
           const box = row.getBoundingClientRect();
           const outside = [...row.querySelectorAll('input, select, button, [data-testid=line-net]')]
             .filter((part) => {
               const at = part.getBoundingClientRect();
               return at.top < box.top - 1 || at.bottom > box.bottom + 1 || at.left < box.left - 1 || at.right > box.right + 1;
             })
             .map((part) => (part.getAttribute('aria-label') ?? part.tagName) + ' ' + Math.round(part.getBoundingClientRect().height) + ' px high in ' + Math.round(box.height));
           const vat = row.querySelector('select[aria-label="' + arguments[0] + '"]');
           const probe = vat.cloneNode(false);
           probe.style.cssText = 'position:absolute;left:-10000px;width:auto;min-width:0;max-width:none';
           probe.append(new Option(vat.selectedOptions[0].text));
           vat.after(probe);
           const vatFits = probe.getBoundingClientRect().width <= vat.getBoundingClientRect().width + 1;
           probe.remove();
           return { rows: new Set([...row.children].map((cell) => Math.round(cell.getBoundingClientRect().top))).size, outside, vatFits };`,
            [lineField("lineVat")],
          );
        expect(await layout()).toEqual({ rows, outside: [], vatFits: true });
        const before = await cells();
        // The quantity is 1 again before the price, so that the amount is the price's.
        for (const [label, value] of [
          [lineField("lineQuantity"), "1'000.25"],
          [lineField("lineQuantity"), "0.3333"],
          [lineField("lineQuantity"), "1"],
          [lineField("linePrice"), "12'500'000.50"],
          [lineField("lineDiscount"), "1'250.00"],
        ]) {
          const input = await element(session, field(label));
          await session.clear(input);
          await session.sendKeys(input, value);
          await waitFor(`${label} holding ${value}`, async () =>
            (await session.execute<string>("return document.querySelector(arguments[0]).value", [field(label)])) ===
            value
              ? true
              : undefined,
          );
          expect(await cells(), `${label}: ${value}`).toEqual(before.map(([cellWidth]) => [cellWidth, true]));
        }
        expect(await layout()).toEqual({ rows, outside: [], vatFits: true });
      } finally {
        await session.setWindowSize(width, height);
      }
    },
  );

  it('adds no product browsed to with the arrow keys until Enter, then moves the focus into its line, and to "Add a line" once Enter removes all but one line', async () => {
    const { session } = app;
    await openFilled(session);
    const picker = await element(session, field(billing.addProduct));
    await session.sendKeys(picker, ARROW_DOWN);
    await waitFor("the product shown", async () =>
      (await session.execute<string>("return document.activeElement.value")) === "p-1" ? true : undefined,
    );
    expect(await focusedLabel(session)).toBe(billing.addProduct);
    expect(await session.findElements(field(lineField("lineDescription", 2)))).toEqual([]);
    await session.sendKeys(picker, ENTER);
    await waitFor("the focus in the product's line", async () =>
      (await focusedLabel(session)) === lineField("lineDescription", 2) ? true : undefined,
    );
    expect(await session.execute<string>("return document.activeElement.value")).toBe("Stuhl");
    await session.sendKeys(await element(session, field(billing.removeLine.replace("{{n}}", "2"))), ENTER);
    await waitFor("the focus on the add button", async () =>
      (await session.execute<string>("return document.activeElement?.textContent ?? ''")) === billing.addLine
        ? true
        : undefined,
    );
    expect(await session.findElements(field(lineField("lineDescription", 2)))).toEqual([]);
  });

  it("Enter on the focused save button saves the draft", async () => {
    const { session } = app;
    await openFilled(session);
    await session.sendKeys(await buttonNamed(session, billing.saveDraft), ENTER);
    await waitFor("the saved draft", async () =>
      (await written()).some((entry) => entry.method === "POST" && entry.path === "/v1/billing/invoices")
        ? true
        : undefined,
    );
    await element(session, "[data-testid=invoice-page]");
  });
});

describe("the VAT rate of a line in the window", () => {
  const vatLabel = lineField("lineVat");
  const vatField = field(vatLabel);
  const focused = (session: Session) =>
    session.execute<{ tag: string; label: string }>(
      "return { tag: document.activeElement?.tagName ?? '', label: document.activeElement?.getAttribute('aria-label') ?? '' }",
    );

  /** Saves the draft with the focus moved on from the VAT field, and answers the rate that was sent. */
  async function savedRate(session: Session, method: string, path: string): Promise<number | undefined> {
    await session.sendKeys(await element(session, vatField), TAB);
    await session.click(await buttonNamed(session, billing.saveDraft));
    const saved = await waitFor(`the ${method} of the draft`, async () =>
      (await written()).find((entry) => entry.method === method && entry.path === `/v1${path}`),
    );
    await element(session, "[data-testid=invoice-page]");
    return saved.body?.lines?.[0].vatRate;
  }

  it("7.7 taken back with Backspace and 8.1 typed stays a text field and is saved as 8.1", async () => {
    const { session } = app;
    await go(session, "/billing/invoices");
    await element(session, "[data-testid=invoice-row]");
    await go(session, `/billing/invoices/${oldRateDraftId}/edit`);
    const vat = await element(session, `input${vatField}`);
    await session.sendKeys(vat, `${END}${BACKSPACE}${BACKSPACE}${BACKSPACE}8.1`);
    expect(await focused(session)).toEqual({ tag: "INPUT", label: vatLabel });
    expect(await session.execute<string>("return document.querySelector(arguments[0]).value", [vatField])).toBe("8.1");
    expect(await savedRate(session, "PUT", `/billing/invoices/${oldRateDraftId}`)).toBe(810);
  });

  it("another rate, reached with the arrow keys, turns the select into a text field that takes 7.7", async () => {
    const { session } = app;
    await go(session, "/billing/invoices");
    await element(session, "[data-testid=invoice-row]");
    await go(session, "/billing/invoices/new?customer=c-1");
    await element(session, `select${vatField}`);
    if ((await session.findElements("[data-testid=kept-notice]")).length)
      await clickButton(session, en.common.kept.discard);
    await session.sendKeys(await element(session, field(lineField("lineDescription"))), "Beratung Dezember 2023");
    await session.sendKeys(await element(session, field(lineField("linePrice"))), "150");
    // 8.1, 3.8, 2.6, 0, then the last choice.
    await session.sendKeys(await element(session, `select${vatField}`), ARROW_DOWN.repeat(4));
    await waitFor("the focus in the text field", async () =>
      (await focused(session)).tag === "INPUT" ? true : undefined,
    );
    expect((await focused(session)).label).toBe(vatLabel);
    await session.sendKeys(await element(session, `input${vatField}`), "7.7");
    expect(await savedRate(session, "POST", "/billing/invoices")).toBe(770);
  });
});
