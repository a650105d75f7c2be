// Every account field of the application in Chromium against the service stand-in, on the Swiss
// chart: Enter with nothing typed leaves the account empty (the form's own Enter), a typed number
// and Enter pick it, the arrows and Enter pick the entry browsed to; and an invoice line filled with
// Enter alone books its income on the default income account once issued.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();
const billing = en.billing;
const IBAN = "CH9300762011623852957";
const ANNA = "token-anna";
const year = new Date().getFullYear();
const lineAccount = billing.lineAccount.replace("{{n}}", "1");

const issued = {
  id: "inv-issued",
  number: `${year}-001`,
  status: "issued",
  customerId: "c-1",
  date: `${year}-01-10`,
  customer: { name: "Bergbahn Niesen AG" },
  currency: "CHF",
  lines: [{ description: "Tisch", quantity: 1, unitPrice: 100000, vatRate: 810, net: 100000 }],
  totals: {
    netTotal: 100000,
    vatTotal: 8100,
    rounding: 0,
    grossTotal: 108100,
    vatByRate: [{ rate: 810, base: 100000, amount: 8100 }],
  },
  revision: 1,
};

/** The demo company with an issued invoice, a bank statement with a credit nobody booked before, then the Swiss chart and this year. */
beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [company] = fixture.tenants;
  company.tenant = { ...company.tenant, defaultLanguage: "en" };
  Object.assign(company.records!, {
    invoices: [issued],
    bankAccounts: [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF", name: "Main account" }],
    bankStatements: [
      {
        id: "s-1",
        iban: IBAN,
        currency: "CHF",
        from: `${year}-01-01`,
        to: `${year}-01-31`,
        opening: 0,
        closing: 25000,
        transactions: [{ id: "T1", amount: 25000, bookingDate: `${year}-01-20`, info: "Credit" }],
      },
    ],
  });
  await service.control("POST", "seed", fixture);
  for (const [path, body] of [
    ["/accounting/accounts/template?language=en", undefined],
    ["/accounting/fiscal-years", { start: `${year}-01-01`, end: `${year}-12-31` }],
  ] as const) {
    const { status } = await service.call(ANNA, "POST", path, body);
    if (status >= 300) throw new Error(`setting up the books: ${path} answered ${status}`);
  }
});

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await installNativeFake(page, signedInAs(ANNA));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

interface Screen {
  name: string;
  path: string;
  /** What opens the account field once the screen is shown. */
  reach?: (page: Page) => Promise<void>;
  label: string;
}

const screens: Screen[] = [
  { name: "an invoice line", path: "/billing/invoices/new?customer=c-1", label: lineAccount },
  { name: "a recurring invoice's line", path: "/billing/recurring/new", label: lineAccount },
  { name: "a credit note's line", path: "/billing/invoices/new?creditFor=inv-issued", label: lineAccount },
  {
    name: "a product",
    path: "/billing/products",
    reach: (page) => page.getByRole("button", { name: billing.newProduct }).click(),
    label: billing.account,
  },
  {
    name: "a manual entry's line",
    path: "/accounting/journal/new",
    label: en.accounting.manualEntry.accountOf.replace("{{line}}", "1"),
  },
  {
    name: "the booking of a bank transaction",
    path: `/accounting/bank/${IBAN}`,
    reach: (page) =>
      page
        .getByTestId("reconcile-row")
        .filter({ hasText: "Credit" })
        .getByRole("button", { name: en.accounting.reconcile.book })
        .click(),
    label: en.accounting.account,
  },
];

describe.each(screens)("the account of $name", (screen) => {
  it("stays empty on Enter with nothing typed, takes the number typed and the entry browsed to on Enter", async () => {
    const page = await open(screen.path);
    await screen.reach?.(page);
    const field = page.getByRole("combobox", { name: screen.label, exact: true });
    const list = page.getByRole("listbox");
    await field.focus();
    await list.waitFor();
    await page.keyboard.press("Enter");
    expect(await field.inputValue()).toBe("");

    await field.focus();
    await page.keyboard.type("32");
    await page.keyboard.press("Enter");
    await expect.poll(() => field.inputValue()).toBe("3200 Sales of merchandise");
    expect(await list.count()).toBe(0);

    await field.fill("");
    await list.waitFor();
    await page.keyboard.press("ArrowDown");
    const second = list.getByRole("option").nth(1);
    await expect.poll(() => second.getAttribute("aria-selected")).toBe("true");
    const [number, text] = await Promise.all([second.locator("span").textContent(), second.textContent()]);
    await page.keyboard.press("Enter");
    await expect.poll(() => field.inputValue()).toBe(`${number} ${text!.slice(number!.length)}`);
    await page.close();
  });
});

describe("an invoice line filled with Enter alone", () => {
  it("leaves its account to the default income account, which the issued invoice credits", async () => {
    const page = await open("/billing/invoices/new?customer=c-1");
    await page.getByLabel(billing.lineDescription.replace("{{n}}", "1"), { exact: true }).focus();
    // Description, quantity (as it is), price, discount, its kind, VAT rate, and on into the account.
    await page.keyboard.type("Einbauschrank");
    for (const typed of ["", "", "2500", "", "", ""]) {
      if (typed) await page.keyboard.type(typed);
      await page.keyboard.press("Enter");
    }
    const account = page.getByRole("combobox", { name: lineAccount, exact: true });
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(lineAccount);
    await page.keyboard.press("Enter");
    expect(await account.inputValue()).toBe("");
    await page.getByRole("button", { name: billing.saveDraft }).click();
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-\d+$/);
    const id = page.url().split("/").pop()!;

    const saved = (await service.call(ANNA, "GET", `/billing/invoices/${id}`)).body as {
      lines: Record<string, unknown>[];
    };
    expect(saved.lines).toHaveLength(1);
    expect(saved.lines[0]).not.toHaveProperty("account");
    expect((await service.call(ANNA, "POST", `/billing/invoices/${id}/issue`)).status).toBe(200);
    const entries = (await service.call(ANNA, "GET", "/accounting/entries")).body as {
      postings: { account: string; debit: number; credit: number }[];
    }[];
    const postings = entries.flatMap((entry) => entry.postings);
    expect(
      postings.filter((posting) => posting.credit > 0).map(({ account, credit }) => ({ account, credit })),
    ).toEqual([
      { account: "3200", credit: 250000 },
      { account: "2200", credit: 20250 },
    ]);
    expect(postings.some((posting) => posting.account === "1000")).toBe(false);
    await page.close();
  });
});
