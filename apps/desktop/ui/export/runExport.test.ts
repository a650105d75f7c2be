import { describe, expect, it } from "vitest";
import { issuedInvoice } from "../../../../tests/support/invoiceFixtures";
import { ApiError } from "../core/api";
import type { Attachment, Me, Tenant } from "../records/types";
import { exportDecimals, mergeWithDeleted, runExport, type ExportContext, type ExportProgress } from "./runExport";

const tenant: Tenant = {
  name: "Alpenblick GmbH",
  country: "CH",
  currency: "CHF",
  accountingCurrency: "CHF",
  vatRegistered: true,
  modules: ["crm", "billing", "accounting"],
};

const attachment = (entryId: string, sha256: string, name: string): Attachment => ({
  entryId,
  sha256,
  name,
  type: "application/pdf",
  size: 3,
});

/** The service's answers by path; a path not listed answers 404. */
function companyAnswers(): Record<string, unknown> {
  return {
    "/core/users": [
      { userId: "u-1", email: "anna@example.ch", givenName: "Anna", groups: ["admin", "crm"], enabled: true },
    ],
    "/accounting/currencies": [
      { code: "CHF", scale: 2 },
      { code: "JPY", scale: 0 },
    ],
    "/accounting/units": [{ id: "un-1", code: "GOLD", name: "Gold", scale: 3 }],
    "/accounting/units?deleted=true": [],
    "/crm/contacts": [
      {
        id: "k-2",
        number: 10,
        type: "person",
        firstName: "Eva",
        lastName: "Keller",
        notes: "=1+1",
        groupIds: ["g-1", "g-gone"],
        revision: 1,
      },
      { id: "k-1", number: 9, type: "company", name: "Holz AG", discount: 250, revision: 1 },
    ],
    "/crm/contacts?deleted=true": [
      { id: "k-3", number: 2, type: "company", name: "Alt AG", deletedAt: "2025-01-01T00:00:00Z", revision: 2 },
    ],
    "/crm/groups": [{ id: "g-1", name: "Stammkunden", revision: 1 }],
    "/crm/industries": [],
    "/crm/salutations": [],
    "/crm/titles": [],
    "/crm/relation-types": [],
    "/crm/relations": [],
    "/crm/activities": [],
    "/billing/invoices": [
      issuedInvoice("1", { customer: { name: "Holz AG", number: 9 } }),
      issuedInvoice("2", { customer: { name: "Holz AG" } }),
      issuedInvoice("3", { number: "2025-3", creditFor: "1", creditForNumber: "2025-1" }),
      { ...issuedInvoice("4"), status: "draft", number: null, createdAt: "2025-03-01T00:00:00Z" },
    ],
    "/billing/invoices?deleted=true": [],
    "/billing/payments": [
      { id: "p-1", invoiceId: "1", date: "2025-02-10", amount: 4000 },
      { id: "p-2", invoiceId: "1", date: "2025-02-09", amount: 1000, deletedAt: "2025-02-11T00:00:00Z" },
    ],
    "/billing/payments?deleted=true": [],
    "/billing/products": [],
    "/billing/products?deleted=true": [],
    "/billing/recurring": [],
    "/billing/recurring?deleted=true": [],
    "/accounting/accounts": [
      { id: "a-1", number: "1020", name: "Bank", revision: 1 },
      { id: "a-2", number: "3200", name: "Erlös", revision: 1 },
    ],
    "/accounting/accounts?deleted=true": [],
    "/accounting/entries": [
      {
        id: "e-2",
        number: 2,
        date: "2025-02-01",
        description: "Gold",
        postings: [{ account: "1020", unit: "GOLD", debit: 1500, rate: "60", value: 9000 }],
      },
      {
        id: "e-1",
        number: 1,
        date: "2025-02-01",
        description: "Verkauf",
        postings: [
          { account: "1020", unit: "CHF", debit: -5, value: -5 },
          { account: "3200", unit: "CHF", credit: 0, value: 5 },
        ],
      },
    ],
    "/accounting/fiscal-years": [],
    "/accounting/vat/returns": [],
    "/accounting/prices": [{ unit: "GOLD", date: "2025-01-01", price: "60" }],
    "/accounting/prices?deleted=true": [
      { unit: "GOLD", date: "2024-01-01", price: "50", deletedAt: "2025-01-02T00:00:00Z" },
    ],
    "/accounting/bank-accounts": [],
    "/accounting/bank-statements": [],
    "/accounting/bank-matches": [],
    "/accounting/attachments": [
      attachment("e-2", "bbbbbbbb22", "Quittung.pdf"),
      attachment("e-1", "aaaaaaaa11", "Beleg.pdf"),
      attachment("e-2", "aaaaaaaa11", "Beleg neu.pdf"),
    ],
  };
}

interface Fake {
  context: ExportContext;
  written: Map<string, Uint8Array>;
  steps: ExportProgress[];
}

function fakeExport(
  changes: {
    tenant?: Partial<Tenant>;
    failWrites?: string[];
    files?: Record<string, Uint8Array | Error>;
    signal?: AbortSignal;
  } = {},
): Fake {
  const me: Me = {
    userId: "u-1",
    email: "anna@example.ch",
    groups: ["admin"],
    tenant: { ...tenant, ...changes.tenant },
  };
  const answers = companyAnswers();
  const written = new Map<string, Uint8Array>();
  const steps: ExportProgress[] = [];
  const context: ExportContext = {
    me,
    readme: "read me\n",
    progress: (progress) => steps.push(progress),
    signal: changes.signal ?? new AbortController().signal,
    logo: async () => ({ type: "image/png", data: "iVBO" }),
    get: async <T>(path: string) => {
      if (!(path in answers)) throw new ApiError(404, "common.notFound");
      return answers[path] as T;
    },
    write: async (path, bytes) => {
      if (changes.failWrites?.includes(path)) throw "export.writeFailed";
      written.set(path, bytes);
    },
    file: async (sha256) => {
      const file = changes.files?.[sha256] ?? new TextEncoder().encode(sha256);
      if (file instanceof Error) throw file;
      return file;
    },
    // Two invoices of one customer get the same name here, as the PDFs' titles can.
    invoicePdf: async (invoice, credited) => ({
      name: invoice.customer?.name
        ? `${invoice.customer.name}.pdf`
        : `${invoice.number}${credited ? ` for ${credited.number}` : ""}.pdf`,
      bytes: new TextEncoder().encode("%PDF-"),
    }),
  };
  return { context, written, steps };
}

const text = (bytes: Uint8Array | undefined) => new TextDecoder().decode(bytes);
const csvLines = (bytes: Uint8Array | undefined) =>
  text(bytes)
    .replace(/^\uFEFF/, "")
    .split("\r\n")
    .slice(0, -1);

describe("runExport", () => {
  it("writes every part of a company of all three modules, in order", async () => {
    const fake = fakeExport();
    const result = await runExport(fake.context);
    expect([...fake.written.keys()]).toEqual([
      "README.txt",
      "company.json",
      "logo.png",
      "users.csv",
      "users.json",
      "contacts/contacts.csv",
      "contacts/contacts.json",
      "contacts/lists.json",
      "contacts/relations.json",
      "contacts/activities.json",
      "billing/invoices.csv",
      "billing/invoices.json",
      "billing/payments.csv",
      "billing/payments.json",
      "billing/products.json",
      "billing/recurring.json",
      "accounting/accounts.csv",
      "accounting/accounts.json",
      "accounting/journal.csv",
      "accounting/entries.json",
      "accounting/fiscal-years.json",
      "accounting/vat-returns.json",
      "accounting/units.json",
      "accounting/prices.json",
      "accounting/bank-accounts.json",
      "accounting/bank-statements.json",
      "accounting/bank-matches.json",
      "billing/invoices/Holz AG.pdf",
      "billing/invoices/Holz AG (2).pdf",
      "billing/invoices/2025-3 for 2025-1.pdf",
      "files/bbbbbbbb Quittung.pdf",
      "files/aaaaaaaa Beleg neu.pdf",
      "accounting/attachments.csv",
      "accounting/attachments.json",
    ]);
    expect(result).toEqual({ files: 34, failures: [] });
    expect(fake.steps).toEqual([
      { step: "company" },
      { step: "crm" },
      { step: "billing" },
      { step: "accounting" },
      { step: "pdfs", done: 0, total: 3 },
      { step: "pdfs", done: 1, total: 3 },
      { step: "pdfs", done: 2, total: 3 },
      { step: "files", done: 0, total: 2 },
      { step: "files", done: 1, total: 2 },
    ]);
  });

  it("puts the tenant's fields first, then company, when and by whom", async () => {
    const fake = fakeExport();
    await runExport(fake.context);
    const company = JSON.parse(text(fake.written.get("company.json"))) as Record<string, unknown>;
    expect(Object.keys(company)).toEqual([...Object.keys(tenant), "company", "exportedAt", "exportedBy"]);
    expect(company).toMatchObject({ company: null, exportedBy: "anna@example.ch" });
    expect(company.exportedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(text(fake.written.get("users.json"))).toBe(`${JSON.stringify(companyAnswers()["/core/users"], null, 2)}\n`);
  });

  it("writes the lists' CSV with names, flags and amounts in their decimals", async () => {
    const fake = fakeExport();
    await runExport(fake.context);
    const contacts = csvLines(fake.written.get("contacts/contacts.csv"));
    expect(contacts.map((line) => line.split(";").slice(0, 3).join(";"))).toEqual([
      "number;type;name",
      "2;company;Alt AG",
      "9;company;Holz AG",
      "10;person;Eva Keller",
    ]);
    expect(contacts[3]).toContain(";Stammkunden, g-gone;");
    expect(contacts[3]).toContain(";'=1+1;");
    expect(contacts[2]).toContain(";2.50;");
    const invoices = csvLines(fake.written.get("billing/invoices.csv"));
    expect(invoices.map((line) => line.split(";")[0])).toEqual(["number", "2025-1", "2025-2", "2025-3", ""]);
    const paid = invoices[0].split(";").indexOf("paid");
    expect(invoices.map((line) => line.split(";")[paid])).toEqual(["paid", "40.00", "0.00", "0.00", ""]);
    expect(csvLines(fake.written.get("accounting/journal.csv"))).toEqual([
      "entry;number;date;description;account;accountName;unit;debit;credit;rate;valueCHF;vatCode;reversalOf;source",
      "e-1;1;2025-02-01;Verkauf;1020;Bank;;-0.05;;;-0.05;;;",
      "e-1;1;2025-02-01;Verkauf;3200;Erlös;;;;;0.05;;;",
      "e-2;2;2025-02-01;Gold;1020;Bank;GOLD;1.500;;60;90.00;;;",
    ]);
    expect(
      csvLines(fake.written.get("accounting/attachments.csv")).map((line) => line.split(";").slice(0, 3).join(";")),
    ).toEqual([
      "entry;file;name",
      "e-1;files/aaaaaaaa Beleg neu.pdf;Beleg.pdf",
      "e-2;files/bbbbbbbb Quittung.pdf;Quittung.pdf",
      "e-2;files/aaaaaaaa Beleg neu.pdf;Beleg neu.pdf",
    ]);
    expect(JSON.parse(text(fake.written.get("accounting/prices.json")))).toHaveLength(2);
  });

  it("exports a company of billing alone without contacts, books or files", async () => {
    const fake = fakeExport({ tenant: { modules: ["billing"] } });
    await runExport(fake.context);
    const folders = new Set([...fake.written.keys()].map((path) => path.split("/").slice(0, -1).join("/")));
    expect([...folders]).toEqual(["", "billing", "billing/invoices"]);
  });

  it.each<[string, Partial<Tenant>]>([
    ["not registered", { vatRegistered: false }],
    ["in Germany", { country: "DE" }],
    ["keeping its books in euros", { accountingCurrency: "EUR" }],
  ])("leaves the VAT returns out for a company %s", async (_, change) => {
    const fake = fakeExport({ tenant: change });
    await runExport(fake.context);
    expect(fake.written.has("accounting/vat-returns.json")).toBe(false);
  });

  it("writes invoices and payments without a currency of their own in francs for a company that names no invoicing currency", async () => {
    const fake = fakeExport({ tenant: { currency: undefined } });
    await runExport(fake.context);
    const invoices = csvLines(fake.written.get("billing/invoices.csv")).map((line) => line.split(";"));
    const [currency, gross] = ["currency", "gross"].map((title) => invoices[0].indexOf(title));
    expect(invoices.slice(1).map((line) => [line[currency], line[gross]])).toEqual([
      ["CHF", "100.00"],
      ["CHF", "100.00"],
      ["CHF", "100.00"],
      ["CHF", "100.00"],
    ]);
    const payments = csvLines(fake.written.get("billing/payments.csv")).map((line) =>
      line.split(";").slice(3, 5).join(";"),
    );
    expect(payments).toEqual(["amount;currency", "10.00;CHF", "40.00;CHF"]);
  });

  it("exports the VAT returns of a registered company that names no country, which counts as Swiss", async () => {
    const fake = fakeExport({ tenant: { country: undefined } });
    await runExport(fake.context);
    expect(fake.written.has("accounting/vat-returns.json")).toBe(true);
  });

  it("keeps the books in francs for a company that names no accounting currency, whatever it invoices in", async () => {
    const fake = fakeExport({ tenant: { accountingCurrency: undefined, currency: "EUR" } });
    await runExport(fake.context);
    expect(csvLines(fake.written.get("accounting/journal.csv"))[0].split(";")[10]).toBe("valueCHF");
    expect(fake.written.has("accounting/vat-returns.json")).toBe(true);
  });

  it("notes each failed part, invoice and file, goes on and lists them in errors.txt", async () => {
    const fake = fakeExport({
      failWrites: ["billing/invoices/Holz AG (2).pdf"],
      files: { bbbbbbbb22: new Error("HTTP 403") },
    });
    const get = fake.context.get;
    fake.context.get = async <T>(path: string) =>
      path === "/crm/activities" ? Promise.reject(new ApiError(0, "common.unreachable")) : get<T>(path);
    fake.context.logo = async () => Promise.reject(new Error("no logo"));
    const result = await runExport(fake.context);
    const lines = [
      "contacts/activities: common.unreachable",
      "billing/invoices: 2025-2: export.writeFailed",
      "files/bbbbbbbb Quittung.pdf: HTTP 403",
    ];
    expect(result.failures).toEqual(lines);
    expect(text(fake.written.get("errors.txt"))).toBe(`${lines.join("\n")}\n`);
    expect(fake.written.has("logo.png")).toBe(false);
    expect(csvLines(fake.written.get("accounting/attachments.csv"))[2].split(";")[1]).toBe("");
    expect(result.files).toBe(fake.written.size);
  });

  it.each(["README.txt", "company.json"])("stops at once when %s cannot be written", async (path) => {
    const fake = fakeExport({ failWrites: [path] });
    await expect(runExport(fake.context)).rejects.toBe("export.writeFailed");
    expect(fake.written.has("users.csv")).toBe(false);
  });
});

describe("runExport stopped", () => {
  /** An export whose requests are logged, stopped as the request of that path goes out. */
  function stoppedAt(path: string) {
    const stop = new AbortController();
    const fake = fakeExport({ signal: stop.signal });
    const asked: string[] = [];
    const get = fake.context.get;
    fake.context.get = async <T>(asking: string) => {
      asked.push(asking);
      if (asking === path) stop.abort();
      return get<T>(asking);
    };
    return { fake, asked };
  }

  it.each([
    ["before the write of a part it has read", "/crm/activities", "contacts/activities: export.stopped"],
    ["between two reads of a part", "/crm/groups", "contacts: export.stopped"],
  ])("stops %s: nothing more is read or written, and errors.txt names the part cut off", async (_, path, line) => {
    const { fake, asked } = stoppedAt(path);
    const result = await runExport(fake.context);
    expect(asked.at(-1)).toBe(path);
    const written = [...fake.written.keys()];
    expect(written.at(-1)).toBe("errors.txt");
    expect(written).not.toContain("billing/invoices.csv");
    expect(result.failures.at(-1)).toBe(line);
    expect(text(fake.written.get("errors.txt"))).toBe(`${result.failures.join("\n")}\n`);
    expect(result.files).toBe(fake.written.size);
  });

  it("stops a download under way: the file is named missing and no other is fetched", async () => {
    const stop = new AbortController();
    const fake = fakeExport({ signal: stop.signal });
    const fetched: string[] = [];
    fake.context.file = async (sha256) => {
      fetched.push(sha256);
      stop.abort();
      throw new ApiError(0, "common.unreachable"); // the aborted transfer, as the API client reports it
    };
    const result = await runExport(fake.context);
    expect(fetched).toEqual(["bbbbbbbb22"]);
    expect(result.failures).toEqual(["files/bbbbbbbb Quittung.pdf: export.stopped"]);
    expect(
      [...fake.written.keys()].filter((path) => path.startsWith("files/") || path.startsWith("accounting/attach")),
    ).toEqual([]);
    expect(text(fake.written.get("errors.txt"))).toBe("files/bbbbbbbb Quittung.pdf: export.stopped\n");
  });

  it("stopped before its first write, still says so in errors.txt", async () => {
    const stop = new AbortController();
    stop.abort();
    const fake = fakeExport({ signal: stop.signal });
    expect(await runExport(fake.context)).toEqual({ files: 1, failures: ["export.stopped"] });
    expect([...fake.written.keys()]).toEqual(["errors.txt"]);
  });
});

describe("mergeWithDeleted", () => {
  it("adds the deleted records the list does not hold", () => {
    expect(mergeWithDeleted([{ id: "a" }], [{ id: "a" }, { id: "b" }, {}])).toEqual([{ id: "a" }, { id: "b" }, {}]);
  });
});

describe("exportDecimals", () => {
  it.each<[string | undefined, number]>([
    ["CHF", 2],
    ["JPY", 0],
    ["XYZ", 2],
    ["GOLD", 0],
    ["", 0],
    [undefined, 0],
  ])("gives %s %i decimals", (code, decimals) => {
    expect(exportDecimals(code)).toBe(decimals);
  });
});
