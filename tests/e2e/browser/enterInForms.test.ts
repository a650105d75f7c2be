// Enter in a field of every form outside the billing editors, pressed as a user does in a real
// browser against the service stand-in: it writes nothing, stays where it is and the field keeps
// what was typed, unless sending what was typed is all the form does (a one-name list entry).
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Locator, Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const accounting = en.accounting;
const IBAN = "CH9300762011623852957";

/** The demo company with the books' chart, years and units, a bank account with an open debit, the CRM lists and a product. */
function company(): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [entry] = fixture.tenants;
  entry.tenant.assistant = true;
  Object.assign(entry.records!, structuredClone(books.tenants[0].records), {
    "relation-types": [{ id: "rt-1", name: "works at", reverseName: "employs", revision: 1 }],
    groups: [{ id: "g-1", name: "Stammkunden", revision: 1 }],
    products: [{ id: "p-1", name: "Beratung", unitPrice: 15000, vatRate: 810, revision: 1 }],
    bankAccounts: [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF", name: "Main account" }],
    bankStatements: [
      {
        id: "s-mar",
        iban: IBAN,
        currency: "CHF",
        from: "2025-03-01",
        to: "2025-03-31",
        opening: 0,
        closing: -5000,
        transactions: [
          {
            id: "T1",
            amount: -5000,
            bookingDate: "2025-03-10",
            info: "Direct debit",
            details: [{ party: "SWISSCOM" }],
          },
        ],
      },
    ],
  });
  return fixture;
}

async function call(method: string, path: string, body?: unknown): Promise<Record<string, unknown>> {
  const answer = await service.call("token-anna", method, path, body);
  expect(answer.status, `${method} ${path}`).toBeLessThan(300);
  return answer.body as Record<string, unknown>;
}

const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
/** A day as typed in an English date field. */
const typedDay = (offset: number) => day(offset).split("-").reverse().join(".");

/** The page of an invoice to Bergbahn Niesen AG, issued and overdue, so that it takes payments and reminders. */
async function issuedInvoicePage(): Promise<string> {
  const draft = await call("POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    date: day(-40),
    dueDate: day(-10),
    lines: [{ description: "Treppe", quantity: 1, unitPrice: 10000, vatRate: 0 }],
  });
  await call("POST", `/billing/invoices/${draft.id as string}/issue`);
  return `/billing/invoices/${draft.id as string}`;
}

/** The fiscal years, the first of them closed. */
async function closedFiscalYear(): Promise<string> {
  await call("POST", "/accounting/fiscal-years/2023-07-01/close");
  return "/accounting/fiscal-years";
}

/** The VAT page, with the return of the first quarter of 2025 submitted as the service computes it. */
async function submittedVatReturn(): Promise<string> {
  const period = { from: "2025-01-01", to: "2025-03-31" };
  const { figures } = (await call("GET", `/accounting/vat/return?from=${period.from}&to=${period.to}`)) as {
    figures: Record<string, number>;
  };
  await call("POST", "/accounting/vat/returns", { ...period, payable: figures["500"] - figures["510"] });
  return "/accounting/vat";
}

beforeEach(async () => {
  await service.control("POST", "seed", company());
});

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: unknown };
const writes = async () =>
  ((await service.log()) as Logged[]).filter(
    (entry) => !["GET", "OPTIONS"].includes(entry.method) && !entry.path.startsWith("/v1/core/locks"),
  );

const labelled = (label: string) => (page: Page) => page.getByLabel(label, { exact: true });
const within = (testId: string, label: string) => (page: Page) =>
  page.getByTestId(testId).getByLabel(label, { exact: true });
const choice = (label: string) => (page: Page) => page.getByRole("combobox", { name: label, exact: true });
const click = (name: string) => (page: Page) => page.getByRole("button", { name, exact: true }).first().click();
/** What a field holds: its text, its choice, or whether it is ticked. */
const held = (field: Locator) =>
  field.evaluate((element) =>
    element instanceof HTMLInputElement && element.type === "checkbox"
      ? String(element.checked)
      : (element as HTMLInputElement).value,
  );

interface Case {
  /** The screen, or how to make the record it shows first. */
  path: string | (() => Promise<string>);
  /** Opens the form where a button does. */
  open?: (page: Page) => Promise<unknown>;
  field: (page: Page) => Locator;
  /** Typed over what the field held; none for a select or a check box. */
  typed?: string;
}

const cases: Record<string, Case> = {
  "contact form: company name": {
    path: "/crm/contacts/new?type=company",
    field: labelled(en.crm.fields.companyName),
    typed: "Sägerei Brügger AG",
  },
  "contact form: standing discount": {
    path: "/crm/contacts/c-1/edit",
    field: labelled(en.crm.fields.discount),
    typed: "5",
  },
  "contact form: founded on": {
    path: "/crm/contacts/c-1/edit",
    field: labelled(en.crm.fields.foundedOn),
    typed: "01.04.1912",
  },
  "contact form: owner": { path: "/crm/contacts/c-1/edit", field: choice(en.crm.fields.owner) },
  "contact form: lead": { path: "/crm/contacts/c-1/edit", field: labelled(en.crm.fields.lead) },
  "contact form: a relation's function": {
    path: "/crm/contacts/c-1/edit",
    field: within("add-relation", en.crm.relations.function),
    typed: "Verwaltungsrat",
  },
  "contact form: a relation's start": {
    path: "/crm/contacts/c-1/edit",
    field: within("add-relation", en.crm.relations.since),
    typed: "01.01.2020",
  },
  "relation types: the name of a new one": {
    path: "/crm/lists",
    open: (page) => page.getByPlaceholder(en.crm.lists.reverseNameExample).last().fill("is audited by"),
    field: (page) => page.getByPlaceholder(en.crm.lists.nameExample).last(),
    typed: "audits",
  },
  "relation types: a name renamed": {
    path: "/crm/lists",
    open: (page) =>
      page
        .getByTestId("list-entry")
        .filter({ hasText: "works at" })
        .getByRole("button", { name: en.crm.lists.rename })
        .click(),
    field: (page) => page.locator("input:focus"),
    typed: "is employed by",
  },
  "company details: street": {
    path: "/settings",
    field: within("company-settings", en.settings.company.street),
    typed: "Seestrasse",
  },
  "company details: IBAN": {
    path: "/settings",
    field: within("company-settings", en.settings.company.iban),
    typed: "CH56 0483 5012 3456 7800 9",
  },
  "settings: VAT registration": { path: "/settings", field: labelled(en.settings.vatRegistered) },
  "settings: the assistant allowed": { path: "/settings", field: labelled(en.settings.assistant.allow) },
  "users: an invitation's email": {
    path: "/settings",
    open: click(en.settings.users.invite),
    field: within("invite-form", en.settings.users.email),
    typed: "carla.meier@alpenblick.example",
  },
  "users: an invitation's first name": {
    path: "/settings",
    open: async (page) => {
      await click(en.settings.users.invite)(page);
      await within("invite-form", en.settings.users.email)(page).fill("carla.meier@alpenblick.example");
    },
    field: within("invite-form", en.settings.users.givenName),
    typed: "Carla",
  },
  "users: a user's last name": {
    path: "/settings",
    open: (page) => page.getByTestId("user-row").nth(1).getByRole("button", { name: en.common.edit }).click(),
    field: (page) => page.getByTestId("user-row").nth(1).getByLabel(en.settings.users.familyName),
    typed: "Roth-Keller",
  },
  "chart: a new account's number": {
    path: "/accounting/chart",
    open: click(accounting.chart.newAccount),
    field: labelled(accounting.chart.number),
    typed: "1022",
  },
  "chart: a new account's name": {
    path: "/accounting/chart",
    open: async (page) => {
      await click(accounting.chart.newAccount)(page);
      await labelled(accounting.chart.number)(page).fill("1022");
    },
    field: labelled(accounting.chart.name),
    typed: "Bank USD",
  },
  "chart: an account's units": {
    path: "/accounting/chart",
    open: (page) =>
      page.locator("#account-a-1020").getByRole("button", { name: accounting.chart.edit }).click({ force: true }),
    field: labelled(accounting.chart.units),
    typed: "CHF",
  },
  "fiscal years: the next one's last day": {
    path: "/accounting/fiscal-years",
    field: labelled(accounting.fiscalYears.lastDay),
    typed: "31.12.2026",
  },
  "fiscal years: the reason of a reopening": {
    path: closedFiscalYear,
    open: click(accounting.fiscalYears.reopen),
    field: labelled(accounting.fiscalYears.reason),
    typed: "Abschluss",
  },
  "manual entry: date": {
    path: "/accounting/journal/new",
    field: labelled(accounting.journal.date),
    typed: "12.03.2025",
  },
  "manual entry: description": {
    path: "/accounting/journal/new",
    field: labelled(accounting.journal.description),
    typed: "Miete März",
  },
  "manual entry: a line's debit": {
    path: "/accounting/journal/new",
    field: labelled(accounting.manualEntry.debitOf.replace("{{line}}", "1")),
    typed: "1500",
  },
  "journal: the search": { path: "/accounting/journal", field: labelled(accounting.journal.search), typed: "Miete" },
  "bank: a bank account's name": {
    path: "/accounting/bank",
    open: click(accounting.bank.change),
    field: within("bank-link-editor", accounting.bank.name),
    typed: "Hauptkonto",
  },
  "units: a new unit's code": { path: "/accounting/units", field: labelled(accounting.units.code), typed: "NESN" },
  "units: a new unit's name": {
    path: "/accounting/units",
    open: (page) => labelled(accounting.units.code)(page).fill("NESN"),
    field: labelled(accounting.units.name),
    typed: "Nestlé N",
  },
  "prices: the date": {
    path: "/accounting/units",
    open: (page) => page.getByLabel(accounting.prices.price.replace("{{currency}}", "CHF")).fill("0.93"),
    field: labelled(accounting.prices.date),
    typed: "03.03.2025",
  },
  "prices: the price": {
    path: "/accounting/units",
    field: labelled(accounting.prices.price.replace("{{currency}}", "CHF")),
    typed: "0.93",
  },
  "reconciliation: a booking's description": {
    path: `/accounting/bank/${IBAN}`,
    open: (page) =>
      page
        .getByTestId("reconcile-row")
        .filter({ hasText: "SWISSCOM" })
        .getByRole("button", { name: accounting.reconcile.book })
        .click(),
    field: within("book-form", accounting.reconcile.description),
    typed: "Telefon März",
  },
  "reconciliation: a booking's amount": {
    path: `/accounting/bank/${IBAN}`,
    open: (page) =>
      page
        .getByTestId("reconcile-row")
        .filter({ hasText: "SWISSCOM" })
        .getByRole("button", { name: accounting.reconcile.book })
        .click(),
    field: within("book-form", accounting.reconcile.amount),
    typed: "50.00",
  },
  "balance sheet: at": {
    path: "/accounting/balance-sheet",
    field: labelled(accounting.balanceSheet.at),
    typed: "31.03.2025",
  },
  "trial balance: from": {
    path: "/accounting/trial-balance",
    field: labelled(accounting.period.from),
    typed: "01.01.2025",
  },
  "income statement: to": {
    path: "/accounting/income-statement",
    field: labelled(accounting.period.to),
    typed: "30.06.2025",
  },
  "ledger: from": { path: "/accounting/ledger/1020", field: labelled(accounting.period.from), typed: "01.02.2025" },
  "VAT return: year": { path: "/accounting/vat", field: choice(accounting.vat.year) },
  "VAT return: the reason of a reopening": {
    path: submittedVatReturn,
    open: async (page) => {
      await choice(accounting.vat.year)(page).selectOption("2025");
      await choice(accounting.vat.period)(page).selectOption({ label: "Q1 2025" });
      await page.getByTestId("vat-submitted").getByRole("button", { name: accounting.vat.reopen }).click();
    },
    field: labelled(accounting.vat.reason),
    typed: "Export vergessen",
  },
  "products: a product's name": {
    path: "/billing/products",
    open: click(en.billing.edit),
    field: labelled(en.billing.productName),
    typed: "Beratung 2025",
  },
  "products: a product's price": {
    path: "/billing/products",
    open: click(en.billing.edit),
    field: labelled(en.billing.unitPrice),
    typed: "160",
  },
  "invoice payments: the amount": {
    path: issuedInvoicePage,
    open: click(en.billing.payments.record),
    field: (page) => page.getByLabel(en.billing.payments.amount.replace("{{currency}}", "CHF")),
    typed: "100",
  },
  "invoice payments: the day": {
    path: issuedInvoicePage,
    open: click(en.billing.payments.record),
    field: labelled(en.billing.payments.date),
    typed: "01.03.2025",
  },
  "invoice reminders: the new deadline": {
    path: issuedInvoicePage,
    open: click(en.billing.reminder.create.replace("{{level}}", "1")),
    field: labelled(en.billing.reminder.dueDate),
    typed: typedDay(10),
  },
};

describe("Enter in a field", () => {
  it.each(Object.entries(cases))(
    "of %s writes nothing, stays and keeps the field as typed",
    async (_case, { path, open: opening, field: find, typed }) => {
      const page = await open(typeof path === "string" ? path : await path());
      await opening?.(page);
      const field = find(page);
      await field.focus();
      if (typed !== undefined) {
        await page.keyboard.press("Control+A");
        await page.keyboard.type(typed);
      }
      const before = { url: page.url(), held: await held(field) };
      if (typed !== undefined) expect(before.held).toBe(typed);
      await service.control("DELETE", "log");
      await page.keyboard.press("Enter");
      // Give a write the time it would take to go out.
      await page.waitForTimeout(400);
      expect(await writes()).toEqual([]);
      expect(page.url()).toBe(before.url);
      expect(await held(field)).toBe(before.held);
      await page.close();
    },
  );
});

describe("Enter where sending the one name typed is all the form does", () => {
  const groups = (page: Page) =>
    page.locator("section").filter({ has: page.getByRole("heading", { name: en.crm.lists.groups, exact: true }) });
  it.each([
    [
      "adds a group",
      "POST",
      "/v1/crm/groups",
      { name: "Holzbau" },
      async (page: Page) => groups(page).getByRole("textbox").last().focus(),
    ],
    [
      "renames a group",
      "PUT",
      "/v1/crm/groups/g-1",
      { name: "Holzbau", revision: 1 },
      async (page: Page) => {
        await groups(page).getByRole("button", { name: en.crm.lists.rename }).click();
        await page.keyboard.press("Control+A");
      },
    ],
  ])("%s", async (_case, method, path, body, focus) => {
    const page = await open("/crm/lists");
    await focus(page);
    await page.keyboard.type("Holzbau");
    await service.control("DELETE", "log");
    await page.keyboard.press("Enter");
    await expect
      .poll(async () => (await writes()).map((entry) => [entry.method, entry.path, entry.body]))
      .toEqual([[method, path, body]]);
    await page.close();
  });
});

describe("Enter or Space on a focused button of a form that Enter in a field leaves alone", () => {
  const newAccount = async (page: Page) => {
    await click(accounting.chart.newAccount)(page);
    await labelled(accounting.chart.number)(page).fill("1022");
    await labelled(accounting.chart.name)(page).fill("Bank USD");
  };
  const payment = async (page: Page) => {
    await click(en.billing.payments.record)(page);
    await page.getByLabel(en.billing.payments.amount.replace("{{currency}}", "CHF")).fill("100");
  };
  const unit = async (page: Page) => {
    await labelled(accounting.units.code)(page).fill("NESN");
    await labelled(accounting.units.name)(page).fill("Nestlé N");
  };
  it.each([
    [
      "Enter",
      "saves a contact",
      "/crm/contacts/c-1/edit",
      async () => undefined,
      en.common.save,
      "PUT",
      /\/crm\/contacts\/c-1$/,
    ],
    ["Space", "saves an account", "/accounting/chart", newAccount, en.common.save, "POST", /\/accounting\/accounts$/],
    ["Enter", "records a payment", issuedInvoicePage, payment, en.billing.payments.save, "POST", /\/payments$/],
    ["Space", "adds a unit", "/accounting/units", unit, accounting.add, "POST", /\/accounting\/units$/],
  ] as const)("%s %s", async (key, _case, path, fill, button, method, written) => {
    const page = await open(typeof path === "string" ? path : await path());
    await fill(page);
    await service.control("DELETE", "log");
    await page.getByRole("button", { name: button, exact: true }).last().focus();
    await page.keyboard.press(key);
    await expect
      .poll(async () => (await writes()).filter((entry) => entry.method === method && written.test(entry.path)).length)
      .toBe(1);
    await page.close();
  });
});
