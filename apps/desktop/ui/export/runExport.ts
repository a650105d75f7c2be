// The whole export, strictly one request or one file at a time: the company, its users, contacts,
// invoices and books as CSV and JSON, the issued invoices as PDF and the supporting files. A part
// that fails is noted for errors.txt and the next part follows; only README.txt, company.json and
// errors.txt stop the export when they cannot be written. A stop (the sign-out) ends it before the
// next request or write: errors.txt then names the part it cut off.
import { currencyDecimals } from "../core/format";
import { fromBase64 } from "../core/logoFile";
import {
  accountingCurrency,
  chargesSwissVat,
  homeCountry,
  invoicingCurrency,
  isVatRegistered,
} from "../records/helpers";
import {
  accountsPaths,
  activitiesPaths,
  attachmentsPath,
  bankAccountsPaths,
  bankMatchesPaths,
  bankStatementsPath,
  contactsPaths,
  currenciesPath,
  entriesPaths,
  fiscalYearsPaths,
  invoicesPaths,
  lookupListPaths,
  paymentsPaths,
  pricesPaths,
  productsPaths,
  recurringPaths,
  relationsPaths,
  relationTypesPaths,
  unitsPaths,
  usersPaths,
  vatReturnsPaths,
  type ListQuery,
} from "../records/paths";
import type {
  Account,
  Attachment,
  Contact,
  Currency,
  Entry,
  Invoice,
  ListEntry,
  Logo,
  Me,
  Payment,
  Tenant,
  Unit,
  User,
} from "../records/types";
import {
  accountsCsv,
  attachmentsCsv,
  contactsCsv,
  invoicesCsv,
  journalCsv,
  paymentsCsv,
  usersCsv,
  type DecimalsOf,
} from "./exportCsvs";
import { uniqueExportName } from "./exportNames";

export type ExportStep = "company" | "crm" | "billing" | "accounting" | "pdfs" | "files";

export interface ExportProgress {
  step: ExportStep;
  done?: number;
  total?: number;
}

export interface ExportContext {
  me: Me;
  readme: string;
  progress: (progress: ExportProgress) => void;
  /** The company's logo, or null when it has none. */
  logo: () => Promise<Logo | null>;
  get: <T>(path: string) => Promise<T>;
  write: (path: string, bytes: Uint8Array) => Promise<void>;
  /** The bytes of a stored file by its SHA-256. */
  file: (sha256: string) => Promise<Uint8Array>;
  invoicePdf: (invoice: Invoice, credited: Invoice | undefined) => Promise<{ name: string; bytes: Uint8Array }>;
  /** Aborted when the export must stop: no request or write starts after it. */
  signal: AbortSignal;
}

export interface ExportResult {
  files: number;
  failures: string[];
}

const utf8 = (text: string) => new TextEncoder().encode(text);

export function jsonBytes(value: unknown): Uint8Array {
  return utf8(`${JSON.stringify(value, null, 2)}\n`);
}

/** The list, then the deleted records it does not hold already. */
export function mergeWithDeleted<T extends { id?: string }>(list: readonly T[], deleted: readonly T[]): T[] {
  const ids = new Set(list.map((record) => record.id));
  return [...list, ...deleted.filter((record) => record.id === undefined || !ids.has(record.id))];
}

const WELL_FORMED_CURRENCY = /^[A-Za-z]{3}$/;

/** The decimals of a code neither the currencies nor the units know: those of the currency format. */
export function exportDecimals(code: string | null | undefined): number {
  return code && WELL_FORMED_CURRENCY.test(code) ? currencyDecimals(code) : 0;
}

/** Only a VAT-registered Swiss or Liechtenstein company keeping its books in francs has VAT returns. */
export function exportsVatReturns(tenant: Tenant): boolean {
  return isVatRegistered(tenant) && chargesSwissVat(homeCountry(tenant)) && accountingCurrency(tenant) === "CHF";
}

/** What ends a stopped export at the request or write it did not start. */
export class ExportStopped extends Error {
  constructor() {
    super("export.stopped");
  }
}

/** An error's message (an ApiError's is its code, a native rejection is its key), else the text. */
export function failureMessage(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The tenant's fields without `company`, then `company`, then when and by whom it was exported. */
function companyRecord(me: Me): Record<string, unknown> {
  const { company, ...fields } = me.tenant;
  return { ...fields, company: company ?? null, exportedAt: new Date().toISOString(), exportedBy: me.email };
}

class ExportRun {
  files = 0;
  readonly failures: string[] = [];
  private readonly scales = new Map<string, number>();
  units: Unit[] = [];
  invoices: Invoice[] = [];
  attachments: Attachment[] | undefined;
  readonly pathOfHash = new Map<string, string>();
  /** Whether the stop's line is in the failures already. */
  noted = false;

  constructor(readonly context: ExportContext) {}

  readonly decimalsOf: DecimalsOf = (code) => (code ? this.scales.get(code) : undefined) ?? exportDecimals(code);

  get tenant(): Tenant {
    return this.context.me.tenant;
  }

  has(module: Tenant["modules"][number]): boolean {
    return this.tenant.modules.includes(module);
  }

  /** Throws once the export must stop, so that nothing more is read or written. */
  going(): void {
    if (this.context.signal.aborted) throw new ExportStopped();
  }

  /** Whether a failure is the stop itself (a download cut off by it counts as the stop too). */
  stoppedBy(failure: unknown): boolean {
    return failure instanceof ExportStopped || this.context.signal.aborted;
  }

  /** Notes a failure of what the line names; the stop is noted and goes on up. */
  fail(line: string, failure: unknown): void {
    const stopped = this.stoppedBy(failure);
    this.failures.push(`${line}: ${stopped ? new ExportStopped().message : failureMessage(failure)}`);
    if (stopped) {
      this.noted = true;
      throw new ExportStopped();
    }
  }

  get<T>(path: string): Promise<T> {
    this.going();
    return this.context.get<T>(path);
  }

  file(sha256: string): Promise<Uint8Array> {
    this.going();
    return this.context.file(sha256);
  }

  async withDeleted<T extends { id?: string }>(list: (query?: ListQuery) => string): Promise<T[]> {
    const live = await this.get<T[]>(list());
    return mergeWithDeleted(live, await this.get<T[]>(list({ deleted: true })));
  }

  async write(path: string, bytes: Uint8Array): Promise<void> {
    this.going();
    await this.context.write(path, bytes);
    this.files += 1;
  }

  writeText = (path: string, text: string) => this.write(path, utf8(text));
  writeJson = (path: string, value: unknown) => this.write(path, jsonBytes(value));

  noteScales(list: readonly { code: string; scale: number }[]): void {
    for (const { code, scale } of list) this.scales.set(code, scale);
  }

  /** Runs one part; a failure becomes one line and the export goes on. */
  async part(name: string, work: () => Promise<void>): Promise<void> {
    try {
      await work();
    } catch (failure) {
      this.fail(name, failure);
    }
  }
}

async function exportCompany(run: ExportRun): Promise<void> {
  run.context.progress({ step: "company" });
  await run.writeText("README.txt", run.context.readme);
  await run.writeJson("company.json", companyRecord(run.context.me));
  await run.part("logo", async () => {
    const logo = await run.context.logo().catch(() => null);
    if (logo) await run.write(logo.type === "image/png" ? "logo.png" : "logo.svg", fromBase64(logo.data));
  });
  await run.part("users", async () => {
    const users = await run.get<User[]>(usersPaths.list());
    await run.writeText("users.csv", usersCsv(users));
    await run.writeJson("users.json", users);
  });
}

async function readUnits(run: ExportRun): Promise<void> {
  await run.part("accounting/units", async () => {
    run.noteScales(await run.get<Currency[]>(currenciesPath()));
    const units = await run.withDeleted<Unit>(unitsPaths.list);
    run.noteScales(units);
    run.units = units;
  });
}

async function exportContacts(run: ExportRun): Promise<void> {
  run.context.progress({ step: "crm" });
  await run.part("contacts", async () => {
    const contacts = await run.withDeleted<Contact>(contactsPaths.list);
    const groups = await run.get<ListEntry[]>(lookupListPaths("groups").list());
    const industries = await run.get<ListEntry[]>(lookupListPaths("industries").list());
    const salutations = await run.get<ListEntry[]>(lookupListPaths("salutations").list());
    const titles = await run.get<ListEntry[]>(lookupListPaths("titles").list());
    const relationTypes = await run.get<unknown[]>(relationTypesPaths.list());
    await run.writeText("contacts/contacts.csv", contactsCsv(contacts, { groups, industries }));
    await run.writeJson("contacts/contacts.json", contacts);
    await run.writeJson("contacts/lists.json", { groups, industries, salutations, titles, relationTypes });
  });
  await run.part("contacts/relations", async () =>
    run.writeJson("contacts/relations.json", await run.get(relationsPaths.list())),
  );
  await run.part("contacts/activities", async () =>
    run.writeJson("contacts/activities.json", await run.get(activitiesPaths.list())),
  );
}

async function exportBilling(run: ExportRun): Promise<void> {
  run.context.progress({ step: "billing" });
  await run.part("billing/invoices", async () => {
    const invoices = await run.withDeleted<Invoice>(invoicesPaths.list);
    run.invoices = invoices;
    const payments = await run.withDeleted<Payment>(paymentsPaths.list);
    await run.writeText(
      "billing/invoices.csv",
      invoicesCsv(invoices, payments, invoicingCurrency(run.tenant), run.decimalsOf),
    );
    await run.writeJson("billing/invoices.json", invoices);
    await run.writeText("billing/payments.csv", paymentsCsv(payments, invoicingCurrency(run.tenant), run.decimalsOf));
    await run.writeJson("billing/payments.json", payments);
  });
  await run.part("billing/products", async () =>
    run.writeJson("billing/products.json", await run.withDeleted(productsPaths.list)),
  );
  await run.part("billing/recurring", async () =>
    run.writeJson("billing/recurring.json", await run.withDeleted(recurringPaths.list)),
  );
}

async function exportBooks(run: ExportRun): Promise<void> {
  run.context.progress({ step: "accounting" });
  const booksCurrency = accountingCurrency(run.tenant);
  await run.part("accounting/journal", async () => {
    const accounts = await run.withDeleted<Account>(accountsPaths.list);
    await run.writeText("accounting/accounts.csv", accountsCsv(accounts));
    await run.writeJson("accounting/accounts.json", accounts);
    const entries = await run.get<Entry[]>(entriesPaths.list());
    await run.writeText("accounting/journal.csv", journalCsv(entries, accounts, booksCurrency, run.decimalsOf));
    await run.writeJson("accounting/entries.json", entries);
  });
  const lists: [name: string, read: () => Promise<unknown>][] = [
    ["fiscal-years", () => run.get(fiscalYearsPaths.list())],
    ["vat-returns", () => run.get(vatReturnsPaths.list())],
    ["units", async () => run.units],
    [
      "prices",
      async () => [
        ...(await run.get<unknown[]>(pricesPaths.list())),
        ...(await run.get<unknown[]>(pricesPaths.list({ deleted: true }))),
      ],
    ],
    ["bank-accounts", () => run.get(bankAccountsPaths.list())],
    ["bank-statements", () => run.get(bankStatementsPath())],
    ["bank-matches", () => run.get(bankMatchesPaths.list())],
  ];
  const wanted = lists.filter(([name]) => name !== "vat-returns" || exportsVatReturns(run.tenant));
  for (const [name, read] of wanted)
    await run.part(`accounting/${name}`, async () => run.writeJson(`accounting/${name}.json`, await read()));
  await run.part("accounting/attachments", async () => {
    run.attachments = await run.get<Attachment[]>(attachmentsPath());
  });
}

async function exportInvoicePdfs(run: ExportRun): Promise<void> {
  const issued = run.invoices.filter((invoice) => invoice.status === "issued");
  const nameOf = uniqueExportName();
  for (const [index, invoice] of issued.entries()) {
    run.context.progress({ step: "pdfs", done: index, total: issued.length });
    try {
      run.going();
      const credited = invoice.creditFor ? run.invoices.find((other) => other.id === invoice.creditFor) : undefined;
      const pdf = await run.context.invoicePdf(invoice, credited);
      await run.write(`billing/invoices/${nameOf(pdf.name)}`, pdf.bytes);
    } catch (failure) {
      run.fail(`billing/invoices: ${invoice.number || invoice.id}`, failure);
    }
  }
}

/** One attachment per hash, the last one naming it, hashes in the order they first appear. */
function attachmentsByHash(attachments: readonly Attachment[]): Attachment[] {
  const byHash = new Map<string, Attachment>();
  for (const attachment of attachments) byHash.set(attachment.sha256, attachment);
  return [...byHash.values()];
}

async function exportSupportingFiles(run: ExportRun): Promise<void> {
  const files = attachmentsByHash(run.attachments ?? []);
  const nameOf = uniqueExportName();
  for (const [index, attachment] of files.entries()) {
    run.context.progress({ step: "files", done: index, total: files.length });
    const path = `files/${nameOf(`${attachment.sha256.slice(0, 8)} ${attachment.name}`)}`;
    try {
      await run.write(path, await run.file(attachment.sha256));
      run.pathOfHash.set(attachment.sha256, path);
    } catch (failure) {
      run.fail(path, failure);
    }
  }
}

async function exportAttachmentList(run: ExportRun, attachments: readonly Attachment[]): Promise<void> {
  await run.part("accounting/attachments", async () => {
    await run.writeText(
      "accounting/attachments.csv",
      attachmentsCsv(attachments, (sha256) => run.pathOfHash.get(sha256)),
    );
    await run.writeJson("accounting/attachments.json", attachments);
  });
}

async function exportAll(run: ExportRun): Promise<void> {
  await exportCompany(run);
  if (run.has("accounting")) await readUnits(run);
  if (run.has("crm")) await exportContacts(run);
  if (run.has("billing")) await exportBilling(run);
  if (run.has("accounting")) await exportBooks(run);
  await exportInvoicePdfs(run);
  await exportSupportingFiles(run);
  // Read in the books' part; when that read failed its line is noted already.
  if (run.has("accounting") && run.attachments) await exportAttachmentList(run, run.attachments);
}

export async function runExport(context: ExportContext): Promise<ExportResult> {
  const run = new ExportRun(context);
  try {
    await exportAll(run);
  } catch (failure) {
    if (!run.stoppedBy(failure)) throw failure;
    if (!run.noted) run.failures.push(new ExportStopped().message);
  }
  // Written after a stop too, while the run still may: the folder says that it is incomplete.
  if (run.failures.length > 0) {
    await context.write("errors.txt", utf8(`${run.failures.join("\n")}\n`));
    run.files += 1;
  }
  return { files: run.files, failures: run.failures };
}
