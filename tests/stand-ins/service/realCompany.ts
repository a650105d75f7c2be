// A real company, as its bookkeeper's screens hold it after some years: the demo company renamed a
// cooperative of 94 characters with a QR-IBAN, the Swiss chart with the longest German and French
// account names a Swiss chart holds, contacts in Ticino, Romandie, Liechtenstein and abroad with
// accents and letters beyond Western Europe's, amounts in the hundreds of millions and negative
// ones, two linked bank accounts, a 40-line invoice, a reminder to the third level, credit notes
// a product and a unit of long names and a deleted contact; then grown to a size. Built through the service's own
// requests on the demo company, so every rule of the service holds, and the same on every run.
import { addDays, demoCompany, serviceOf, type Call } from "./demo";
import type { JsonObject } from "./http";
import { todayDate } from "./resources/books";
import { Store, type Fixture } from "./store";

export interface CompanySize {
  contacts: number;
  invoices: number;
  entries: number;
  /** The bank's monthly statements of the grown months, most of their transactions matched. */
  bankMonths?: { unbooked: number; unmatched: number };
}

/** A year in the service of a small business: what the screen benchmark loads. */
export const REAL_SIZE: CompanySize = {
  contacts: 1000,
  invoices: 500,
  entries: 2000,
  bankMonths: { unbooked: 200, unmatched: 400 },
};
/** Lists a screen scrolls through, no longer: what the layout check loads. */
export const SCREEN_SIZE: CompanySize = { contacts: 30, invoices: 30, entries: 40 };

/** The company's main bank account (the demo's), on 1020. */
export const BANK_IBAN = "CH9300762011623852957";

export const REAL_NAME =
  "Landwirtschaftliche Genossenschaft für Maschinen, Holzbau und Alpwirtschaft Simmental-Boltigen";
export const QR_IBAN = "CH44 3199 9123 0008 8901 2";
/** The second bank account, linked to an account overdrawn by millions. */
export const CREDIT_IBAN = "CH5604835012345678009";
export const LONG_PRODUCT = "Mähdrescher-Revision komplett (Schneidwerk, Dreschtrommel, Hydraulik)";
/** The entry of the wages with the longest accounts of a journal, which a receipt is attached to. */
export const WAGES_ENTRY = "Löhne Dezember mit Sozialversicherungsbeiträgen AHV/IV/EO, ALV, BVG und UVG";

const STANDARD = 810;

/** Accounts a Swiss chart holds besides the template's, in German and in French. */
const ACCOUNTS = [
  { number: "1025", name: "Bank EUR (Fremdwährungskonto Zürcher Kantonalbank)", type: "asset", parent: "10" },
  {
    number: "1060",
    name: "Wertschriften (Goldanlage ZKB Gold ETF, Depot Zürcher Kantonalbank)",
    type: "asset",
    parent: "10",
  },
  {
    number: "1026",
    name: "Banque CHF (compte courant Banque Cantonale Vaudoise, crédit de construction)",
    type: "asset",
    parent: "10",
  },
  {
    number: "2030",
    name: "Verbindlichkeiten aus Lieferungen und Leistungen gegenüber Nahestehenden",
    type: "liability",
    parent: "20",
  },
  {
    number: "2031",
    name: "Dettes résultant d'achats et de prestations de services envers des parties liées",
    type: "liability",
    parent: "20",
  },
  {
    number: "5790",
    name: "Sozialversicherungsaufwand Vorjahre und Nachzahlungen Pensionskasse",
    type: "expense",
    parent: "5",
  },
];

const address = (street: string, houseNumber: string, postalCode: string, city: string, country = "CH") => ({
  street,
  houseNumber,
  postalCode,
  city,
  country,
});

/** Customers of the four languages' regions and beyond, with the longest names each writes. */
const CONTACTS: JsonObject[] = [
  {
    type: "company",
    name: "Cooperativa agricola e forestale della Valle di Blenio e della Leventina",
    address: address("Via San Gottardo", "131a", "6780", "Airolo"),
    email: "amministrazione.contabilita@cooperativa-blenio-leventina.example",
    phone: "+41 91 869 12 34",
    language: "it",
  },
  {
    type: "person",
    firstName: "Giovanni Battista",
    lastName: "Quadranti-Bernasconi",
    address: address("Contrada di Sassello", "12", "6900", "Lugano"),
    email: "gb.quadranti-bernasconi@studio-legale-ticino.example",
    mobile: "+41 79 555 01 23",
    language: "it",
  },
  {
    type: "company",
    name: "Société coopérative de fromagerie d'alpage du Pays-d'Enhaut et de la Gruyère",
    address: address("Route de l'Évêché", "7", "1660", "Château-d'Œx"),
    email: "comptabilite@fromagerie-pays-d-enhaut.example",
    phone: "+41 26 924 55 66",
    language: "fr",
  },
  {
    type: "person",
    firstName: "Marie-Thérèse",
    lastName: "Dubois-Châtelain",
    address: address("Chemin des Écureuils", "3bis", "1814", "La Tour-de-Peilz"),
    email: "mt.dubois-chatelain@bluewin.example",
    phone: "+41 21 944 18 27",
    language: "fr",
  },
  {
    type: "company",
    name: "Ospelt & Büchel Anstalt für Landtechnik und Forstmaschinen",
    address: address("Landstrasse", "17", "9490", "Vaduz", "LI"),
    email: "buchhaltung@ospelt-buechel.example",
    phone: "+423 232 45 67",
    language: "de",
  },
  {
    type: "company",
    name: "Przedsiębiorstwo Handlowo-Usługowe Łukasz Wróblewski Sp. z o.o.",
    address: address("ul. Świętokrzyska", "30", "00-116", "Warszawa", "PL"),
    email: "ksiegowosc@wroblewski-maszyny.example",
    phone: "+48 22 826 41 07",
    language: "en",
  },
  {
    type: "company",
    name: "Zemědělské družstvo Třebíč a Řídký Dvůr",
    address: address("Žďárská", "1158", "674 01", "Třebíč", "CZ"),
    email: "ucetni@zd-trebic.example",
    phone: "+420 568 840 211",
    language: "en",
  },
  {
    type: "person",
    firstName: "Ștefan",
    lastName: "Țăranu-Ağaoğlu",
    address: address("Strada Mihai Eminescu", "45", "010512", "București", "RO"),
    email: "stefan.taranu@example.ro",
    mobile: "+40 721 234 567",
    language: "en",
  },
];

const line = (description: string, quantity: number, unitPrice: number, account = "3400") => ({
  description,
  quantity,
  unitPrice,
  vatRate: STANDARD,
  account,
});

/** Forty lines of a machine's overhaul, as a workshop bills them. */
const overhaulLines = () =>
  Array.from({ length: 40 }, (_, index) =>
    index % 4 === 0
      ? line(`${LONG_PRODUCT}, Baugruppe ${index / 4 + 1}`, 1, 1249000, "3000")
      : line(
          `Ersatzteil Nr. ${4711 + index}-${String(index).padStart(2, "0")} Dichtungssatz Hydraulikzylinder`,
          2 + (index % 5),
          18750 + index * 135,
          "3000",
        ),
  );

function renameAndMoveToQrIban(fixture: Fixture): void {
  const company = fixture.tenants[0];
  company.tenant = {
    ...company.tenant,
    name: REAL_NAME,
    assistant: true,
    company: {
      ...(company.tenant.company as JsonObject),
      iban: QR_IBAN,
      email: "finanzen.buchhaltung@genossenschaft-simmental-boltigen.example",
    },
  };
}

function addChart(call: Call): void {
  const accounts = call("GET", "/v1/accounting/accounts") as unknown as JsonObject[];
  const idOf = (number: string) => String(accounts.find((account) => account.number === number)?.id);
  for (const { parent, ...account } of ACCOUNTS)
    call("POST", "/v1/accounting/accounts", { ...account, parentId: idOf(parent) });
}

/** The bank accounts, the holdings in euros and gold, and the wages with the longest accounts of a journal. */
function addHoldings(call: Call, today: string): void {
  call("PUT", `/v1/accounting/bank-accounts/${CREDIT_IBAN}`, {
    account: "1026",
    currency: "CHF",
    name: "Banque Cantonale Vaudoise, crédit de construction",
  });
  const start = `${today.slice(0, 4)}-01-02`;
  // Hundreds of millions in the bank, millions overdrawn on the building credit.
  call("POST", "/v1/accounting/entries", {
    date: start,
    description: "Kapitalerhöhung Genossenschaftsanteile und Baukredit",
    postings: [
      { account: "1020", debit: 12_529_250_590 },
      { account: "1026", credit: 379_180_724 },
      { account: "2800", credit: 12_150_069_866 },
    ],
  });
  // Euros on the foreign-currency account, and gold shares brought in that no price values yet.
  call("POST", "/v1/accounting/entries", {
    date: start,
    description: "Eröffnung Fremdwährungskonto EUR",
    postings: [
      { account: "1025", unit: "EUR", debit: 3_809_617, rate: "0.9312" },
      { account: "2800", unit: "EUR", credit: 3_809_617, rate: "0.9312" },
    ],
  });
  call("POST", "/v1/accounting/entries", {
    date: start,
    description: "Einlage Goldanteile ZKB Gold ETF",
    postings: [
      { account: "1060", unit: "ZKBGOLD", debit: 12_500 },
      { account: "2800", unit: "ZKBGOLD", credit: 12_500 },
    ],
  });
  call("POST", "/v1/accounting/entries", {
    date: addDays(today, -3),
    description: WAGES_ENTRY,
    postings: [
      { account: "5000", debit: 36_004_550 },
      { account: "5700", debit: 5_400_685 },
      { account: "1020", credit: 41_405_235 },
    ],
  });
}

function addCatalogue(call: Call): void {
  call("POST", "/v1/billing/products", {
    name: LONG_PRODUCT,
    unitPrice: 1_249_000,
    vatRate: STANDARD,
    account: "3400",
  });
  call("POST", "/v1/billing/products", {
    name: "Holzschnitzel-Lieferung lose, pro Schüttraummeter, frei Heizzentrale",
    unitPrice: 4_850,
    vatRate: STANDARD,
    account: "3000",
  });
  call("POST", "/v1/accounting/units", { code: "ZKBGOLD", name: "ZKB Gold ETF, Anteile in Feinunzen", scale: 3 });
}

/** The contacts' invoices: one of forty lines and millions, one reminded thrice, credit notes, a draft. */
function addInvoices(call: Call, contactIds: string[], today: string): void {
  const issue = (customerId: string, date: string, lines: JsonObject[], extra: JsonObject = {}) => {
    const due: JsonObject = extra.creditFor === undefined ? { dueDate: addDays(date, 30) } : {};
    const draft = call("POST", "/v1/billing/invoices", { customerId, date, ...due, lines, ...extra });
    return call("POST", `/v1/billing/invoices/${draft.id}/issue`);
  };
  const [ticino, , romandie, , liechtenstein, poland] = contactIds;
  const overhaul = issue(liechtenstein, addDays(today, -20), overhaulLines());
  issue(liechtenstein, addDays(today, -10), [line("Gutschrift Baugruppe 3, Garantie", 1, 1249000, "3000")], {
    creditFor: overhaul.id,
  });
  const building = issue(
    ticino,
    addDays(today, -15),
    [line("Genossenschaftsbau Airolo, Generalunternehmung Holzbau", 1, 719_315_300, "3000")],
    { language: "it" },
  );
  issue(ticino, addDays(today, -5), [line("Riduzione di prezzo, consegna tardiva", 1, 250_000, "3000")], {
    creditFor: building.id,
    language: "it",
  });
  const late = issue(
    romandie,
    addDays(today, -140),
    [line("Révision de la moissonneuse-batteuse, coupe et battage", 1, 3_412_500, "3000")],
    { language: "fr" },
  );
  for (const [date, due] of [
    [-105, -95],
    [-85, -75],
    [-65, -55],
  ]) {
    call("POST", `/v1/billing/invoices/${late.id}/reminders`, {
      date: addDays(today, date),
      dueDate: addDays(today, due),
    });
  }
  call("POST", "/v1/billing/invoices", { customerId: poland, date: today, lines: overhaulLines(), language: "en" });
}

const FIRST = [
  "Anna",
  "Beat",
  "Chiara",
  "Daniel",
  "Élodie",
  "Fabian",
  "Giulia",
  "Hans-Ulrich",
  "Irène",
  "Jürg",
  "Karin",
  "Luca",
  "Marie-Claude",
  "Nicolò",
  "Olivia",
  "Peter",
];
const LAST = [
  "Keller",
  "Roth",
  "Bianchi",
  "Meier",
  "Favre",
  "Müller",
  "Rossi",
  "Schmid",
  "Dubois",
  "Huber",
  "Gerber",
  "Brunner",
  "Moser",
  "Widmer",
  "Kübler",
  "Čapek",
];
const TRADES = [
  "Bergbahn",
  "Hotel",
  "Bäckerei",
  "Garage",
  "Architektur",
  "Gemeinde",
  "Treuhand",
  "Velos",
  "Restaurant",
  "Schule",
  "Praxis",
  "Immobilien",
];
const FORMS = ["AG", "GmbH", "SA", "Sàrl", "& Co."];
const CITIES = [
  ["3600", "Thun"],
  ["3011", "Bern"],
  ["8001", "Zürich"],
  ["1003", "Lausanne"],
  ["6900", "Lugano"],
  ["4051", "Basel"],
  ["1204", "Genève"],
  ["6003", "Luzern"],
  ["9000", "St. Gallen"],
  ["2502", "Biel/Bienne"],
  ["3800", "Interlaken"],
  ["7000", "Chur"],
];
const LANGUAGES = ["de", "de", "de", "fr", "fr", "it", "en"];

/** A small linear congruential generator: the same company on every run. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

const pick = <T>(next: () => number, values: readonly T[]): T => values[Math.floor(next() * values.length)];

/** Customers, invoices mostly paid within their term and bookings from the bank, spread over the last months. */
function grow(call: Call, size: CompanySize, today: string): void {
  const next = random(20_261_216);
  const customers = Array.from({ length: size.contacts }, (_, index) => {
    const [postalCode, city] = pick(next, CITIES);
    const company = next() < 0.6;
    const last = pick(next, LAST);
    const names: JsonObject = company
      ? { name: `${pick(next, TRADES)} ${last} ${pick(next, FORMS)}` }
      : { firstName: pick(next, FIRST), lastName: last };
    return call("POST", "/v1/crm/contacts", {
      type: company ? "company" : "person",
      ...names,
      address: address("Bahnhofstrasse", String(1 + (index % 80)), postalCode, city),
      email: `kontakt${index + 1}@example.ch`,
      phone: `+41 33 ${200 + (index % 700)} ${10 + (index % 90)} ${10 + ((index * 7) % 90)}`,
      language: pick(next, LANGUAGES),
    }).id;
  });
  // Since the first day of the quarter before today's, whose VAT return is still to submit.
  const month = Number(today.slice(5, 7));
  const quarterMonth = Math.floor((month - 1) / 3) * 3 - 2;
  const from = new Date(Date.UTC(Number(today.slice(0, 4)), quarterMonth - 1, 1)).toISOString().slice(0, 10);
  const days = Math.max(1, Math.round((Date.parse(today) - Date.parse(from)) / 86_400_000) - 1);
  const dayOf = (index: number, count: number) => addDays(from, Math.floor((index / count) * days));
  for (let index = 0; index < size.invoices && customers.length > 0; index += 1) {
    const date = dayOf(index, size.invoices);
    const draft = call("POST", "/v1/billing/invoices", {
      customerId: pick(next, customers),
      date,
      dueDate: addDays(date, 30),
      lines: [line("Schreinerarbeiten", 1 + Math.floor(next() * 8), 5000 + Math.floor(next() * 200) * 500)],
    });
    const issued = call("POST", `/v1/billing/invoices/${draft.id}/issue`);
    const paid = addDays(date, 10 + Math.floor(next() * 25));
    if (next() < 0.8 && paid < today)
      call("POST", `/v1/billing/invoices/${issued.id}/payments`, {
        date: paid,
        amount: Number((issued.totals as JsonObject).grossTotal),
      });
  }
  const kinds = [
    ["Holzeinkauf", "4000"],
    ["Lohn", "5000"],
    ["Fahrzeugaufwand Diesel Lieferwagen", "6200"],
    ["Büromaterial", "6500"],
  ];
  for (let index = 0; index < size.entries; index += 1) {
    const [text, account] = pick(next, kinds);
    const amount = 2000 + Math.floor(next() * 5000) * 100;
    call("POST", "/v1/accounting/entries", {
      date: dayOf(index, size.entries),
      description: `${text} ${index + 1}`,
      postings: [
        { account, debit: amount },
        { account: "1020", credit: amount },
      ],
    });
  }
}

const monthStart = (date: string) => `${date.slice(0, 7)}-01`;
const nextMonth = (date: string) => monthStart(addDays(monthStart(date), 31));

/**
 * A statement a month of the bank account 1020 for the months before the demo's own statement: a
 * transaction for each entry moving the account (a day later now and then) and some no entry
 * stands for yet (fees, customers' payments); all but a share of the booked ones are matched.
 */
function addBankMonths(call: Call, months: NonNullable<CompanySize["bankMonths"]>): void {
  // A generator of its own, so that the rest of the company stays as it is without the bank's.
  const next = random(20_261_217);
  const statements = call("GET", `/v1/accounting/bank-statements?iban=${BANK_IBAN}`) as unknown as JsonObject[];
  const until = monthStart(statements.map((statement) => String(statement.from)).sort()[0]);
  const onBank = (call("GET", "/v1/accounting/entries") as unknown as JsonObject[]).filter(
    (entry) =>
      String(entry.date) < until && (entry.postings as JsonObject[]).some((posting) => posting.account === "1020"),
  );
  type Transaction = {
    id: string;
    amount: number;
    bookingDate: string;
    valueDate: string;
    info: string;
    code: string;
    details: JsonObject[];
    entryId?: string;
  };
  const transactions: Transaction[] = onBank.map((entry) => {
    const posting = (entry.postings as JsonObject[]).find((one) => one.account === "1020")!;
    const amount = Number(posting.debit ?? 0) - Number(posting.credit ?? 0);
    const later = addDays(String(entry.date), next() < 0.3 ? 1 : 0);
    const bookingDate = later < until ? later : String(entry.date);
    const matched = next() >= months.unmatched / onBank.length;
    return {
      id: `TX-${entry.number}`,
      amount,
      bookingDate,
      valueDate: bookingDate,
      info: amount > 0 ? "Gutschrift" : "Belastung",
      code: amount > 0 ? "PMNT/RCDT/ESCT" : "PMNT/ICDT/ESCT",
      details: [{ amount: Math.abs(amount), party: String(entry.description) }],
      ...(matched ? { entryId: String(entry.id) } : {}),
    };
  });
  const first = monthStart(onBank.map((entry) => String(entry.date)).sort()[0] ?? until);
  const days = Math.max(1, Math.round((Date.parse(until) - Date.parse(first)) / 86_400_000) - 1);
  for (let index = 0; index < months.unbooked; index++) {
    const bookingDate = addDays(first, Math.floor((index / months.unbooked) * days));
    const fee = index % 2 === 0;
    const amount = fee ? -(500 + Math.floor(next() * 30) * 50) : 10_000 + Math.floor(next() * 900) * 100;
    transactions.push({
      id: `UB-${index + 1}`,
      amount,
      bookingDate,
      valueDate: bookingDate,
      info: fee ? "Kontoführung" : "Gutschrift",
      code: fee ? "ACMT/MDOP/CHRG" : "PMNT/RCDT/ESCT",
      details: [{ amount: Math.abs(amount), ...(fee ? {} : { party: `Kunde ${index + 1}` }) }],
    });
  }
  let opening = 0;
  for (let from = first; from < until; from = nextMonth(from)) {
    const to = addDays(nextMonth(from), -1);
    const ofMonth = transactions
      .filter((one) => one.bookingDate >= from && one.bookingDate <= to)
      .sort((a, b) => a.bookingDate.localeCompare(b.bookingDate));
    const closing = opening + ofMonth.reduce((sum, one) => sum + one.amount, 0);
    call("POST", "/v1/accounting/bank-statements", {
      iban: BANK_IBAN,
      currency: "CHF",
      from,
      to,
      sequence: Number(from.slice(5, 7)),
      statementId: `STMT-${to}`,
      fileName: `camt053_${to}.xml`,
      opening,
      closing,
      transactions: ofMonth.map(({ entryId: _, ...transaction }) => transaction),
    });
    opening = closing;
  }
  for (const transaction of transactions) {
    if (transaction.entryId)
      call("POST", "/v1/accounting/bank-matches", {
        iban: BANK_IBAN,
        transactionId: transaction.id,
        entryId: transaction.entryId,
      });
  }
}

/**
 * The real company as of today, grown to a size, with one more administrator of the given e-mail
 * when asked (a user the identity stand-in signs in).
 */
export function realCompany(size: CompanySize = SCREEN_SIZE, email?: string): Fixture {
  const today = todayDate();
  const demo = demoCompany();
  renameAndMoveToQrIban(demo);
  const store = new Store(demo);
  const call = serviceOf(store);
  addChart(call);
  addCatalogue(call);
  addHoldings(call, today);
  const contactIds = CONTACTS.map((contact) => call("POST", "/v1/crm/contacts", contact).id);
  addInvoices(call, contactIds, today);
  // A customer who left: deleted, so that its page says so.
  call("DELETE", `/v1/crm/contacts/${contactIds[contactIds.length - 1]}`);
  grow(call, size, today);
  if (size.bankMonths) addBankMonths(call, size.bankMonths);
  const fixture = store.fixture();
  if (email) {
    const [company] = fixture.tenants;
    company.users = [
      {
        userId: "u-real",
        email,
        givenName: "Bea",
        familyName: "Brügger",
        groups: ["admin"],
        enabled: true,
        status: "active",
        language: "en",
      },
      ...company.users,
    ];
  }
  return fixture;
}
