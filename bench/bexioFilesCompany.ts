// The bexio company of the files step benchmarks: a journal of invoices of two lines each, each
// supporting file used by one invoice, the entries the journal step books for them, and bexio's
// answers to what the import asks.
import { apiJournalEntries } from "../apps/desktop/ui/bexio/bexioJournal";
import type { BexioData, BexioRecord } from "../apps/desktop/ui/bexio/bexioRead";
import type { Account } from "../apps/desktop/ui/records/types";
import type { Fixture } from "../tests/stand-ins/service/store";
import type { JsonObject } from "../tests/stand-ins/service/http";

export const chart: Account[] = [
  { id: "a-1100", number: "1100", name: "Forderungen aus Lieferungen und Leistungen", type: "asset", revision: 1 },
  { id: "a-2200", number: "2200", name: "Geschuldete MWST", type: "liability", revision: 1 },
  { id: "a-3400", number: "3400", name: "Dienstleistungserlöse", type: "income", revision: 1 },
] as Account[];

/** bexio's side: every invoice booked with a line of revenue and one of VAT, each file used by one invoice. */
export function bexioCompany(lines: number, files: number): BexioData {
  const empty: BexioRecord[] = [];
  const invoiceCount = Math.ceil(lines / 2);
  const invoices = Array.from({ length: invoiceCount }, (_, index) => ({
    id: index + 1,
    document_nr: `RE-${index + 1}`,
  }));
  const journal = Array.from({ length: lines }, (_, index) => {
    const invoice = Math.floor(index / 2) + 1;
    const vat = index % 2 === 1;
    const date = new Date(Date.UTC(2025, 0, 1) + Math.floor(((invoice - 1) / invoiceCount) * 364) * 86_400_000)
      .toISOString()
      .slice(0, 10);
    return {
      id: index + 1,
      date: `${date} 00:00:00`,
      debit_account_id: 11,
      credit_account_id: vat ? 22 : 34,
      amount: vat ? "8.10" : "100.00",
      currency_id: 1,
      currency_factor: 1,
      ref_class: "KbInvoice",
      ref_id: invoice,
      description: `Rechnung RE-${invoice}`,
    };
  });
  const supporting = Array.from({ length: files }, (_, index) => ({
    id: 50_000 + index,
    name: `Beleg ${index + 1}.pdf`,
    extension: "pdf",
    mime_type: "application/pdf",
    size_in_bytes: 200,
    is_referenced: true,
  }));
  return {
    company: "Bench Treuhand AG",
    accounts: [
      { id: 11, account_no: "1100", name: "Forderungen", account_type: 3 },
      { id: 22, account_no: "2200", name: "Geschuldete MWST", account_type: 4 },
      { id: 34, account_no: "3400", name: "Dienstleistungsertrag", account_type: 1 },
    ],
    groups: empty,
    taxes: empty,
    banks: empty,
    currencies: [{ id: 1, name: "CHF" }],
    contacts: empty,
    salutations: empty,
    titles: empty,
    contactGroups: empty,
    countries: empty,
    languages: empty,
    journal,
    manualEntries: empty,
    invoices,
    files: supporting,
  };
}

/** The books as the journal step leaves them: one entry per invoice, with its source. */
export function booked(data: BexioData): JsonObject[] {
  const reference = (nr: string) => `Rechnung ${nr}`;
  const built = apiJournalEntries(
    data,
    chart,
    () => 2,
    "CHF",
    {
      invoice: reference,
      creditNote: reference,
      bill: "",
      payment: "",
      manual: reference,
      bank: reference,
      opening: "",
    },
    "",
  );
  if (built.problems.length > 0) throw new Error(`the journal does not build: ${JSON.stringify(built.problems[0])}`);
  return built.entries.map((entry, index) => ({
    id: `e-${index + 1}`,
    number: index + 1,
    date: entry.date,
    description: entry.description,
    postings: entry.postings.map(({ unit: _unit, ...posting }) => posting),
    source: entry.source,
    revision: 1,
  })) as unknown as JsonObject[];
}

export interface BenchUser {
  userId: string;
  email: string;
  tokens: string[];
}

/** The bench company at the service, its chart and the entries the journal step booked. */
export function fixture(entries: JsonObject[], user: BenchUser): Fixture {
  return {
    tenants: [
      {
        id: "t-bench",
        tenant: {
          name: "Bench Treuhand AG",
          country: "CH",
          currency: "CHF",
          accountingCurrency: "CHF",
          modules: ["crm", "accounting"],
          defaultLanguage: "en",
        },
        logo: null,
        users: [{ ...user, groups: ["admin"], enabled: true }],
        records: { accounts: chart as unknown as JsonObject[], entries },
      },
    ],
  };
}

/** The invoice each of the company's files belongs to, spread over the journal. */
const invoiceOfFile = (data: BexioData, fileIndex: number) =>
  1 + Math.floor((fileIndex * data.invoices.length) / data.files.length);

/** bexio's answer to a path as the relay asks it: lists paged by limit and offset, a usage, a file's bytes (base64). */
export function bexioAnswer(data: BexioData, path: string): { value: unknown } | { bytes: string } {
  const usage = /^\/3\.0\/files\/(\d+)\/usage$/.exec(path);
  const download = /^\/3\.0\/files\/(\d+)\/download$/.exec(path);
  if (download) {
    return { bytes: Buffer.from(`%PDF-1.4\n% Beleg ${download[1]}\n%%EOF\n`).toString("base64") };
  }
  if (usage) {
    const invoice = invoiceOfFile(data, Number(usage[1]) - 50_000);
    return { value: [{ ref_class: "invoice", id: invoice, document_nr: `RE-${invoice}` }] };
  }
  const paged = /^(.*?)[?&]limit=(\d+)&offset=(\d+)$/.exec(path);
  const base = paged ? paged[1] : path;
  const key = (
    {
      "/2.0/accounts": "accounts",
      "/3.0/currencies": "currencies",
      "/3.0/accounting/journal": "journal",
      "/2.0/kb_invoice": "invoices",
      "/3.0/files?archived_state=all": "files",
    } as Record<string, keyof BexioData>
  )[base];
  const list = key ? (data[key] as BexioRecord[]) : [];
  return { value: paged ? list.slice(Number(paged[3]), Number(paged[3]) + Number(paged[2])) : list };
}
