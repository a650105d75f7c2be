// Invoice, credit-note and payment-reminder documents: A4 PDFs in the document's own language,
// with the QR-bill at the foot of the last page where the document can be paid by it.
import { formatCents, formatDate, formatPercent, localeOf, numberFormat } from "../core/format";
import { documentLogo } from "../core/logoFile";
import { addressLines } from "../crm/contacts";
import { fixedTranslator, isLanguage, type Language, type Translate } from "../i18n";
import type { Invoice, Logo, Tenant } from "../records/types";
import { PdfCanvas, grey, lightGrey } from "./pdfCanvas";
import { qrBillData } from "./qrBill";
import { drawQrBillSection, qrSectionTop } from "./qrBillDraw";

export type DocumentTenant = Pick<Tenant, "defaultLanguage" | "country" | "vatRegistered">;

export interface PdfLogo {
  png: Uint8Array;
  width: number;
  height: number;
}

export interface ReminderFacts {
  level: number;
  date: string;
  dueDate: string;
  paid: number;
  previous?: string;
}

export interface InvoicePdfOptions {
  inv: Invoice;
  t: Translate;
  loc: string;
  home: string;
  vat: boolean;
  creditedOn?: string;
  logo?: PdfLogo;
  reminder?: ReminderFacts;
}

const left = 20;
const right = 190;
const tableBottom = 280;
const continuationTop = 20;
const qrClearance = qrSectionTop - 5;

/** The first of the invoice's, the customer's and the tenant's language that the app speaks. */
export function documentLanguage(inv: Pick<Invoice, "language" | "customer">, tenant: DocumentTenant): Language {
  return [inv.language, inv.customer?.language, tenant.defaultLanguage].find(isLanguage) ?? "en";
}

export function pdfFileName(title: string, customerName: string | null | undefined): string {
  const name = [title, customerName ?? ""].filter((part) => part).join(" ") + ".pdf";
  return name.replace(/[\\/:*?"<>|]/g, "-");
}

export function reminderTitle(t: Translate, level: number, number: string | null | undefined): string {
  return t(`billing.reminder.title${clampLevel(level)}`, { number: number ?? "" });
}

function clampLevel(level: number): number {
  return Math.min(3, Math.max(1, level));
}

export function invoiceTitle(t: Translate, inv: Invoice): string {
  return t(inv.creditFor ? "billing.pdf.creditTitle" : "billing.pdf.title", { number: inv.number ?? "" });
}

interface Columns {
  quantity: number;
  unitPrice: number;
  discount?: number;
  vat?: number;
  net: number;
  descriptionWidth: number;
}

function columnsFor(discount: boolean, vat: boolean): Columns {
  if (discount && vat) return { quantity: 112, unitPrice: 135, discount: 152, vat: 167, net: 190, descriptionWidth: 82 };
  if (discount) return { quantity: 125, unitPrice: 150, discount: 167, net: 190, descriptionWidth: 95 };
  if (vat) return { quantity: 122, unitPrice: 147, vat: 164, net: 190, descriptionWidth: 92 };
  return { quantity: 135, unitPrice: 162, net: 190, descriptionWidth: 105 };
}

interface AmountRow {
  label: string;
  value: number;
  total?: boolean;
}

class InvoiceDocument {
  y = 0;

  constructor(
    readonly canvas: PdfCanvas,
    readonly options: InvoicePdfOptions,
  ) {}

  get t(): Translate {
    return this.options.t;
  }

  date(value: string | null | undefined): string {
    return value ? formatDate(value, this.options.loc) : "";
  }

  cents(value: number): string {
    return formatCents(value, this.options.loc);
  }

  percent(value: number): string {
    return `${formatPercent(value, this.options.loc)} %`;
  }

  async letterhead(): Promise<void> {
    const { canvas } = this;
    const { inv, logo, home } = this.options;
    const creditor = inv.creditor ?? {};
    const name = creditor.name ?? "";
    if (logo && logo.width > 0 && logo.height > 0) {
      const scale = Math.min(20 / logo.height, 60 / logo.width);
      await canvas.image(logo.png, left, 15, logo.width * scale, logo.height * scale);
    } else {
      canvas.text(name, left, 22, 14, canvas.bold);
    }
    canvas.text(name, right, 18, 9, canvas.bold, { align: "right" });
    const details = [
      ...addressLines(creditor.address, home),
      creditor.phone,
      creditor.email,
      creditor.website,
      creditor.vatNumber ? `${this.t("billing.pdf.vatNumber")} ${creditor.vatNumber}` : "",
    ].filter((entry): entry is string => !!entry);
    details.forEach((entry, i) => canvas.text(entry, right, 22 + 3.8 * i, 8, canvas.regular, { align: "right", colour: grey }));
  }

  addressWindow(): void {
    const { canvas } = this;
    const { inv, home } = this.options;
    const creditorLines = addressLines(inv.creditor?.address, home);
    const returnLine = [inv.creditor?.name, creditorLines[0], creditorLines[creditorLines.length - 1]].filter(
      (entry, i, all): entry is string => !!entry && all.indexOf(entry) === i,
    );
    canvas.text(returnLine.join(", "), 118, 48, 6.5, canvas.regular, { colour: grey });
    canvas.line(118, 49.2, 190, 49.2, 0.3, lightGrey);
    const customer = inv.customer ?? {};
    const recipient = [customer.name, customer.nameAddition, customer.address?.recipient, ...addressLines(customer.address, home)].filter(
      (entry): entry is string => !!entry,
    );
    recipient.forEach((entry, i) => canvas.text(entry, 118, 55 + 4.6 * i, 10, i === 0 ? canvas.bold : canvas.regular));
  }

  facts(pairs: [string, string][]): void {
    for (const [label, value] of pairs) {
      if (!value) continue;
      this.canvas.text(this.t(label), left, this.y, 9, this.canvas.regular, { colour: grey });
      this.canvas.text(value, 55, this.y, 9);
      this.y += 4.6;
    }
  }

  amountRows(rows: AmountRow[]): void {
    const { canvas } = this;
    for (const row of rows) {
      if (row.total) {
        canvas.line(110, this.y - 3.6, right, this.y - 3.6, 0.75);
        this.y += 1;
      }
      const font = row.total ? canvas.bold : canvas.regular;
      const size = row.total ? 10 : 9;
      canvas.text(row.label, 110, this.y, size, font);
      canvas.text(this.cents(row.value), right, this.y, size, font, { align: "right" });
      this.y += row.total ? 6 : 4.8;
    }
  }

  paragraph(text: string, bold = false): void {
    const font = bold ? this.canvas.bold : this.canvas.regular;
    for (const line of this.canvas.wrap(text, 170, 10, font)) {
      this.canvas.text(line, left, this.y, 10, font);
      this.y += 5;
    }
  }

  tableHead(columns: Columns): void {
    const { canvas, t } = this;
    const head = (key: string, x: number) => canvas.text(t(key), x, this.y, 8.5, canvas.bold, { align: "right" });
    canvas.text(t("billing.description"), left, this.y, 8.5, canvas.bold);
    head("billing.quantity", columns.quantity);
    head("billing.unitPrice", columns.unitPrice);
    if (columns.discount) head("billing.discount", columns.discount);
    if (columns.vat) head("billing.vatRate", columns.vat);
    head("billing.net", columns.net);
    canvas.line(left, this.y + 1.8, right, this.y + 1.8, 0.75);
    this.y += 6;
  }

  lines(columns: Columns): void {
    const { canvas } = this;
    const { inv, loc } = this.options;
    const quantity = numberFormat(loc, { maximumFractionDigits: 4 });
    this.tableHead(columns);
    for (const line of inv.lines) {
      const description = canvas.wrap(line.description, columns.descriptionWidth, 9);
      if (this.y + 4 * description.length > tableBottom) {
        this.newPage();
        this.tableHead(columns);
      }
      const cell = (text: string, x: number) => canvas.text(text, x, this.y, 9, canvas.regular, { align: "right" });
      cell(quantity.format(line.quantity), columns.quantity);
      cell(this.cents(line.unitPrice), columns.unitPrice);
      if (columns.discount && line.discount) {
        cell("rate" in line.discount ? this.percent(line.discount.rate) : this.cents(line.discount.amount), columns.discount);
      }
      if (columns.vat) cell(this.percent(line.vatRate), columns.vat);
      cell(this.cents(line.net ?? 0), columns.net);
      description.forEach((text, i) => canvas.text(text, left, this.y + 4 * i, 9));
      this.y += 4 * description.length + 1.2;
      canvas.line(left, this.y - 2.6, right, this.y - 2.6, 0.25, lightGrey);
    }
  }

  totals(): void {
    const { inv, vat } = this.options;
    const { t } = this;
    const totals = inv.totals;
    const currency = inv.currency ?? "";
    const rows: AmountRow[] = [];
    if (vat) {
      rows.push({ label: t("billing.netTotal"), value: totals.netTotal });
      for (const entry of totals.vatByRate) {
        if (entry.rate <= 0) continue;
        rows.push({
          label: t("billing.vatOn", { rate: formatPercent(entry.rate, this.options.loc), base: this.cents(entry.base) }),
          value: entry.amount,
        });
      }
    }
    if (totals.rounding !== 0) rows.push({ label: t("billing.rounding"), value: totals.rounding });
    rows.push({
      label: t(inv.creditFor ? "billing.pdf.creditTotal" : "billing.pdf.total", { currency }),
      value: totals.grossTotal,
      total: true,
    });
    if (this.y + 5 * rows.length + 12 > tableBottom) this.newPage();
    this.y += 3;
    this.amountRows(rows);
  }

  closingLine(): void {
    const { inv, creditedOn } = this.options;
    let text = "";
    if (inv.creditFor) {
      if (!inv.creditForNumber) return;
      text = creditedOn
        ? this.t("billing.pdf.creditOf", { number: inv.creditForNumber, date: this.date(creditedOn) })
        : this.t("billing.pdf.creditOfNumber", { number: inv.creditForNumber });
    } else if (inv.dueDate) {
      text = this.t("billing.pdf.payBy", { date: this.date(inv.dueDate) });
    } else {
      return;
    }
    this.y += 4;
    this.canvas.text(text, left, this.y, 9);
    this.y += 4.6;
  }

  newPage(): void {
    this.canvas.addPage();
    this.y = continuationTop;
  }

  /** Draws the QR-bill on the last page, on a page of its own when the content reaches it. */
  qrBill(title: string, amount: number): boolean {
    const { inv, home, t } = this.options;
    const data = qrBillData(inv, home, title, amount);
    if (!data) return false;
    if (this.y > qrClearance) this.newPage();
    drawQrBillSection(data, { draw: this.canvas, t, home });
    return true;
  }

  pageNumbers(withQrBill: boolean): void {
    const pages = this.canvas.pages;
    if (pages.length < 2) return;
    pages.forEach((page, i) => {
      this.canvas.onPage(page);
      const last = i === pages.length - 1;
      const text = this.t("billing.pdf.page", { page: i + 1, count: pages.length });
      this.canvas.text(text, right, last && withQrBill ? 188 : 287, 7.5, this.canvas.regular, { align: "right", colour: grey });
    });
  }
}

export async function renderInvoicePdf(options: InvoicePdfOptions): Promise<Uint8Array> {
  const { inv, t } = options;
  const canvas = await PdfCanvas.create();
  const doc = new InvoiceDocument(canvas, options);
  const credit = !!inv.creditFor;
  const reminder = credit ? undefined : options.reminder;
  const title = reminder ? reminderTitle(t, reminder.level, inv.number) : invoiceTitle(t, inv);
  const creditorName = inv.creditor?.name ?? "";
  canvas.doc.setTitle(`${title} · ${creditorName}`);
  canvas.doc.setAuthor(creditorName);
  canvas.doc.setCreator("Vantorix");

  await doc.letterhead();
  doc.addressWindow();
  canvas.text(title, left, 95, 16, canvas.bold);
  doc.y = 103;
  const invoiceDate = doc.date(inv.date ?? inv.issuedAt);
  const customerNumber = inv.customer?.number != null ? String(inv.customer.number) : "";

  if (reminder) {
    doc.facts([
      ["billing.date", doc.date(reminder.date)],
      ["billing.reminder.pdf.invoice", inv.number ?? ""],
      ["billing.reminder.pdf.invoiceDate", invoiceDate],
      ["billing.reminder.pdf.invoiceDue", doc.date(inv.dueDate)],
      ["billing.pdf.customerNumber", customerNumber],
    ]);
    const credited = inv.credited ?? 0;
    const open = inv.totals.grossTotal - credited - reminder.paid;
    const currency = inv.currency ?? "";
    doc.y += 6;
    doc.paragraph(
      t(`billing.reminder.letter${clampLevel(reminder.level)}`, {
        number: inv.number ?? "",
        date: invoiceDate,
        due: doc.date(inv.dueDate),
        previous: doc.date(reminder.previous),
      }),
    );
    doc.y += 4;
    doc.amountRows([
      { label: t("billing.reminder.pdf.total", { currency }), value: inv.totals.grossTotal },
      ...(credited !== 0 ? [{ label: t("billing.reminder.pdf.credited"), value: -credited }] : []),
      ...(reminder.paid !== 0 ? [{ label: t("billing.reminder.pdf.paid"), value: -reminder.paid }] : []),
      { label: t("billing.reminder.pdf.open", { currency }), value: open, total: true },
    ]);
    doc.y += 4;
    doc.paragraph(t("billing.reminder.pdf.payBy", { currency, amount: doc.cents(open), date: doc.date(reminder.dueDate) }), true);
    doc.y += 3;
    doc.paragraph(t("billing.reminder.pdf.closing"));
    if (open > 0) doc.qrBill(title, open);
    return canvas.doc.save();
  }

  doc.facts([
    ["billing.date", invoiceDate],
    ["billing.dueDate", credit ? "" : doc.date(inv.dueDate)],
    ["billing.pdf.customerNumber", customerNumber],
    ["billing.pdf.customerVat", inv.customer?.vatNumber ?? ""],
  ]);
  doc.y += 6;
  doc.lines(columnsFor(inv.lines.some((line) => line.discount), options.vat));
  doc.totals();
  doc.closingLine();
  const withQrBill = !credit && doc.qrBill(title, inv.totals.grossTotal);
  doc.pageNumbers(withQrBill);
  return canvas.doc.save();
}

export interface PdfFile {
  name: string;
  bytes: Uint8Array;
}

function documentSetting(inv: Invoice, tenant: DocumentTenant) {
  const language = documentLanguage(inv, tenant);
  const home = tenant.country || "CH";
  return { t: fixedTranslator(language), loc: localeOf(language, home), home };
}

export async function buildInvoicePdf(
  inv: Invoice,
  tenant: DocumentTenant,
  logo: Logo | null | undefined,
  credited: Pick<Invoice, "date" | "issuedAt"> | null | undefined,
): Promise<PdfFile> {
  const setting = documentSetting(inv, tenant);
  const vat = tenant.vatRegistered !== false || inv.lines.some((line) => line.vatRate > 0);
  const creditedOn = credited ? (credited.date ?? credited.issuedAt?.slice(0, 10)) : undefined;
  const bytes = await renderInvoicePdf({ inv, ...setting, vat, creditedOn: creditedOn ?? undefined, logo: await documentLogo(logo) });
  return { name: pdfFileName(invoiceTitle(setting.t, inv), inv.customer?.name), bytes };
}

export async function buildReminderPdf(
  inv: Invoice,
  tenant: DocumentTenant,
  logo: Logo | null | undefined,
  level: number,
  paid: number,
): Promise<PdfFile> {
  const reminders = inv.reminders ?? [];
  const recorded = reminders.find((reminder) => reminder.level === level);
  if (!recorded) throw new Error(`invoice ${inv.number ?? inv.id} has no reminder of level ${level}`);
  const previous = reminders.find((reminder) => reminder.level === level - 1)?.date;
  const setting = documentSetting(inv, tenant);
  const reminder = { level, date: recorded.date, dueDate: recorded.dueDate, paid, previous };
  const bytes = await renderInvoicePdf({ inv, ...setting, vat: false, reminder, logo: await documentLogo(logo) });
  return { name: pdfFileName(reminderTitle(setting.t, level, inv.number), inv.customer?.name), bytes };
}
