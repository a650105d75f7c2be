// The demo company of `make run`: the Swiss joinery of the demo fixture, built the way its people
// would have built it, through the service's own requests: the Swiss SME chart, fiscal years (the
// earlier one closed), contacts with their relations, products, invoices issued (so posted) and
// paid by hand or from the bank, a credit note, a late invoice with a reminder, a recurring invoice
// due, a bank statement still to reconcile, a machine bought in the quarter whose VAT return is
// still to submit and the VAT quarters submitted up to the one before. Every date counts back from
// today, so the demo never goes stale.
//   npx tsx tests/stand-ins/service/demo.ts
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { DEMO_USER } from "../identity/demo";
import { createServiceHandler } from "./app";
import type { Json, JsonObject } from "./http";
import { todayDate } from "./resources/books";
import { DEMO_FIXTURE, startServiceStandIn } from "./server";
import { readFixture, Store, type Fixture } from "./store";

// Rates are hundredths of a percent: 810 is the standard rate of 8.1 %, 260 the reduced one.
const STANDARD = 810;
const REDUCED = 260;
const IBAN = "CH9300762011623852957";
const BUILDER_TOKEN = "token-anna";

export const addDays = (date: string, days: number) =>
  new Date(Date.parse(`${date}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

/** The first day of the month after the day's. */
const nextMonth = (date: string) =>
  new Date(Date.UTC(Number(date.slice(0, 4)), Number(date.slice(5, 7)), 1)).toISOString().slice(0, 10);

/** The calendar quarter holding a day, as its first and last day. */
function quarterOf(date: string): { from: string; to: string } {
  const [year, month] = date.split("-").map(Number);
  const first = Math.floor((month - 1) / 3) * 3 + 1;
  const last = new Date(Date.UTC(year, first + 2, 0)).toISOString().slice(0, 10);
  return { from: `${year}-${String(first).padStart(2, "0")}-01`, to: last };
}

/** The service's answers to the company's administrator; a refusal stops the build with its reason. */
export function serviceOf(store: Store) {
  const { request } = createServiceHandler({ store, documentsUrl: "http://127.0.0.1:9" });
  return (method: string, path: string, body?: Json): JsonObject & { id: string } => {
    const reply = request(BUILDER_TOKEN, method, path, body);
    if (reply.status >= 300)
      throw new Error(`demo company: ${method} ${path} answered ${reply.status} ${JSON.stringify(reply.body)}`);
    return (reply.body ?? {}) as JsonObject & { id: string };
  };
}

export type Call = ReturnType<typeof serviceOf>;

const line = (description: string, quantity: number, unitPrice: number, vatRate = STANDARD, account?: string) => ({
  description,
  quantity,
  unitPrice,
  vatRate,
  ...(account ? { account } : {}),
});

/** The joinery's usual jobs, invoiced in turn through the months. */
const JOBS = [
  [line("Einbauschrank Eiche nach Mass", 1, 485000, STANDARD, "3000"), line("Montage", 6, 9500, STANDARD, "3400")],
  [
    line("Sitzbänke Lärche, Aussichtsterrasse", 4, 85000, STANDARD, "3000"),
    line("Lieferung und Montage", 5, 9500, STANDARD, "3400"),
  ],
  [
    line("Küchenfronten Nussbaum", 12, 28500, STANDARD, "3000"),
    line("Beschläge", 24, 1850),
    line("Montage", 8, 9500, STANDARD, "3400"),
  ],
  [line("Reparatur Fenster und Türen", 7, 9500, STANDARD, "3400"), line("Kleinmaterial", 1, 14500)],
  [line("Tisch Ulme massiv, 240 × 100 cm", 1, 390000, STANDARD, "3000"), line("Pflegeöl 1 l", 2, 2850)],
];

interface Contacts {
  niesen: string;
  brunner: string;
  dubois: string;
  bellevue: string;
  meier: string;
  osteria: string;
  saegerei: string;
}

function addLists(call: Call) {
  const named = (list: string, name: string) => call("POST", `/v1/crm/${list}`, { name }).id;
  const salutations = { herr: named("salutations", "Herr"), frau: named("salutations", "Frau") };
  const titles = { dr: named("titles", "Dr."), prof: named("titles", "Prof."), lic: named("titles", "lic. iur.") };
  const groups = { regular: named("groups", "Stammkunden"), suppliers: named("groups", "Lieferanten") };
  const industries = {
    tourism: named("industries", "Tourismus"),
    hospitality: named("industries", "Gastronomie"),
    timber: named("industries", "Holzhandel"),
  };
  const worksAt = call("POST", "/v1/crm/relation-types", { name: "arbeitet bei", reverseName: "beschäftigt" }).id;
  return { salutations, titles, groups, industries, worksAt };
}

function addContacts(call: Call): Contacts {
  const lists = addLists(call);
  const contact = (body: JsonObject) => call("POST", "/v1/crm/contacts", body).id;
  const address = (street: string, houseNumber: string, postalCode: string, city: string) => ({
    street,
    houseNumber,
    postalCode,
    city,
    country: "CH",
  });
  const contacts: Contacts = {
    niesen: contact({
      type: "company",
      name: "Bergbahn Niesen AG",
      uid: "CHE-105.874.213",
      address: address("Talstation", "1", "3713", "Reichenbach im Kandertal"),
      email: "info@niesen.example",
      phone: "+41 33 676 77 11",
      language: "de",
      groupIds: [lists.groups.regular],
      industryIds: [lists.industries.tourism],
    }),
    brunner: contact({
      type: "person",
      salutationId: lists.salutations.herr,
      titleId: lists.titles.dr,
      firstName: "Markus",
      lastName: "Brunner",
      address: address("Talstation", "1", "3713", "Reichenbach im Kandertal"),
      email: "m.brunner@niesen.example",
      mobile: "+41 79 412 33 08",
      language: "de",
    }),
    dubois: contact({
      type: "person",
      salutationId: lists.salutations.frau,
      firstName: "Claire",
      lastName: "Dubois",
      address: address("Rue du Lac", "4", "1003", "Lausanne"),
      email: "claire.dubois@example.ch",
      language: "fr",
    }),
    bellevue: contact({
      type: "company",
      name: "Hotel Bellevue Spiez AG",
      address: address("Seestrasse", "20", "3700", "Spiez"),
      email: "direktion@bellevue-spiez.example",
      language: "de",
      groupIds: [lists.groups.regular],
      industryIds: [lists.industries.hospitality],
    }),
    meier: contact({
      type: "person",
      salutationId: lists.salutations.frau,
      titleId: lists.titles.lic,
      firstName: "Sandra",
      lastName: "Meier",
      address: address("Seestrasse", "20", "3700", "Spiez"),
      email: "s.meier@bellevue-spiez.example",
      language: "de",
    }),
    osteria: contact({
      type: "company",
      name: "Vecchia Osteria Sagl",
      address: address("Via Nassa", "5", "6900", "Lugano"),
      email: "info@vecchiaosteria.example",
      language: "it",
      industryIds: [lists.industries.hospitality],
    }),
    saegerei: contact({
      type: "company",
      name: "Sägerei Thun AG",
      address: address("Gwattstrasse", "88", "3604", "Thun"),
      email: "verkauf@saegerei-thun.example",
      language: "de",
      groupIds: [lists.groups.suppliers],
      industryIds: [lists.industries.timber],
    }),
  };
  const worksAt = (contactId: string, relatedId: string, fn: string, since: string) =>
    call("POST", "/v1/crm/relations", { contactId, relatedId, typeId: lists.worksAt, function: fn, since });
  worksAt(contacts.brunner, contacts.niesen, "Leiter Technik", "2019-04-01");
  worksAt(contacts.meier, contacts.bellevue, "Geschäftsführerin", "2021-01-01");
  return contacts;
}

function addProducts(call: Call) {
  const product = (name: string, unitPrice: number, vatRate: number, account: string) =>
    call("POST", "/v1/billing/products", { name, unitPrice, vatRate, account });
  product("Arbeitsstunde Schreiner", 9500, STANDARD, "3400");
  product("Sitzbank Lärche", 85000, STANDARD, "3000");
  product("Pflegeöl 1 l", 2850, STANDARD, "3200");
  product("Fachbuch «Holz im Innenausbau»", 4500, REDUCED, "3200");
}

interface Issued {
  id: string;
  number: string;
  gross: number;
  reference: string;
}

/** A draft made and issued on its date, so it carries its number, snapshots, reference and posting. */
function issue(call: Call, customerId: string, date: string, lines: Json[], extra: JsonObject = {}): Issued {
  const due: JsonObject = extra.creditFor === undefined ? { dueDate: addDays(date, 30) } : {};
  const draft = call("POST", "/v1/billing/invoices", { customerId, date, ...due, lines, ...extra });
  const issued = call("POST", `/v1/billing/invoices/${draft.id}/issue`);
  const payment = issued.payment as JsonObject | undefined;
  return {
    id: issued.id,
    number: String(issued.number),
    gross: Number((issued.totals as JsonObject).grossTotal),
    reference: String(payment?.reference ?? ""),
  };
}

const pay = (call: Call, invoice: Issued, date: string, amount: number, bankTransaction?: JsonObject) =>
  call("POST", `/v1/billing/invoices/${invoice.id}/payments`, {
    date,
    amount,
    ...(bankTransaction ? { bankTransaction } : {}),
  });

function book(call: Call, date: string, description: string, postings: JsonObject[]) {
  return call("POST", "/v1/accounting/entries", { date, description, postings });
}

/** Each month's rent, the month's first day, from the first day of the books until today. */
function bookRent(call: Call, start: string, today: string): string[] {
  const days: string[] = [];
  for (let day = start; day <= today; day = nextMonth(day)) {
    book(call, day, "Miete Werkstatt", [
      { account: "6000", debit: 280000 },
      { account: "1020", credit: 280000 },
    ]);
    days.push(day);
  }
  return days;
}

/** A purchase of `net` francs paid from the bank, its input VAT at the standard rate on the `input` line. */
function bookPurchase(call: Call, date: string, description: string, account: string, input: JsonObject, net: number) {
  const vat = Math.round((net * STANDARD) / 10000);
  return book(call, date, description, [
    { account, debit: net },
    { ...input, debit: vat },
    { account: "1020", credit: net + vat },
  ]);
}

/** Timber bought from the sawmill, its input VAT on material coded as such. */
const bookTimber = (call: Call, date: string, net: number) =>
  bookPurchase(
    call,
    date,
    "Holzeinkauf Sägerei Thun",
    "4000",
    { account: "1170", vat: { code: "inputMaterial" } },
    net,
  );

/** A panel saw bought, its input VAT on investments booked by hand, without a code on the line. */
const bookMachine = (call: Call, date: string) =>
  bookPurchase(call, date, "Formatkreissäge", "1500", { account: "1171" }, 1850000);

/** The months of the earlier books: two invoices each month, paid by hand within the month after. */
function invoiceThePast(call: Call, contacts: Contacts, start: string, until: string) {
  const customers = [
    contacts.niesen,
    contacts.bellevue,
    contacts.osteria,
    contacts.niesen,
    contacts.brunner,
    contacts.bellevue,
    contacts.meier,
  ];
  let count = 0;
  for (let month = start; month <= until; month = nextMonth(month)) {
    for (const date of [addDays(month, 9), addDays(month, 23)].filter((day) => day <= until)) {
      const invoice = issue(call, customers[count % customers.length], date, JOBS[count % JOBS.length]);
      pay(call, invoice, addDays(date, 18 + (count % 3) * 4), invoice.gross);
      count += 1;
    }
    if (Number(month.slice(5, 7)) % 3 === 2) bookTimber(call, addDays(month, 14), 640000 + count * 12000);
  }
}

/** The last weeks: late invoices, a reminder, a partial payment, a credit note and a draft. */
function invoiceRecently(call: Call, contacts: Contacts, today: string) {
  const late = issue(
    call,
    contacts.dubois,
    addDays(today, -48),
    [
      line("Table de cuisine sur mesure, chêne", 1, 240000, STANDARD, "3000"),
      line("Livraison", 1, 18000, STANDARD, "3400"),
    ],
    { language: "fr" },
  );
  call("POST", `/v1/billing/invoices/${late.id}/reminders`, { date: addDays(today, -8), dueDate: addDays(today, 2) });
  const partly = issue(
    call,
    contacts.osteria,
    addDays(today, -40),
    [line("Banco bar in rovere", 1, 520000, STANDARD, "3000"), line("Montaggio", 10, 9500, STANDARD, "3400")],
    { language: "it" },
  );
  const byBank = issue(call, contacts.bellevue, addDays(today, -25), JOBS[3]);
  const open = issue(call, contacts.niesen, addDays(today, -12), [
    line("Sitzbänke Lärche, Bergstation", 6, 85000, STANDARD, "3000"),
    line("Montage", 9, 9500, STANDARD, "3400"),
    line("Fachbuch «Holz im Innenausbau»", 2, 4500, REDUCED),
  ]);
  const credit = issue(
    call,
    contacts.niesen,
    addDays(today, -6),
    [line("Preisnachlass Sitzbank mit Astloch", 1, 12000, STANDARD, "3000")],
    { creditFor: open.id },
  );
  call("POST", "/v1/billing/invoices", {
    customerId: contacts.niesen,
    date: today,
    lines: [line("Reparatur Kassenhäuschen", 3, 9500, STANDARD, "3400")],
  });
  call("POST", "/v1/billing/recurring", {
    customerId: contacts.bellevue,
    name: "Unterhalt Holzterrasse",
    startDate: addDays(today, -5),
    every: 3,
    paymentDays: 30,
    lines: [line("Unterhalt Holzterrasse {period}", 1, 65000, STANDARD, "3400")],
  });
  return { partly, byBank, open, openAmount: open.gross - credit.gross };
}

/**
 * The bank statement of the last two weeks: what came in for two invoices (recorded from it), the
 * rent (matched with its entry), and a fee, a customer's payment and timber still to reconcile.
 */
function importStatement(call: Call, today: string, rentDays: string[], invoices: ReturnType<typeof invoiceRecently>) {
  const from = addDays(today, -14);
  const to = addDays(today, -1);
  const balance = call("GET", `/v1/accounting/trial-balance?to=${addDays(from, -1)}`);
  const opening = Number(
    ((balance.lines as JsonObject[]).find((one) => one.accountNo === "1020") ?? { balance: 0 }).balance,
  );
  const timber = bookTimber(call, addDays(today, -6), 385000);
  const partial = Math.round((invoices.partly.gross * 0.4) / 100) * 100;
  const incoming = (id: string, bookingDate: string, amount: number, party: string, reference: string) => ({
    id,
    amount,
    bookingDate,
    valueDate: bookingDate,
    info: "Gutschrift",
    code: "PMNT/RCDT/ESCT",
    details: [{ amount, party, reference, referenceType: "SCOR" }],
  });
  const outgoing = (id: string, bookingDate: string, amount: number, info: string, party?: string) => ({
    id,
    amount: -amount,
    bookingDate,
    valueDate: bookingDate,
    info,
    code: "PMNT/ICDT/ESCT",
    details: [{ amount, ...(party ? { party } : {}) }],
  });
  const rents = rentDays
    .filter((day) => day >= from && day <= to)
    .map((day, index) =>
      outgoing(`RENT-${index + 1}`, day, 280000, "Dauerauftrag Miete Werkstatt", "Immobilien Thun AG"),
    );
  const transactions = [
    ...rents,
    incoming("IN-1", addDays(today, -5), partial, "Vecchia Osteria Sagl", invoices.partly.reference),
    outgoing("FEE-1", addDays(today, -4), 1250, "Kontoführung"),
    incoming("IN-2", addDays(today, -3), invoices.byBank.gross, "Hotel Bellevue Spiez AG", invoices.byBank.reference),
    outgoing(
      "OUT-1",
      addDays(today, -5),
      Number((timber.postings as JsonObject[])[2].credit),
      "Zahlung Sägerei Thun AG",
      "Sägerei Thun AG",
    ),
    incoming("IN-3", addDays(today, -2), invoices.openAmount, "Bergbahn Niesen AG", invoices.open.reference),
  ].sort((a, b) => a.bookingDate.localeCompare(b.bookingDate));
  const closing = opening + transactions.reduce((sum, transaction) => sum + transaction.amount, 0);
  call("POST", "/v1/accounting/bank-statements", {
    iban: IBAN,
    currency: "CHF",
    from,
    to,
    sequence: 42,
    statementId: `STMT-${to}`,
    fileName: `camt053_${to}.xml`,
    opening,
    closing,
    transactions,
  });
  pay(call, invoices.partly, addDays(today, -5), partial, { iban: IBAN, id: "IN-1" });
  pay(call, invoices.byBank, addDays(today, -3), invoices.byBank.gross, { iban: IBAN, id: "IN-2" });
  const entries = call("GET", "/v1/accounting/entries") as unknown as JsonObject[];
  for (const [index, day] of rentDays.filter((one) => one >= from && one <= to).entries()) {
    const rent = entries.find((entry) => entry.date === day && entry.description === "Miete Werkstatt");
    call("POST", "/v1/accounting/bank-matches", {
      iban: IBAN,
      transactionId: `RENT-${index + 1}`,
      entryId: String(rent?.id),
    });
  }
}

/** The last quarter that ended: its VAT return is the one to submit next. */
const quarterToSubmit = (today: string) => quarterOf(addDays(quarterOf(today).from, -1));

/** Submits each quarter before the last one, paying each return's VAT a month after its quarter. */
function submitVat(call: Call, start: string, today: string) {
  const ready = quarterToSubmit(today);
  for (let quarter = quarterOf(start); quarter.to < ready.from; quarter = quarterOf(addDays(quarter.to, 1))) {
    const figures = call("GET", `/v1/accounting/vat/return?from=${quarter.from}&to=${quarter.to}`).figures as Record<
      string,
      number
    >;
    const payable = figures["500"] - figures["510"];
    call("POST", "/v1/accounting/vat/returns", { from: quarter.from, to: quarter.to, payable });
    const paid = addDays(quarter.to, 30);
    if (payable > 0 && paid < addDays(today, -14)) {
      book(call, paid, `MWST-Abrechnung ${quarter.from.slice(0, 7)}`, [
        { account: "2201", debit: payable },
        { account: "1020", credit: payable },
      ]);
    }
  }
}

/**
 * The invoices' rounding to 0.05 is no consideration of its own: the bookkeeper codes its account
 * outside VAT, so the VAT return does not list it as income without a code.
 */
function codeRoundingAsOutsideVat(call: Call) {
  const accounts = call("GET", "/v1/accounting/accounts") as unknown as (JsonObject & { id: string })[];
  const rounding = accounts.find((account) => account.role === "roundingDifferences")!;
  call("PUT", `/v1/accounting/accounts/${rounding.id}`, { revision: rounding.revision, vatCode: "outside" });
}

/** The demo company as of today. */
export function demoCompany(): Fixture {
  const today = todayDate();
  const base = readFixture(DEMO_FIXTURE);
  const [company, ...others] = base.tenants;
  const demoUser = {
    userId: "u-demo",
    email: DEMO_USER.email,
    givenName: "Doris",
    familyName: "Demo",
    groups: ["admin"],
    enabled: true,
    status: "active",
    language: "de",
  };
  const store = new Store({ tenants: [{ ...company, users: [demoUser, ...company.users], records: {} }, ...others] });
  const call = serviceOf(store);

  // In the first quarter the year before is still open, as long as its accounts are not done.
  const year = Number(today.slice(0, 4));
  const first = `${quarterOf(today).from.endsWith("-01-01") ? year - 2 : year - 1}-01-01`;
  call("POST", "/v1/accounting/accounts/template?language=de");
  codeRoundingAsOutsideVat(call);
  call("POST", "/v1/accounting/fiscal-years", { start: first, end: `${first.slice(0, 4)}-12-31` });
  for (let next = Number(first.slice(0, 4)) + 1; next <= year; next += 1)
    call("POST", "/v1/accounting/fiscal-years", { end: `${next}-12-31` });
  call("PUT", `/v1/accounting/bank-accounts/${IBAN}`, { account: "1020", currency: "CHF", name: "Geschäftskonto" });
  const contacts = addContacts(call);
  addProducts(call);

  book(call, first, "Eröffnungsbilanz", [
    { account: "1020", debit: 4500000 },
    { account: "2800", credit: 2000000 },
    { account: "2970", credit: 2500000 },
  ]);
  const rentDays = bookRent(call, first, today);
  invoiceThePast(call, contacts, first, addDays(today, -60));
  const recent = invoiceRecently(call, contacts, today);
  bookMachine(call, addDays(quarterToSubmit(today).from, 40));
  submitVat(call, first, today);
  importStatement(call, today, rentDays, recent);
  call("POST", `/v1/accounting/fiscal-years/${first}/close`);
  return store.fixture();
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<
    string,
    string
  >;
  const running = await startServiceStandIn({
    apiPort: Number(new URL(config.api_url).port),
    filesPort: Number(new URL(config.documents_url).port),
    fixture: demoCompany(),
  });
  console.log(`service stand-in with the demo company on ${running.apiUrl}`);
  const stop = () => void running.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
