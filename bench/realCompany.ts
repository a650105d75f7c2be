// A company of the size a real small business reaches after a year in the service: 1,000
// contacts, 500 invoices with their payments, 2,000 booked entries on a small Swiss chart, a year
// of bank statements partly reconciled, a few relations and activities. Built the same on every
// run (a fixed seed), so figures compare.
import { readFixture, type Fixture } from "../tests/stand-ins/service/store";
import { DEMO_FIXTURE } from "../tests/stand-ins/service/server";
import type { JsonObject } from "../tests/stand-ins/service/http";

export interface CompanySize {
  contacts: number;
  invoices: number;
  entries: number;
  /** Bank transactions on the year's statements that no entry stands for yet (fees, payments not recorded). */
  unbookedTransactions: number;
  /** Transactions with an entry of theirs in the books that are not matched with it yet. */
  unmatchedTransactions: number;
}

export const REAL_SIZE: CompanySize = { contacts: 1000, invoices: 500, entries: 2000, unbookedTransactions: 200, unmatchedTransactions: 400 };

export const BANK_IBAN = "CH9300762011623852957";

/** A small linear congruential generator: the same company on every run. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const CITIES = [
  ["3600", "Thun"], ["3011", "Bern"], ["8001", "Zürich"], ["1003", "Lausanne"], ["6900", "Lugano"], ["4051", "Basel"],
  ["1204", "Genève"], ["6003", "Luzern"], ["9000", "St. Gallen"], ["2502", "Biel/Bienne"], ["3800", "Interlaken"], ["7000", "Chur"],
];
const FIRST = ["Anna", "Beat", "Chiara", "Daniel", "Elena", "Fabian", "Giulia", "Hans", "Irène", "Jürg", "Karin", "Luca", "Marie", "Nicolas", "Olivia", "Peter"];
const LAST = ["Keller", "Roth", "Bianchi", "Meier", "Favre", "Müller", "Rossi", "Schmid", "Dubois", "Huber", "Gerber", "Brunner", "Moser", "Widmer"];
const TRADES = ["Bergbahn", "Hotel", "Bäckerei", "Garage", "Architektur", "Gemeinde", "Treuhand", "Velos", "Restaurant", "Schule", "Praxis", "Immobilien"];
const FORMS = ["AG", "GmbH", "SA", "Sàrl", "& Co."];
const LANGUAGES = ["de", "de", "de", "fr", "fr", "it", "en"];

const pick = <T>(next: () => number, values: readonly T[]): T => values[Math.floor(next() * values.length)];
const day = (year: number, dayOfYear: number) => new Date(Date.UTC(year, 0, 1 + dayOfYear)).toISOString().slice(0, 10);
const addDays = (date: string, days: number) => new Date(Date.parse(`${date}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

function contacts(count: number, next: () => number): JsonObject[] {
  return Array.from({ length: count }, (_, index) => {
    const [postalCode, city] = pick(next, CITIES);
    const company = next() < 0.6;
    const last = pick(next, LAST);
    const names: JsonObject = company
      ? { name: `${pick(next, TRADES)} ${last} ${pick(next, FORMS)}` }
      : { firstName: pick(next, FIRST), lastName: last };
    return {
      id: `c-${index + 1}`,
      number: index + 1,
      type: company ? "company" : "person",
      ...names,
      address: { street: "Bahnhofstrasse", houseNumber: String(1 + (index % 80)), postalCode, city, country: "CH" },
      email: `kontakt${index + 1}@example.ch`,
      phone: `+41 33 ${String(200 + (index % 700)).padStart(3, "0")} ${String(10 + (index % 90))} ${String(10 + ((index * 7) % 90))}`,
      language: pick(next, LANGUAGES),
      lead: next() < 0.05,
      revision: 1,
      createdAt: "2026-01-05T08:00:00.000Z",
    };
  });
}

const STANDARD_RATE = 810;

function invoices(count: number, customers: JsonObject[], year: number, next: () => number): { invoices: JsonObject[]; payments: JsonObject[] } {
  const list: JsonObject[] = [];
  const payments: JsonObject[] = [];
  for (let index = 0; index < count; index++) {
    const customer = customers[Math.floor(next() * customers.length)];
    const date = day(year, Math.floor((index / count) * 340));
    const quantity = 1 + Math.floor(next() * 8);
    const unitPrice = 5000 + Math.floor(next() * 200) * 500;
    const net = quantity * unitPrice;
    const vat = Math.round((net * STANDARD_RATE) / 10000);
    const grossTotal = Math.round((net + vat) / 5) * 5;
    const draft = index >= count - 25;
    const name = String(customer.name ?? `${customer.firstName} ${customer.lastName}`);
    const invoice: JsonObject = {
      id: `i-${index + 1}`,
      status: draft ? "draft" : "issued",
      date,
      dueDate: addDays(date, 30),
      customerId: String(customer.id),
      currency: "CHF",
      language: String(customer.language),
      lines: [{ description: "Schreinerarbeiten", quantity, unitPrice, vatRate: STANDARD_RATE, net }],
      totals: { netTotal: net, vatTotal: vat, grossTotal, rounding: grossTotal - (net + vat), vatByRate: [{ rate: STANDARD_RATE, base: net, amount: vat }] },
      revision: 1,
    };
    if (!draft) {
      invoice.number = `${year}-${String(index + 1).padStart(3, "0")}`;
      invoice.customer = { number: Number(customer.number), name, address: customer.address as JsonObject };
      invoice.issuedAt = `${date}T09:00:00.000Z`;
      // Most invoices are paid within their term; the rest stay open, some of them late.
      if (next() < 0.8) {
        payments.push({ id: `p-${payments.length + 1}`, invoiceId: `i-${index + 1}`, invoiceNumber: String(invoice.number), customerName: name, date: addDays(date, 10 + Math.floor(next() * 25)), amount: grossTotal, currency: "CHF" });
      }
    }
    list.push(invoice);
  }
  return { invoices: list, payments };
}

const account = (number: string, name: string, type: string, role?: string) => ({ id: `a-${number}`, number, name, type, revision: 1, ...(role ? { role } : {}) });

const ACCOUNTS = [
  account("1000", "Kasse", "asset"),
  account("1020", "Bank", "asset", "bank"),
  account("1100", "Forderungen aus Lieferungen und Leistungen", "asset", "debtors"),
  account("1170", "Vorsteuer MWST", "asset"),
  account("1500", "Maschinen", "asset"),
  account("2000", "Verbindlichkeiten aus Lieferungen und Leistungen", "liability"),
  account("2200", "Geschuldete MWST", "liability", "vatDue"),
  account("2800", "Stammkapital", "equity"),
  account("2979", "Jahresgewinn oder Jahresverlust", "equity", "annualResult"),
  account("3000", "Produktionserlöse", "income", "sales"),
  account("3400", "Dienstleistungserlöse", "income"),
  account("4000", "Materialaufwand", "expense"),
  account("5000", "Lohnaufwand", "expense"),
  account("6000", "Raumaufwand", "expense"),
  account("6200", "Fahrzeugaufwand", "expense"),
  account("6500", "Verwaltungsaufwand", "expense"),
  account("6800", "Abschreibungen", "expense"),
];

// Each kind of entry moves one account against the bank.
const ENTRY_KINDS: { text: string; account: string; income: boolean }[] = [
  { text: "Holzeinkauf", account: "4000", income: false },
  { text: "Lohn", account: "5000", income: false },
  { text: "Miete Werkstatt", account: "6000", income: false },
  { text: "Diesel Lieferwagen", account: "6200", income: false },
  { text: "Büromaterial", account: "6500", income: false },
  { text: "Barverkauf", account: "3000", income: true },
  { text: "Reparatur", account: "3400", income: true },
];

function entries(count: number, year: number, next: () => number): JsonObject[] {
  const list: JsonObject[] = [
    { id: "e-1", number: 1, date: day(year, 0), description: "Eröffnungsbilanz", postings: [{ account: "1020", debit: 25_000_000 }, { account: "2800", credit: 25_000_000 }] },
  ];
  for (let number = 2; number <= count; number++) {
    const kind = pick(next, ENTRY_KINDS);
    const amount = 2000 + Math.floor(next() * 5000) * 100;
    const bank = next() < 0.9 ? "1020" : "1000";
    const postings: JsonObject[] = kind.income
      ? [{ account: bank, debit: amount }, { account: kind.account, credit: amount }]
      : [{ account: kind.account, debit: amount }, { account: bank, credit: amount }];
    list.push({ id: `e-${number}`, number, date: day(year, Math.floor((number / count) * 345)), description: `${kind.text} ${number}`, postings });
  }
  return list;
}

const monthOf = (date: string) => Number(date.slice(5, 7));

/**
 * A statement a month of the bank account 1020: a transaction for each entry moving it (a day
 * later now and then), and the unbooked ones; all but the unmatched and the unbooked are matched
 * with their entry.
 */
function bankStatements(entryList: JsonObject[], size: CompanySize, year: number): { statements: JsonObject[]; matches: JsonObject[] } {
  // A generator of its own, so that the rest of the company stays as it was before the bank's.
  const next = random(20_261_217);
  type Transaction = { id: string; amount: number; bookingDate: string; valueDate: string; info: string; code: string; details: JsonObject[] };
  const onBank = entryList.filter((entry) => entry.number !== 1 && (entry.postings as JsonObject[]).some((posting) => posting.account === "1020"));
  const transactions: Transaction[] = [];
  const matches: JsonObject[] = [];
  const unmatched = new Set(onBank.filter(() => next() < size.unmatchedTransactions / onBank.length).map((entry) => entry.id));
  for (const entry of onBank) {
    const posting = (entry.postings as JsonObject[]).find((one) => one.account === "1020")!;
    const amount = posting.debit !== undefined ? Number(posting.debit) : -Number(posting.credit);
    const id = `TX-${entry.number}`;
    const bookingDate = addDays(String(entry.date), next() < 0.3 ? 1 : 0);
    transactions.push({ id, amount, bookingDate, valueDate: bookingDate, info: amount > 0 ? "Gutschrift" : "Belastung", code: amount > 0 ? "PMNT/RCDT/ESCT" : "PMNT/ICDT/ESCT", details: [{ amount: Math.abs(amount), party: String(entry.description) }] });
    if (!unmatched.has(entry.id)) matches.push({ id: `m-${matches.length + 1}`, source: `import:bank:${BANK_IBAN}:${id}`, entryId: String(entry.id) });
  }
  for (let index = 0; index < size.unbookedTransactions; index++) {
    const bookingDate = day(year, Math.floor((index / size.unbookedTransactions) * 345));
    const fee = index % 2 === 0;
    const amount = fee ? -(500 + Math.floor(next() * 30) * 50) : 10_000 + Math.floor(next() * 900) * 100;
    transactions.push({
      id: `UB-${index + 1}`, amount, bookingDate, valueDate: bookingDate, info: fee ? "Kontoführung" : "Gutschrift", code: fee ? "ACMT/MDOP/CHRG" : "PMNT/RCDT/ESCT",
      details: [{ amount: Math.abs(amount), ...(fee ? {} : { party: `Kunde ${index + 1}` }) }],
    });
  }
  const statements: JsonObject[] = [];
  let opening = 25_000_000;
  for (let month = 1; month <= 12; month++) {
    const ofMonth = transactions.filter((transaction) => monthOf(transaction.bookingDate) === month).sort((a, b) => a.bookingDate.localeCompare(b.bookingDate));
    const from = `${year}-${String(month).padStart(2, "0")}-01`;
    const to = addDays(month === 12 ? `${year + 1}-01-01` : `${year}-${String(month + 1).padStart(2, "0")}-01`, -1);
    const closing = opening + ofMonth.reduce((sum, transaction) => sum + transaction.amount, 0);
    statements.push({ id: `s-${month}`, iban: BANK_IBAN, currency: "CHF", from, to, sequence: month, statementId: `STMT-${to}`, fileName: `camt053_${to}.xml`, opening, closing, transactions: ofMonth });
    opening = closing;
  }
  return { statements, matches };
}

function relations(people: JsonObject[], companies: JsonObject[], next: () => number): JsonObject[] {
  return people.slice(0, 150).map((person, index) => ({
    id: `r-${index + 1}`,
    contactId: String(person.id),
    relatedId: String(pick(next, companies).id),
    typeId: "rt-1",
    function: "Geschäftsführung",
    since: "2020-01-01",
  }));
}

/**
 * The demo fixture's first company, its language English, with one more user of the given
 * e-mail (the identity stand-in's user the window signs in as), grown to the given size.
 */
export function realCompany(email: string, size: CompanySize = REAL_SIZE, year = new Date().getUTCFullYear()): Fixture {
  const next = random(20_261_216);
  const [base] = readFixture(DEMO_FIXTURE).tenants;
  const people = contacts(size.contacts, next);
  const billed = invoices(size.invoices, people, year, next);
  const companies = people.filter((contact) => contact.type === "company");
  const persons = people.filter((contact) => contact.type === "person");
  const activities = people.slice(0, 200).map((contact, index) => ({
    id: `act-${index + 1}`, contactId: String(contact.id), type: "call", subject: "Offerte besprochen", at: `${day(year, index)}T10:00:00.000Z`, done: true,
  }));
  const booked = entries(size.entries, year, next);
  const bank = bankStatements(booked, size, year);
  const user = { userId: "u-bench", email, givenName: "Bea", familyName: "Bench", groups: ["admin"], enabled: true, status: "active", language: "en" };
  return {
    tenants: [
      {
        ...base,
        tenant: { ...base.tenant, defaultLanguage: "en" },
        users: [user, ...base.users],
        records: {
          ...base.records,
          contacts: people,
          invoices: billed.invoices,
          payments: billed.payments,
          accounts: ACCOUNTS,
          fiscalYears: [{ id: `${year}-01-01`, start: `${year}-01-01`, end: `${year}-12-31`, status: "open" }],
          entries: booked,
          bankAccounts: [{ iban: BANK_IBAN, account: "1020", currency: "CHF", name: "Hausbank" }],
          bankStatements: bank.statements,
          bankMatches: bank.matches,
          "relation-types": [{ id: "rt-1", name: "works for", reverseName: "employs", revision: 1 }],
          relations: relations(persons, companies, next),
          activities,
        },
      },
    ],
  };
}
