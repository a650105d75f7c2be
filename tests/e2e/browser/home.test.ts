// The home screen in a real browser against the service stand-in: the billing and accounting
// figures of a seeded company, the quick actions of the modules a user may use, and a failed
// read shown as a mark in place of the figures that need it.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { addDays, today } from "../../../apps/desktop/ui/core/dates";
import demo from "../../stand-ins/service/fixtures/demo.json";
import { accessFixture, accessToken } from "../../stand-ins/service/fixtures/access";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const home = en.home;

const day = today();
const firstOfMonth = `${day.slice(0, 7)}-01`;
const firstOfMonthBefore = addDays(firstOfMonth, -1).slice(0, 7) + "-01";
// a fiscal year that started 100 days ago: the profit counts from there
const yearStart = addDays(day, -100);

const totals = (gross: number) => ({ netTotal: gross, vatTotal: 0, rounding: 0, grossTotal: gross, vatByRate: [] });
function issued(id: string, dueDate: string, gross: number, changes: Record<string, unknown> = {}) {
  const customer = { number: 1, name: `Kunde ${id}` };
  return {
    id,
    number: `2026-${id}`,
    status: "issued",
    customerId: "c-1",
    customer,
    date: addDays(dueDate, -30),
    dueDate,
    lines: [],
    totals: totals(gross),
    revision: 1,
    ...changes,
  };
}

// Seven late invoices of 100.00 (the fourth partly paid), one in euros not yet due, two drafts,
// a credit note, a deleted invoice and one due today.
const lateIds = ["l1", "l2", "l3", "l4", "l5", "l6", "l7"];
const invoices = [
  ...lateIds.map((id, i) => issued(id, addDays(day, -70 + i * 10), 10000)),
  issued("eur", addDays(day, 20), 50000, { currency: "EUR" }),
  issued("today", day, 2000),
  issued("cn", addDays(day, -30), 10000, { creditFor: "l1" }),
  issued("gone", addDays(day, -30), 10000, { deletedAt: "2026-01-01T00:00:00.000Z" }),
  { id: "d1", status: "draft", customerId: "c-1", lines: [], totals: totals(5000), revision: 1 },
  { id: "d2", status: "draft", customerId: "c-1", lines: [], totals: totals(5000), revision: 1 },
];
const payments = [
  { id: "pay-1", invoiceId: "l4", date: addDays(day, -2), amount: 4000, currency: "CHF" },
  {
    id: "pay-2",
    invoiceId: "l5",
    date: addDays(day, -2),
    amount: 10000,
    currency: "CHF",
    deletedAt: "2026-01-02T00:00:00.000Z",
  },
];
const recurring = [
  {
    id: "r-1",
    customerId: "c-1",
    name: "Miete",
    startDate: firstOfMonthBefore,
    every: 1,
    paymentDays: 30,
    lines: [],
    totals: totals(1000),
    revision: 1,
  },
  {
    id: "r-2",
    customerId: "c-1",
    name: "Wartung",
    startDate: firstOfMonth,
    every: 3,
    paymentDays: 30,
    lines: [],
    totals: totals(1000),
    revision: 1,
  },
];

const account = (number: string, type: string, changes: Record<string, unknown> = {}) => ({
  id: `a-${number}`,
  number,
  name: `Konto ${number}`,
  type,
  revision: 1,
  ...changes,
});
// The bank 1020 in group 102 with 1021 and the sub-group 1024 holding 1025; 1030 is a bank
// account's ledger account outside the group.
const accounts = [
  { id: "a-102", number: "102", name: "Bank", group: true, revision: 1 },
  account("1020", "asset", { parentId: "a-102", role: "bank" }),
  account("1021", "asset", { parentId: "a-102" }),
  { id: "a-1024", number: "1024", name: "Sparkonten", group: true, parentId: "a-102", revision: 1 },
  account("1025", "asset", { parentId: "a-1024" }),
  account("1030", "asset"),
  account("1100", "asset"),
  account("2800", "equity"),
  account("3200", "income"),
];
const entry = (id: string, date: string, debit: string, credit: string, amount: number) => ({
  id,
  number: Number(id.slice(2)),
  date,
  description: id,
  postings: [
    { account: debit, unit: "CHF", debit: amount, credit: 0 },
    { account: credit, unit: "CHF", debit: 0, credit: amount },
  ],
});
const entries = [
  entry("e-1", addDays(yearStart, -10), "1020", "2800", 100000),
  entry("e-2", addDays(yearStart, -5), "1021", "3200", 20000),
  entry("e-3", addDays(day, -5), "1025", "3200", 30000),
  entry("e-4", addDays(day, -4), "1030", "3200", 5000),
  entry("e-5", addDays(day, -3), "1100", "3200", 77700),
  entry("e-6", addDays(day, 3), "1020", "3200", 99900),
];

function seededCompany(): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  Object.assign(fixture.tenants[0].records!, {
    invoices,
    payments,
    recurring,
    accounts,
    entries,
    bankAccounts: [
      {
        id: "CH5604835012345678009",
        iban: "CH5604835012345678009",
        account: "1030",
        currency: "CHF",
        name: "Sparkasse",
      },
    ],
    fiscalYears: [
      { id: yearStart, start: yearStart, end: addDays(yearStart, 364), status: "open", history: [], closings: 0 },
    ],
  });
  return fixture;
}

async function openHome(token: string, fixture: Fixture, scripts: unknown[] = []): Promise<Page> {
  await service.control("POST", "seed", fixture);
  for (const script of scripts) await service.control("POST", "script", script);
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/`);
  await page.getByTestId("home").waitFor();
  return page;
}

/** Money as written in en-CH, with the locale's group mark and spaces left out. */
const plain = (text: string | null) => (text ?? "").replace(/[\s\u00a0\u202f’']/g, "");

const card = (page: Page, label: string) =>
  page.getByTestId("summary-card").filter({ has: page.getByText(label, { exact: true }) });

async function cardOf(page: Page, label: string) {
  const found = card(page, label);
  const value = found.getByTestId("card-value");
  await expect.poll(async () => (await value.textContent())?.includes("…")).toBe(false);
  return {
    lines: (await value.locator("div").allTextContents()).map(plain),
    value: plain(await value.textContent()),
    tone: await value.getAttribute("data-tone"),
    detail: (await found.locator("p").count()) > 0 ? await found.locator("p").textContent() : null,
    to: await found.getAttribute("href"),
  };
}

const count = (n: number) =>
  (n === 1 ? home.invoiceCount_one : home.invoiceCount_other).replace("{{count}}", String(n));

describe("the figures of a seeded company", () => {
  it("sums what is owed and late per currency, counts drafts and recurring invoices due, and lists the earliest late invoices", async () => {
    const page = await openHome("token-anna", seededCompany());
    expect(await page.getByRole("heading", { level: 1 }).textContent()).toBe("Hello, Anna");
    expect(await page.getByTestId("home").getByText("Alpenblick Schreinerei GmbH").count()).toBe(1);

    // 7 × 100.00 less 40.00 paid, plus the 20.00 due today; the euros on their own line
    expect(await cardOf(page, home.owed)).toEqual({
      lines: ["CHF680.00", "€500.00"],
      value: "CHF680.00€500.00",
      tone: null,
      detail: count(9),
      to: "/billing/invoices?filter=unpaid",
    });
    expect(await cardOf(page, home.late)).toMatchObject({
      lines: ["CHF660.00"],
      tone: "alert",
      detail: count(7),
      to: "/billing/invoices?filter=overdue",
    });
    expect(await cardOf(page, home.drafts)).toMatchObject({
      value: "2",
      tone: null,
      detail: home.draftsHelp,
      to: "/billing/invoices?filter=draft",
    });
    expect(await cardOf(page, home.recurringDue)).toMatchObject({
      value: "3",
      tone: "alert",
      detail: home.recurringHelp,
      to: "/billing/recurring",
    });

    const late = page.getByTestId("late-invoices");
    const rows = late.locator("li");
    expect(await rows.count()).toBe(5);
    expect(await rows.locator("span.font-mono").allTextContents()).toEqual([
      "2026-l1",
      "2026-l2",
      "2026-l3",
      "2026-l4",
      "2026-l5",
    ]);
    expect(plain(await rows.nth(3).locator("span").last().textContent())).toBe("CHF60.00");
    expect(await rows.nth(0).getByRole("link").getAttribute("href")).toBe("/billing/invoices/l1");
    const all = late.getByRole("link", { name: home.allLate.replace("{{count}}", "7") });
    expect(await all.getAttribute("href")).toBe("/billing/invoices?filter=overdue");
  });

  it("sums the bank group, its sub-groups and the bank accounts' ledger accounts, and the profit since the fiscal year began", async () => {
    const page = await openHome("token-anna", seededCompany());
    // 1020, 1021, 1025 and 1030; 1100 and the entry after today left out
    expect(await cardOf(page, home.cash)).toMatchObject({ value: "CHF1550.00", tone: null, to: "/accounting/bank" });
    expect((await cardOf(page, home.cash)).detail).toMatch(/^Booked balance on /);
    // the income of the period: 300.00 + 50.00 + 777.00
    expect(await cardOf(page, home.profit)).toMatchObject({
      value: "CHF1127.00",
      tone: "good",
      to: "/accounting/income-statement",
    });
    const reads = (await service.log()).filter((request) => request.method === "GET").map((request) => request.path);
    expect(reads.filter((path) => path.startsWith("/v1/accounting/reports/income-statement"))).toEqual([
      `/v1/accounting/reports/income-statement?from=${yearStart}&to=${day}&valuedIn=CHF&valuation=booked`,
    ]);
    expect(reads.filter((path) => path.startsWith("/v1/accounting/trial-balance"))).toEqual([
      `/v1/accounting/trial-balance?to=${day}&valuedIn=CHF&valuation=booked`,
    ]);
  });

  it("reads each resource once at start: the reads made with the answer to who is signed in are the ones the cards show", async () => {
    const page = await openHome("token-anna", seededCompany());
    await cardOf(page, home.profit);
    await cardOf(page, home.owed);
    const reads = (await service.log())
      .filter((request) => request.method === "GET")
      .map((request) => request.path.split("?")[0]);
    expect(reads.filter((path, index) => reads.indexOf(path) !== index)).toEqual([]);
    // the logo goes out with the question who is signed in, ahead of the cards' reads
    expect(new Set(reads.slice(0, 2))).toEqual(new Set(["/v1/core/me", "/v1/core/tenant/logo"]));
    expect(new Set(reads)).toEqual(
      new Set([
        "/v1/core/me",
        "/v1/core/tenant/logo",
        "/v1/billing/invoices",
        "/v1/billing/payments",
        "/v1/billing/recurring/due",
        "/v1/accounting/accounts",
        "/v1/accounting/bank-accounts",
        "/v1/accounting/trial-balance",
        "/v1/accounting/fiscal-years",
        "/v1/accounting/reports/income-statement",
      ]),
    );
  });

  it("shows zero in the company's currency with nothing owed, and a chart without a bank", async () => {
    const fixture = structuredClone(demo) as unknown as Fixture;
    Object.assign(fixture.tenants[0].records!, {
      accounts: [account("1100", "asset"), account("3200", "income")],
      entries: [entry("e-1", day, "1100", "3200", 500)],
    });
    const page = await openHome("token-anna", fixture);
    expect(await cardOf(page, home.owed)).toMatchObject({ lines: ["CHF0.00"], detail: count(0) });
    expect(await cardOf(page, home.late)).toMatchObject({ lines: ["CHF0.00"], tone: null, detail: count(0) });
    expect(await cardOf(page, home.drafts)).toMatchObject({ value: "0", detail: home.nothingToDo });
    expect(await cardOf(page, home.recurringDue)).toMatchObject({ value: "0", tone: null, detail: home.nothingToDo });
    expect(await page.getByTestId("late-invoices").count()).toBe(0);
    expect(await cardOf(page, home.cash)).toMatchObject({ value: "CHF0.00", detail: home.cashNone });
    // no fiscal year: from 1 January
    expect(await cardOf(page, home.profit)).toMatchObject({ value: "CHF5.00", tone: "good" });
    const statement = (await service.log()).find(
      (request) => request.method === "GET" && request.path.startsWith("/v1/accounting/reports/income-statement"),
    );
    expect(statement?.path).toContain(`from=${day.slice(0, 4)}-01-01&`);
  });
});

describe("the quick actions", () => {
  const actions = async (page: Page) => {
    const links = page.getByTestId("quick-actions").getByRole("link");
    return Promise.all(
      (await links.all()).map(async (link) => [await link.textContent(), await link.getAttribute("href")]),
    );
  };
  const { invoice, contact, entry: newEntry, bank } = home.actions;

  it("are every module's for an administrator of a company with all three", async () => {
    const page = await openHome(accessToken(["crm", "billing", "accounting"], ["admin"]), accessFixture());
    expect(await actions(page)).toEqual([
      [invoice, "/billing/invoices/new"],
      [contact, "/crm/contacts/new"],
      [newEntry, "/accounting/journal/new"],
      [bank, "/accounting/bank"],
    ]);
  });

  it("are those of the user's modules, with their cards only", async () => {
    const page = await openHome(accessToken(["crm", "billing", "accounting"], ["crm", "billing"]), accessFixture());
    expect(await actions(page)).toEqual([
      [invoice, "/billing/invoices/new"],
      [contact, "/crm/contacts/new"],
    ]);
    await card(page, home.owed).waitFor();
    expect(await page.getByRole("heading", { name: home.accounting }).count()).toBe(0);
  });

  it("are a single one for a user of contacts only, with no card and no figure read", async () => {
    const page = await openHome(accessToken(["crm"], ["admin"]), accessFixture());
    expect(await actions(page)).toEqual([[contact, "/crm/contacts/new"]]);
    expect(await page.getByTestId("summary-card").count()).toBe(0);
    const reads = (await service.log()).map((request) => request.path);
    expect(reads.filter((path) => path.startsWith("/v1/billing") || path.startsWith("/v1/accounting"))).toEqual([]);
  });

  it("give way to a word about the administrator for a user of no module", async () => {
    const page = await openHome(accessToken(["crm", "billing", "accounting"], []), accessFixture());
    await page.getByText(home.noModule).waitFor();
    expect(await page.getByTestId("quick-actions").count()).toBe(0);
    expect(await page.getByTestId("summary-card").count()).toBe(0);
    expect(await page.getByRole("heading", { level: 1 }).textContent()).toBe("Hello, Test");
    expect(await page.getByTestId("home").getByText("Modules crm+billing+accounting AG").count()).toBe(1);
  });
});

describe("a failed read", () => {
  const failing = (path: string) => ({ method: "GET", path, status: 500, body: { error: "common.internal" } });

  it("marks the figures that need it, and the rest of the page works", async () => {
    const page = await openHome("token-anna", seededCompany(), [
      failing("/v1/billing/payments"),
      failing("/v1/accounting/trial-balance"),
    ]);
    for (const label of [home.owed, home.late, home.drafts])
      expect(await cardOf(page, label)).toMatchObject({ value: "—", tone: null, detail: null });
    expect(await cardOf(page, home.recurringDue)).toMatchObject({ value: "3", tone: "alert" });
    expect(await page.getByTestId("late-invoices").count()).toBe(0);
    // the account set is known, the balance is not
    expect(await cardOf(page, home.cash)).toMatchObject({ value: "—", tone: null });
    expect((await cardOf(page, home.cash)).detail).toMatch(/^Booked balance on /);
    expect(await cardOf(page, home.profit)).toMatchObject({ value: "CHF1127.00", tone: "good" });
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.getByText(en.errors.common.internal).count()).toBe(0);
  });

  it("of the fiscal years leaves the profit unknown, and a foreign balance without a value the cash", async () => {
    const fixture = seededCompany();
    const records = fixture.tenants[0].records!;
    // euros moved between two cash accounts without a rate: their lines have no value in francs
    const euros = [
      { account: "1021", unit: "EUR", debit: 10000, credit: 0 },
      { account: "1030", unit: "EUR", debit: 0, credit: 10000 },
    ];
    records.entries = [...entries, { id: "e-7", number: 7, date: day, description: "EUR", postings: euros }];
    const page = await openHome("token-anna", fixture, [failing("/v1/accounting/fiscal-years")]);
    expect(await cardOf(page, home.profit)).toMatchObject({ value: "—", tone: null, detail: null });
    expect(await cardOf(page, home.cash)).toMatchObject({ value: "—", tone: null });
    expect(await cardOf(page, home.owed)).toMatchObject({ lines: ["CHF680.00", "€500.00"] });
  });
});
