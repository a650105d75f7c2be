// Forms in the real window, keys sent as a user types them: Enter in a field of a form with more to
// it than one name writes nothing and leaves the page as it is, in the application's own engine;
// Enter on the focused save button still saves; every account field takes an account on Enter only
// once one is typed or browsed to, so that an invoice line filled with Enter alone books its income
// on the default income account.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { clickButton, go } from "./pageActions";
import { callService, issuedInvoice, keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const EMAIL = "anna@example.ch";
const IBAN = "CH9300762011623852957";
const year = new Date().getFullYear();
const ENTER = "\uE007";
const ARROW_DOWN = "\uE015";
const BACKSPACE = "\uE003";
const CONTROL = "\uE009";

/**
 * The demo company in English with the books' chart (and the roles an invoice's entry needs), units
 * and a fiscal year for this year, a bank statement with a credit nobody booked, its administrator
 * the identity stand-in's Anna.
 */
function company(): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [tenant] = fixture.tenants;
  tenant.tenant = { ...tenant.tenant, defaultLanguage: "en" };
  tenant.users = tenant.users.map((user) =>
    user.userId === "u-anna" ? { ...user, email: EMAIL, language: "en" } : user,
  );
  const { fiscalYears, accounts, ...records } = structuredClone(books.tenants[0].records);
  // The roles that an issued invoice's entry books on.
  const roles: Record<string, string> = { "1100": "debtors", "2200": "vatDue", "3200": "defaultIncome" };
  Object.assign(tenant.records!, records, {
    accounts: accounts.map((account) =>
      roles[account.number] ? { ...account, role: roles[account.number] } : account,
    ),
    fiscalYears: [
      ...fiscalYears,
      { id: `${year}-01-01`, start: `${year}-01-01`, end: `${year}-12-31`, status: "open", history: [], closings: 0 },
    ],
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
  return fixture;
}

const standIns = useStandIns(company());
let app: App;
let invoiceId: string;

beforeAll(async () => {
  invoiceId = await issuedInvoice(standIns.service);
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  await waitFor("the side bar", () => app.session.findElement("[data-testid=side-bar]"));
});

afterAll(async () => {
  await app?.close();
});

const control = (method: string, path: string) => fetch(`${standIns.service.apiUrl}/__control/${path}`, { method });

beforeEach(async () => {
  // From the home page, so that each form opens anew.
  await go(app.session, "/");
  await waitFor("the home page", async () =>
    (await app.session.execute<string>("return location.pathname")) === "/" ? true : undefined,
  );
});

type Logged = { method: string; path: string };
async function written(): Promise<Logged[]> {
  const log = (await (await control("GET", "log")).json()) as Logged[];
  return log.filter((entry) => !["GET", "OPTIONS"].includes(entry.method) && entry.path !== "/v1/core/locks");
}

/** The control under a label's text. */
async function labelled(session: Session, label: string): Promise<string> {
  return waitFor(`the field ${label}`, async () => {
    const found = await session.execute<Record<string, string> | null>(
      "return [...document.querySelectorAll('label')].find((l) => l.firstChild.textContent === arguments[0])?.querySelector('input, textarea, select') ?? null",
      [label],
    );
    return found ? Object.values(found)[0] : undefined;
  });
}

const asElement = (element: string) => ({ "element-6066-11e4-a52e-4f735466cecf": element });
const typeInto = async (session: Session, label: string, text: string) =>
  session.sendKeys(await labelled(session, label), text);

interface Case {
  address: string | (() => string);
  /** Opens the form and fills what it needs besides the field. */
  prepare?: (session: Session) => Promise<unknown>;
  label: string;
  typed: string;
}

const chart = en.accounting.chart;
const cases: Record<string, Case> = {
  "a new company's name": {
    address: "/crm/contacts/new?type=company",
    label: en.crm.fields.companyName,
    typed: "Sägerei Brügger AG",
  },
  "the company's street": { address: "/settings", label: en.settings.company.street, typed: "Seestrasse" },
  "a new account's name": {
    address: "/accounting/chart",
    prepare: async (session) => {
      await clickButton(session, chart.newAccount);
      await typeInto(session, chart.number, "1022");
    },
    label: chart.name,
    typed: "Bank USD",
  },
  "a new unit's name": {
    address: "/accounting/units",
    prepare: (session) => typeInto(session, en.accounting.units.code, "NESN"),
    label: en.accounting.units.name,
    typed: "Nestlé N",
  },
  "a payment's amount": {
    address: () => `/billing/invoices/${invoiceId}`,
    prepare: (session) => clickButton(session, en.billing.payments.record),
    label: en.billing.payments.amount.replace("{{currency}}", "CHF"),
    typed: "100",
  },
};

const address = ({ address: where }: Case) => (typeof where === "string" ? where : where());

describe("Enter in a field in the window", () => {
  it.each(Object.entries(cases))("of %s writes nothing, stays and keeps what was typed", async (_case, form) => {
    const { session } = app;
    await go(session, address(form));
    await form.prepare?.(session);
    const field = await labelled(session, form.label);
    // What the field held is selected, and typed over.
    await session.execute("arguments[0].select()", [asElement(field)]);
    await session.sendKeys(field, form.typed);
    const page = () =>
      session.execute<{ at: string; held: string }>(
        "return { at: location.pathname + location.search, held: arguments[0].value }",
        [asElement(field)],
      );
    const before = await page();
    expect(before.held).toBe(form.typed);
    await control("DELETE", "log");
    await session.sendKeys(field, ENTER);
    // Gives a save the time it would take to be asked.
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(await written()).toEqual([]);
    expect(await page()).toEqual(before);
  });

  it("on the focused save button of a contact saves it", async () => {
    const { session } = app;
    await go(session, "/crm/contacts/c-1/edit");
    await typeInto(session, en.crm.fields.website, "niesen.example");
    await control("DELETE", "log");
    const save = await waitFor("the save button", async () => {
      const found = await session.execute<Record<string, string> | null>(
        "return [...document.querySelectorAll('[data-testid=contact-form] button[type=submit]')].find((b) => b.textContent.trim() === arguments[0]) ?? null",
        [en.common.save],
      );
      return found ? Object.values(found)[0] : undefined;
    });
    await session.sendKeys(save, ENTER);
    await waitFor("the contact saved", async () =>
      (await written()).some((entry) => entry.method === "PUT" && entry.path === "/v1/crm/contacts/c-1")
        ? true
        : undefined,
    );
  });
});

describe("an account field in the window", () => {
  const lineAccount = en.billing.lineAccount.replace("{{n}}", "1");
  const accountFields: [string, string | (() => string), string, ((session: Session) => Promise<unknown>)?][] = [
    ["an invoice line", "/billing/invoices/new?customer=c-1", lineAccount],
    ["a recurring invoice's line", "/billing/recurring/new", lineAccount],
    ["a credit note's line", () => `/billing/invoices/new?creditFor=${invoiceId}`, lineAccount],
    ["a product", "/billing/products", en.billing.account, (session) => clickButton(session, en.billing.newProduct)],
    ["a manual entry's line", "/accounting/journal/new", en.accounting.manualEntry.accountOf.replace("{{line}}", "1")],
    [
      "the booking of a bank transaction",
      `/accounting/bank/${IBAN}`,
      en.accounting.account,
      (session) => clickButton(session, en.accounting.reconcile.book),
    ],
  ];

  it.each(accountFields)(
    "of %s stays empty on a bare Enter, takes the entry browsed to and the number typed",
    async (_case, where, label, prepare) => {
      const { session } = app;
      await go(session, typeof where === "string" ? where : where());
      await prepare?.(session);
      const field = await waitFor(`the field ${label}`, () =>
        session.findElement(`[role=combobox][aria-label="${label}"]`).catch(() => undefined),
      );
      const value = () => session.execute<string>("return arguments[0].value", [asElement(field)]);
      // Enter's default (moving on) may take the focus away: each step sends its keys to the field again.
      await session.sendKeys(field, ENTER);
      expect(await value()).toBe("");

      await session.sendKeys(field, ARROW_DOWN);
      const browsed = await waitFor("the entry browsed to", () =>
        session
          .execute<string | null>(
            "const option = document.querySelector('[role=listbox] [role=option][aria-selected=true]'); return option && option === option.parentElement.children[1] ? option.firstChild.textContent + ' ' + option.lastChild.textContent : null",
          )
          .then((found) => found ?? undefined),
      );
      await session.sendKeys(field, ENTER);
      await waitFor(`the field holding ${browsed}`, async () => ((await value()) === browsed ? true : undefined));

      await session.sendKeys(field, `${CONTROL}a${CONTROL}${BACKSPACE}32${ENTER}`);
      await waitFor("the field holding 3200", async () =>
        (await value()) === "3200 Handelserlöse" ? true : undefined,
      );
    },
  );

  it("of an invoice line filled with Enter alone stays empty, and the issued invoice credits the default income account", async () => {
    const { session } = app;
    await go(session, "/billing/invoices/new?customer=c-1");
    const descriptionLabel = en.billing.lineDescription.replace("{{n}}", "1");
    await waitFor("the line's description", () =>
      session.findElement(`[aria-label="${descriptionLabel}"]`).catch(() => undefined),
    );
    // The account picked in the table above is kept with the customer's new invoice: the form starts anew.
    if ((await session.findElements("[data-testid=kept-notice]")).length)
      await clickButton(session, en.common.kept.discard);
    await waitFor("the form anew", async () =>
      (await session.findElements("[data-testid=kept-notice]")).length === 0 ? true : undefined,
    );
    const description = await session.findElement(`[aria-label="${descriptionLabel}"]`);
    const focused = async () =>
      Object.values(await session.execute<Record<string, string>>("return document.activeElement"))[0];
    const focusedLabel = () =>
      session.execute<string>("return document.activeElement?.getAttribute('aria-label') ?? ''");
    // Description, quantity (as it is), price, discount, its kind, VAT rate, and on into the account:
    // each Enter sent where the focus went, as a user's keys go.
    await session.sendKeys(description, `Einbauschrank${ENTER}`);
    for (const typed of ["", "2500", "", "", ""]) {
      const before = await focusedLabel();
      await session.sendKeys(await focused(), `${typed}${ENTER}`);
      await waitFor(`the focus past ${before}`, async () => ((await focusedLabel()) !== before ? true : undefined));
    }
    await waitFor("the focus in the line's account", async () =>
      (await focusedLabel()) === lineAccount ? true : undefined,
    );
    const account = await focused();
    await session.sendKeys(account, ENTER);
    expect(await session.execute<string>("return arguments[0].value", [asElement(account)])).toBe("");

    await clickButton(session, en.billing.saveDraft);
    const id = await waitFor(
      "the saved draft's page",
      async () =>
        /\/billing\/invoices\/(inv-\d+)$/.exec(await session.execute<string>("return location.pathname"))?.[1],
    );
    const saved = await callService(standIns.service, "GET", `/billing/invoices/${id}`);
    expect(saved.lines).toEqual([expect.not.objectContaining({ account: expect.anything() })]);
    await callService(standIns.service, "POST", `/billing/invoices/${id}/issue`);
    const entries = await callService<{ source?: string; postings: { account: string; credit: number }[] }[]>(
      standIns.service,
      "GET",
      "/accounting/entries",
    );
    const postings = entries
      .filter((entry) => entry.source === `billing:invoice:${id}`)
      .flatMap((entry) => entry.postings);
    expect(
      postings.filter((posting) => posting.credit > 0).map(({ account, credit }) => ({ account, credit })),
    ).toEqual([
      { account: "3200", credit: 250000 },
      { account: "2200", credit: 20250 },
    ]);
  });
});
