// The screens whose layout is checked, the window sizes they are checked at, and the company
// they show: the demo company of `make run` with products, a recurring invoice, a unit, a bank
// account with a statement and a reminded invoice, so that every list and form has rows to show.
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { addDays, demoCompany } from "../../stand-ins/service/demo";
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
/** The journal entry that carries a supporting file, and that file's name. */
export const LAYOUT_ATTACHED = "e-2";
export const LAYOUT_FILE_NAME = "Rechnung Sägerei Thun AG Rundholz und Schnittholz Dezember 2026.pdf";

type DemoInvoice = { id: string; status: string; reminders?: unknown[] };
const demoInvoices = demoCompany().tenants[0].records!.invoices as DemoInvoice[];
/** The demo's late invoice with its first reminder, and its draft: their ids follow from today. */
export const LAYOUT_REMINDED = demoInvoices.find((invoice) => invoice.status === "issued" && invoice.reminders?.length === 1)!.id;
export const LAYOUT_DRAFT = demoInvoices.find((invoice) => invoice.status === "draft")!.id;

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
export const [LONGEST_ACCOUNT, SECOND_LONGEST_ACCOUNT] = byLength(chartAccounts.map((account) => `${account.number} ${account.name as string}`));
export const LONG_COMPANY = "Schreinerei und Zimmerei Alpenblick Gebrüder von Grünigen GmbH, Thun";
export const LARGE_AMOUNT = "12'500'000.50";
/** A contact list as a bexio export names its columns, with a row of long values. */
const CONTACT_FILE = [
  "Kontaktart;Firmenname / Nachname;Vorname / Namenszusatz;Strasse;Hausnummer;PLZ;Ort;Land;E-Mail-Adresse;Telefon Festnetz;Telefon mobil;Webseite;Bemerkungen",
  `Firma;${LONG_COMPANY};Verwaltung und Betrieb;Hauptstrasse der Talstation;12a;3713;Reichenbach im Kandertal;Schweiz;verwaltung.betrieb@bergbahnen-berner-oberland.example;+41 33 676 77 11;+41 79 123 45 67;https://bergbahnen-berner-oberland.example;Winter- und Sommerbetrieb`,
].join("\n");

const line = (n: number) => ({ line: String(n) });

// In this order a suite goes from screen to screen as the application's links do, so no screen
// follows one on the same route (which would keep that one's state).
export const LAYOUT_SCREENS: readonly LayoutScreen[] = [
  { name: "contacts", path: "/crm/contacts" },
  {
    name: "contact-import",
    path: "/crm/contacts/import",
    states: [{ name: "file", steps: [{ file: { key: "crm.import.choose" }, name: "bexio Kontakte.csv", mime: "text/csv", content: CONTACT_FILE }, { until: "[data-testid=import-read]" }] }],
  },
  {
    name: "contact-new",
    path: "/crm/contacts/new",
    states: [{ name: "typed", steps: [{ type: { key: "crm.fields.companyName" }, value: LONG_COMPANY }] }],
  },
  { name: "contact-edit", path: "/crm/contacts/c-1/edit" },
  { name: "contact-detail", path: "/crm/contacts/c-1" },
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
  { name: "products", path: "/billing/products" },
  { name: "recurring", path: "/billing/recurring" },
  { name: "recurring-edit", path: "/billing/recurring/rec-1" },
  { name: "trial-balance", path: "/accounting/trial-balance" },
  { name: "balance-sheet", path: "/accounting/balance-sheet" },
  { name: "income-statement", path: "/accounting/income-statement" },
  { name: "chart", path: "/accounting/chart" },
  { name: "units", path: "/accounting/units" },
  { name: "fiscal-years", path: "/accounting/fiscal-years" },
  { name: "vat", path: "/accounting/vat" },
  { name: "postings", path: "/accounting/postings" },
  { name: "journal", path: "/accounting/journal" },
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
    ],
  },
  { name: "ledger", path: "/accounting/ledger/1020" },
  {
    name: "journal-viewer",
    path: `/accounting/journal?open=${LAYOUT_ATTACHED}`,
    states: [{ name: "viewer", steps: [{ click: LAYOUT_FILE_NAME }, { until: "[data-testid=attachment-viewer] canvas" }] }],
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
          { type: { key: "accounting.bank.name" }, value: "Berner Kantonalbank Geschäftskonto" },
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
];

const STANDARD_RATE = 810;

export function layoutFixture(): Fixture {
  const fixture = demoCompany();
  const company = fixture.tenants[0];
  // A long company name, and the assistant allowed, so that the settings show its set-up help.
  company.tenant = { ...company.tenant, name: LONG_COMPANY, assistant: true };
  const records = company.records!;
  records.products = [
    { id: "p-1", name: "Sitzbank Eiche", unitPrice: 85000, vatRate: STANDARD_RATE, account: "3000", revision: 1 },
    { id: "p-2", name: "Montage pro Stunde", unitPrice: 9500, vatRate: STANDARD_RATE, account: "3000", revision: 1 },
  ];
  records.recurring = [
    {
      id: "rec-1", name: "Wartung Sessellift", customerId: "c-1", startDate: "2027-01-01", every: 3, paymentDays: 30, currency: "CHF",
      lines: [{ description: "Wartung {period}", quantity: 1, unitPrice: 45000, vatRate: STANDARD_RATE, net: 45000 }],
      totals: { netTotal: 45000, vatTotal: 3645, rounding: 0, grossTotal: 48645, vatByRate: [{ rate: STANDARD_RATE, base: 45000, amount: 3645 }] },
      revision: 1,
    },
  ];
  records.units = [{ id: "u-1", code: "NESN", name: "Nestlé Namenaktie", scale: 0, revision: 1 }];
  records.bankAccounts = [{ id: "l-1", iban: LAYOUT_IBAN, account: "1020", currency: "CHF", name: "Berner Kantonalbank" }];
  records.bankStatements = [
    {
      id: "s-nov", iban: LAYOUT_IBAN, currency: "CHF", from: "2026-11-01", to: "2026-11-30", opening: 3250000, closing: 3372000,
      transactions: [
        { id: "T1", amount: -280000, bookingDate: "2026-11-25", info: "Dauerauftrag", details: [{ party: "Immobilien Thun AG", message: "Miete Werkstatt November" }] },
        { id: "T2", amount: 402000, bookingDate: "2026-11-28", info: "Gutschrift", details: [{ party: "Bergbahn Niesen AG", reference: "RF18 5390 0754 7034", referenceType: "SCOR" }] },
      ],
    },
  ];
  // The first reminder's deadline has passed, so the second can be written.
  const reminded = records.invoices!.find((invoice) => invoice.id === LAYOUT_REMINDED)!;
  reminded.reminders = [{ level: 1, date: addDays(todayDate(), -30), dueDate: addDays(todayDate(), -20) }];
  return fixture;
}
