// The screens whose layout is checked, the window sizes they are checked at, and the company
// they show: the real company of `realCompany`, with the longest names, the largest amounts and
// every kind of invoice and bank account its screens meet, so that every list and form has rows
// to show as a bookkeeper's would.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { FIXTURE_TOKEN } from "../../stand-ins/bexio/fixture";
import { addDays } from "../../stand-ins/service/demo";
import { realCompany, REAL_NAME, WAGES_ENTRY } from "../../stand-ins/service/realCompany";
import { todayDate } from "../../stand-ins/service/resources/books";
import { templateAccounts } from "../../stand-ins/service/resources/chartTemplate";
import type { Fixture } from "../../stand-ins/service/store";
import type { Said, Step } from "./layoutSteps";

/**
 * Where a suite keeps its screenshots, and of what: of every screen and state when VANTORIX_SCREENS
 * names a folder, to look through them; else only of those with a fault, under
 * build/layout-screens/<suite>, to see what the report names.
 */
export function layoutShots(suite: "browser" | "window"): { folder: string; all: boolean } {
  const asked = process.env.VANTORIX_SCREENS;
  const folder = asked ?? fileURLToPath(new URL(`../../../build/layout-screens/${suite}`, import.meta.url));
  mkdirSync(folder, { recursive: true });
  return { folder, all: asked !== undefined };
}

/** The window's usual size, at which its tab bars hold one row, and its smallest. */
export const WINDOW_SIZES = [
  { width: 1280, height: 800, tabsInOneRow: true },
  { width: 900, height: 600, tabsInOneRow: false },
] as const;

export const LAYOUT_IBAN = "CH9300762011623852957";
export const LAYOUT_FILE_NAME = "Lohnabrechnungen Dezember mit Sozialversicherungsbeiträgen AHV IV EO ALV BVG UVG.pdf";

type Invoice = {
  id: string;
  status: string;
  lines: unknown[];
  reminders?: unknown[];
  creditFor?: string;
  number?: string;
};
type Record = { id: string; description?: string; name?: string; lastName?: string };
const company = realCompany();
const records = company.tenants[0].records!;
const invoices = records.invoices as Invoice[];
const invoice = (test: (one: Invoice) => boolean) => invoices.find(test)!.id;
/** The late invoice with its first reminder (the second is due), and the first draft: their ids follow from today. */
export const LAYOUT_REMINDED = invoice((one) => one.status === "issued" && one.reminders?.length === 1);
export const LAYOUT_DRAFT = invoice((one) => one.status === "draft");
/** The invoices of the real company's own: reminded thrice, of forty lines (issued and draft), and a credit note. */
const THIRD_REMINDER = invoice((one) => one.reminders?.length === 3);
const FORTY_LINES = invoice((one) => one.status === "issued" && one.lines.length === 40);
const FORTY_LINES_DRAFT = invoice((one) => one.status === "draft" && one.lines.length === 40);
const CREDIT_NOTE = [...invoices].reverse().find((one) => one.creditFor !== undefined)!.id;
/** The journal entry of the wages, which carries a supporting file. */
export const LAYOUT_ATTACHED = (records.entries as Record[]).find((entry) => entry.description === WAGES_ENTRY)!.id;
const contactNamed = (name: string) =>
  (records.contacts as Record[]).find((contact) => contact.name === name || contact.lastName === name)!.id;
const ROMANDIE = contactNamed("Société coopérative de fromagerie d'alpage du Pays-d'Enhaut et de la Gruyère");
const TICINO = contactNamed("Cooperativa agricola e forestale della Valle di Blenio e della Leventina");
const ABROAD = contactNamed("Przedsiębiorstwo Handlowo-Usługowe Łukasz Wróblewski Sp. z o.o.");
const DELETED = contactNamed("Țăranu-Ağaoğlu");

export interface LayoutState {
  /** Added to the screenshot's file name. */
  name: string;
  /** What the user does, from the state before, to reach this one. */
  steps: Step[];
}

export interface LayoutScreen {
  /** The screenshot's file name. */
  name: string;
  path: string;
  /** Buttons clicked, in this order, to show the screen's forms: catalogue keys with their values. */
  buttons?: Said[];
  /** The states a user opens on the screen, each checked after the screen at rest, one after the other. */
  states?: LayoutState[];
}

/** The longest names a user meets: of the chart's bookable accounts, of a company, and an amount. */
const chartAccounts = templateAccounts("de").filter((account) => account.group !== true);
const byLength = (names: string[]) => [...names].sort((a, b) => b.length - a.length);
export const [LONGEST_ACCOUNT, SECOND_LONGEST_ACCOUNT] = byLength(
  chartAccounts.map((account) => `${account.number} ${account.name as string}`),
);
export const LARGE_AMOUNT = "125'292'505.90";
/** A contact list as a bexio export names its columns, with a row of long values. */
const CONTACT_FILE = [
  "Kontaktart;Firmenname / Nachname;Vorname / Namenszusatz;Strasse;Hausnummer;PLZ;Ort;Land;E-Mail-Adresse;Telefon Festnetz;Telefon mobil;Webseite;Bemerkungen",
  `Firma;${REAL_NAME};Verwaltung und Betrieb;Hauptstrasse der Talstation;12a;3713;Reichenbach im Kandertal;Schweiz;verwaltung.betrieb@bergbahnen-berner-oberland.example;+41 33 676 77 11;+41 79 123 45 67;https://bergbahnen-berner-oberland.example;Winter- und Sommerbetrieb`,
].join("\n");

const line = (n: number) => ({ line: String(n) });

// In this order a suite goes from screen to screen as the application's links do, so no screen
// follows one on the same route (which would keep that one's state).
export const LAYOUT_SCREENS: readonly LayoutScreen[] = [
  { name: "home", path: "/" },
  { name: "contacts", path: "/crm/contacts" },
  {
    name: "contact-import",
    path: "/crm/contacts/import",
    states: [
      {
        name: "file",
        steps: [
          { file: { key: "crm.import.choose" }, name: "bexio Kontakte.csv", mime: "text/csv", content: CONTACT_FILE },
          { until: "[data-testid=import-read]" },
        ],
      },
    ],
  },
  {
    name: "contact-new",
    path: "/crm/contacts/new",
    states: [{ name: "typed", steps: [{ type: { key: "crm.fields.companyName" }, value: REAL_NAME }] }],
  },
  { name: "contact-edit", path: "/crm/contacts/c-1/edit" },
  { name: "contact-detail", path: "/crm/contacts/c-1" },
  { name: "contact-romandie", path: `/crm/contacts/${ROMANDIE}` },
  { name: "contact-ticino-edit", path: `/crm/contacts/${TICINO}/edit` },
  { name: "contact-abroad", path: `/crm/contacts/${ABROAD}` },
  { name: "contact-deleted", path: `/crm/contacts/${DELETED}` },
  { name: "contacts-panel", path: "/crm/contacts?edit=c-1" },
  { name: "lookup-lists", path: "/crm/lists" },
  { name: "invoices", path: "/billing/invoices" },
  { name: "invoice-new", path: "/billing/invoices/new" },
  { name: "invoice-edit", path: `/billing/invoices/${LAYOUT_DRAFT}/edit` },
  {
    name: "invoice-detail",
    path: `/billing/invoices/${LAYOUT_REMINDED}`,
    buttons: [{ key: "billing.payments.record" }, { key: "billing.reminder.create", values: { level: "2" } }],
  },
  { name: "invoice-third-reminder", path: `/billing/invoices/${THIRD_REMINDER}` },
  {
    name: "invoice-forty-lines",
    path: `/billing/invoices/${FORTY_LINES}`,
    states: [
      { name: "mail", steps: [{ click: { key: "billing.mail.button" } }, { until: "section[aria-label] textarea" }] },
    ],
  },
  { name: "credit-note", path: `/billing/invoices/${CREDIT_NOTE}` },
  { name: "invoice-edit-forty-lines", path: `/billing/invoices/${FORTY_LINES_DRAFT}/edit` },
  { name: "products", path: "/billing/products" },
  { name: "recurring", path: "/billing/recurring" },
  { name: "recurring-edit", path: "/billing/recurring/rec-1" },
  { name: "recurring-new", path: "/billing/recurring/new" },
  {
    name: "trial-balance",
    path: "/accounting/trial-balance",
    states: [{ name: "valued", steps: [{ choose: { key: "accounting.valuation.valuedIn" }, option: "CHF" }] }],
  },
  { name: "balance-sheet", path: "/accounting/balance-sheet" },
  { name: "income-statement", path: "/accounting/income-statement" },
  {
    name: "chart",
    path: "/accounting/chart",
    states: [{ name: "account-form", steps: [{ click: { key: "accounting.chart.newAccount" } }] }],
  },
  { name: "units", path: "/accounting/units" },
  { name: "fiscal-years", path: "/accounting/fiscal-years" },
  { name: "vat", path: "/accounting/vat" },
  { name: "postings", path: "/accounting/postings" },
  { name: "journal", path: "/accounting/journal" },
  { name: "journal-no-hits", path: "/accounting/journal?q=Gletscherspaltenversicherung" },
  {
    name: "manual-entry",
    path: "/accounting/journal/new",
    states: [
      {
        name: "typed",
        steps: [
          { type: { key: "accounting.manualEntry.accountOf", values: line(1) }, value: LONGEST_ACCOUNT },
          { type: { key: "accounting.manualEntry.debitOf", values: line(1) }, value: LARGE_AMOUNT },
          { type: { key: "accounting.manualEntry.accountOf", values: line(2) }, value: SECOND_LONGEST_ACCOUNT },
          { type: { key: "accounting.manualEntry.creditOf", values: line(2) }, value: LARGE_AMOUNT },
        ],
      },
      {
        name: "foreign",
        steps: [
          { click: { key: "accounting.manualEntry.addLine" } },
          { choose: { key: "accounting.manualEntry.unitOf", values: line(3) }, option: "EUR" },
          { type: { key: "accounting.manualEntry.rateOf", values: line(3) }, value: "0.93125" },
          { type: { key: "accounting.manualEntry.debitOf", values: line(3) }, value: LARGE_AMOUNT },
          { focus: { key: "accounting.manualEntry.accountOf", values: line(3) } },
        ],
      },
      { name: "refused", steps: [{ click: { key: "accounting.manualEntry.book" } }] },
    ],
  },
  { name: "ledger", path: "/accounting/ledger/1020" },
  { name: "ledger-overdrawn", path: "/accounting/ledger/1026" },
  {
    name: "journal-viewer",
    path: `/accounting/journal?open=${LAYOUT_ATTACHED}`,
    states: [
      { name: "viewer", steps: [{ click: LAYOUT_FILE_NAME }, { until: "[data-testid=attachment-viewer] canvas" }] },
    ],
  },
  {
    name: "bank",
    path: "/accounting/bank",
    states: [
      {
        name: "link-editor",
        steps: [
          { click: { key: "accounting.bank.change" } },
          { choose: { key: "accounting.bank.ledgerAccount" }, option: "longest" },
          { type: { key: "accounting.bank.name" }, value: "1025 Bank EUR (Fremdwährungskonto Zürcher Kantonalbank)" },
        ],
      },
    ],
  },
  {
    name: "reconcile",
    path: `/accounting/bank/${LAYOUT_IBAN}`,
    buttons: [{ key: "accounting.reconcile.book" }],
    states: [
      {
        name: "typed",
        steps: [
          { type: { key: "accounting.account" }, value: LONGEST_ACCOUNT },
          { type: { key: "accounting.reconcile.amount" }, value: LARGE_AMOUNT },
          { focus: { key: "accounting.account" } },
        ],
      },
    ],
  },
  { name: "settings", path: "/settings" },
  {
    name: "bexio",
    path: "/settings/bexio",
    // The company keeps its chart, so the lines on bexio's account outside it cannot be booked.
    states: [
      {
        name: "journal",
        steps: [
          { type: { key: "bexioImport.connect.token" }, value: FIXTURE_TOKEN },
          { click: { key: "bexioImport.connect.button" } },
          { click: { key: "bexioImport.next" } },
          { until: "[data-testid=bexio-contact-counts]" },
          { click: { key: "bexioImport.next" } },
          { until: "[data-testid=bexio-journal-problems]" },
        ],
      },
    ],
  },
];

/** The real company, with the assistant's set-up help in the settings and the first reminder's deadline passed. */
export function layoutFixture(): Fixture {
  const fixture = structuredClone(company);
  const reminded = (fixture.tenants[0].records!.invoices as Invoice[]).find((one) => one.id === LAYOUT_REMINDED)!;
  reminded.reminders = [{ level: 1, date: addDays(todayDate(), -30), dueDate: addDays(todayDate(), -20) }];
  return fixture;
}
