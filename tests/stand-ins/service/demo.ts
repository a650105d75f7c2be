// The demo company of `make run`: the Swiss company of the demo fixture with every module, its
// contacts, a few invoices, a small chart with an open year and booked entries, and the demo
// user of the identity stand-in.
//   npx tsx tests/stand-ins/service/demo.ts
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { DEMO_USER } from "../identity/demo";
import { DEMO_FIXTURE, startServiceStandIn } from "./server";
import type { JsonObject } from "./http";
import { readFixture, type Fixture } from "./store";

// Rates are hundredths of a percent: 810 is the standard rate of 8.1 %.
const STANDARD_RATE = 810;

const vatLine = (description: string, quantity: number, unitPrice: number) => ({ description, quantity, unitPrice, vatRate: STANDARD_RATE, net: quantity * unitPrice });

// One rate: VAT once on the net, the gross rounded to 0.05 francs.
function totals(net: number): JsonObject {
  const vat = Math.round((net * STANDARD_RATE) / 10000);
  const grossTotal = Math.round((net + vat) / 5) * 5;
  return { netTotal: net, vatTotal: vat, grossTotal, rounding: grossTotal - (net + vat), vatByRate: [{ rate: STANDARD_RATE, base: net, amount: vat }] };
}

const invoices: JsonObject[] = [
  {
    id: "i-1", number: "2026-001", status: "issued", date: "2026-10-05", dueDate: "2026-11-04", customerId: "c-1", currency: "CHF", language: "de",
    lines: [vatLine("Sitzbänke Eiche, Talstation", 4, 85000), vatLine("Montage", 6, 9500)], totals: totals(4 * 85000 + 6 * 9500), revision: 1,
  },
  {
    id: "i-2", number: "2026-002", status: "issued", date: "2026-11-12", dueDate: "2026-12-12", customerId: "c-2", currency: "CHF", language: "fr",
    lines: [vatLine("Table de cuisine sur mesure", 1, 240000)], totals: totals(240000), revision: 1,
  },
  {
    id: "i-3", status: "draft", date: "2026-12-10", customerId: "c-1", currency: "CHF", language: "de",
    lines: [vatLine("Reparatur Kassenhäuschen", 3, 9500)], totals: totals(3 * 9500), revision: 1,
  },
];

const entries: JsonObject[] = [
  { id: "e-1", number: 1, date: "2026-01-01", description: "Eröffnungsbilanz", postings: [{ account: "1020", debit: 4500000 }, { account: "2800", credit: 4500000 }] },
  { id: "e-2", number: 2, date: "2026-10-20", description: "Holzeinkauf Sägerei Thun", postings: [{ account: "4000", debit: 1250000 }, { account: "1020", credit: 1250000 }] },
  { id: "e-3", number: 3, date: "2026-11-25", description: "Miete Werkstatt November", postings: [{ account: "6000", debit: 280000 }, { account: "1020", credit: 280000 }] },
];

const account = (number: string, name: string, type: string) => ({ id: `a-${number}`, number, name, type, revision: 1 });

const accounts = [
  account("1020", "Bank", "asset"),
  account("1100", "Forderungen aus Lieferungen und Leistungen", "asset"),
  account("2000", "Verbindlichkeiten aus Lieferungen und Leistungen", "liability"),
  account("2200", "Geschuldete MWST", "liability"),
  account("2800", "Stammkapital", "equity"),
  account("3000", "Produktionserlöse", "income"),
  account("4000", "Materialaufwand", "expense"),
  account("6000", "Raumaufwand", "expense"),
];

// Kept under its start date as id.
const fiscalYears = [{ id: "2026-01-01", start: "2026-01-01", end: "2026-12-31", status: "open" }];

export function demoCompany(): Fixture {
  const [company] = readFixture(DEMO_FIXTURE).tenants;
  const demoUser = {
    userId: "u-demo", email: DEMO_USER.email, givenName: "Doris", familyName: "Demo", groups: ["admin"], enabled: true, status: "active", language: "de",
  };
  return { tenants: [{ ...company, users: [demoUser, ...company.users], records: { ...company.records, invoices, accounts, fiscalYears, entries } }] };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<string, string>;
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
