// Invoice, credit-note and payment-reminder documents: A4 PDFs in the document's own language,
// with the QR-bill at the foot of the last page where the document can be paid by it.
import { formatAmount, formatDate, formatNumber, formatPercent, localeOf, withPercentSign } from "../core/format";
import { documentLogo } from "../core/logoFile";
import { addressLines } from "../core/contactText";
import { fixedTranslator, isLanguage, type Language, type Translate } from "../i18n";
import type { Address, Invoice, Logo, Tenant } from "../records/types";
import { PdfCanvas, descentMm, grey, lightGrey } from "../pdf/pdfCanvas";
import { fitText, largestSize, shortened, shortenLongest, type WrappedEntry } from "../pdf/pdfFit";
import { qrBillData } from "./qrBill";
import { openAmount } from "../records/receivables";
import { drawQrBillSection, qrSectionTop } from "./qrBillDraw";
import { homeCountry, showsInvoiceVat } from "../records/helpers";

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

// The letterhead's name on the left keeps clear of the sender block on the right, which lines up
// with the address window; the window is where an envelope shows it, so its text stays inside.
const letterheadName = { width: 93, sizes: [14, 13, 12, 11, 10], maxLines: 2 };
const senderBlock = { left: 118, nameBaseline: 18, detailsBaseline: 22, lastBaseline: 44.8 };
const addressWindow = { left: 118, firstBaseline: 55, bottom: 89, sizes: [10, 9, 8] };
/** What a shortened sender's name keeps on the return line, in millimetres. */
const leastNameRoom = 20;

/** Baseline to baseline of a letterhead line. */
const lineGap = (size: number) => (size * 1.15 * 25.4) / 72;

/** The first of the invoice's, the customer's and the tenant's language that the app speaks. */
export function documentLanguage(inv: Pick<Invoice, "language" | "customer">, tenant: DocumentTenant): Language {
  return [inv.language, inv.customer?.language, tenant.defaultLanguage].find(isLanguage) ?? "en";
}

/**
 * The title and the customer's name. Tabs and line feeds that a customer's name may hold become
 * one blank, other control characters go: neither has a place in a file name.
 */
export function pdfFileName(title: string, customerName: string | null | undefined): string {
  const clean = (part: string) => part.replace(/[\s\p{Cc}]*\s[\s\p{Cc}]*/gu, " ").replace(/\p{Cc}/gu, "");
  const name = [clean(title), clean(customerName ?? "").trim()].filter((part) => part).join(" ") + ".pdf";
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
  if (discount && vat)
    return { quantity: 112, unitPrice: 135, discount: 152, vat: 167, net: 190, descriptionWidth: 82 };
  if (discount) return { quantity: 125, unitPrice: 150, discount: 167, net: 190, descriptionWidth: 95 };
  if (vat) return { quantity: 122, unitPrice: 147, vat: 164, net: 190, descriptionWidth: 92 };
  return { quantity: 135, unitPrice: 162, net: 190, descriptionWidth: 105 };
}

/** A figure of a table row, right-aligned at x. */
interface Cell {
  text: string;
  x: number;
}

/** Least room between two figures, or a figure and the text beside it. */
const cellGap = 2;
/** Where the labels of the amount rows start. */
const amountLabel = 110;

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

  /** An amount with its currency's own decimals (none for yen). */
  amount(value: number): string {
    return formatAmount(value, this.options.inv.currency ?? "CHF", this.options.loc);
  }

  percent(value: number): string {
    return withPercentSign(formatPercent(value, this.options.loc));
  }

  /** An address as a letter writes it: a foreign country by its name in the document's language. */
  addressOf(address: Address | null | undefined): string[] {
    return addressLines(address, this.options.home, this.options.loc);
  }

  async letterhead(): Promise<void> {
    const { canvas } = this;
    const { inv, logo } = this.options;
    const creditor = inv.creditor ?? {};
    const name = creditor.name ?? "";
    if (logo && logo.width > 0 && logo.height > 0) {
      const scale = Math.min(20 / logo.height, 60 / logo.width);
      await canvas.image(logo.png, left, 15, logo.width * scale, logo.height * scale);
    } else {
      const fitted = fitText(canvas, name, { ...letterheadName, font: canvas.bold });
      fitted.lines.forEach((text, i) =>
        canvas.text(text, left, 22 + lineGap(fitted.size) * i, fitted.size, canvas.bold),
      );
    }
    const details = [
      ...this.addressOf(creditor.address),
      creditor.phone,
      creditor.email,
      creditor.website,
      creditor.vatNumber ? `${this.t("billing.pdf.vatNumber")} ${creditor.vatNumber}` : "",
    ].filter((entry): entry is string => !!entry);
    this.letterheadBlock(name, details);
  }

  /** The right-hand block: the name, bold, then the details, each kept inside the block. */
  letterheadBlock(name: string, details: string[]): void {
    const { canvas } = this;
    const width = right - senderBlock.left;
    const heading = fitText(canvas, name, { width, sizes: [9, 8, 7], maxLines: 2, font: canvas.bold });
    heading.lines.forEach((text, i) =>
      canvas.text(text, right, senderBlock.nameBaseline + 3.8 * i, heading.size, canvas.bold, { align: "right" }),
    );
    const first = senderBlock.detailsBaseline + 3.8 * (heading.lines.length - 1);
    // 3.8 mm apart, closer when so many would reach the address window's return line.
    const pitch = Math.min(3.8, (senderBlock.lastBaseline - first) / Math.max(1, details.length - 1));
    details.forEach((entry, i) => {
      const fitted = fitText(canvas, entry, { width, sizes: [8, 7, 6], maxLines: 1, font: canvas.regular });
      canvas.text(fitted.lines[0], right, first + pitch * i, fitted.size, canvas.regular, {
        align: "right",
        colour: grey,
      });
    });
  }

  addressWindow(): void {
    const { canvas } = this;
    const { inv } = this.options;
    const creditorLines = this.addressOf(inv.creditor?.address);
    const width = right - addressWindow.left;
    const returned = this.returnLine(
      inv.creditor?.name ?? "",
      [creditorLines[0], creditorLines[creditorLines.length - 1]],
      width,
    );
    canvas.text(returned.text, addressWindow.left, 48, returned.size, canvas.regular, { colour: grey });
    canvas.line(addressWindow.left, 49.2, right, 49.2, 0.3, lightGrey);
    const customer = inv.customer ?? {};
    const recipient = [
      customer.name,
      customer.nameAddition,
      customer.address?.recipient,
      ...this.addressOf(customer.address),
    ].filter((entry): entry is string => !!entry);
    const { size, entries } = this.recipientLines(recipient, width);
    let y = addressWindow.firstBaseline;
    for (const entry of entries) {
      for (const text of entry.lines) {
        canvas.text(text, addressWindow.left, y, size, entry.font);
        y += 0.46 * size;
      }
    }
  }

  /**
   * The sender's name, street and town on one line, smaller where need be. The post returns a
   * letter by its address: where the line is still too long the name gives way first (down to
   * a least room), then the street; the town stays whole.
   */
  returnLine(name: string, address: (string | undefined)[], width: number): { text: string; size: number } {
    const { canvas } = this;
    const font = canvas.regular;
    const entries = [name, ...address].filter((entry, i, all): entry is string => !!entry && all.indexOf(entry) === i);
    const separator = ", ";
    const widthOf = (list: string[], size: number) => canvas.widthMm(list.join(separator), size, font);
    const size = largestSize([6.5, 6, 5.5, 5], (one) => widthOf(entries, one) <= width);
    const kept = [...entries];
    for (let i = 0; i < kept.length - 1 && widthOf(kept, size) > width; i++) {
      const others = widthOf([...kept.slice(0, i), "", ...kept.slice(i + 1)], size);
      const room = Math.max(width - others, i === 0 ? leastNameRoom : 0);
      kept[i] = shortened(canvas, kept[i], room, size, font);
    }
    const text = kept.join(separator);
    return { text: widthOf(kept, size) <= width ? text : shortened(canvas, text, width, size, font), size };
  }

  /** The recipient's lines at the largest size that keeps them inside the window, shortened if need be. */
  recipientLines(recipient: string[], width: number): { size: number; entries: WrappedEntry[] } {
    const { canvas } = this;
    const wrapAt = (size: number) =>
      recipient.map((text, i) => {
        const font = i === 0 ? canvas.bold : canvas.regular;
        return { lines: canvas.wrap(text, width, size, font, true), font };
      });
    const bottomOf = (size: number, entries: WrappedEntry[]) => {
      const count = entries.reduce((sum, entry) => sum + entry.lines.length, 0);
      return addressWindow.firstBaseline + 0.46 * size * (count - 1) + descentMm(size);
    };
    for (const size of addressWindow.sizes) {
      const entries = wrapAt(size);
      if (bottomOf(size, entries) <= addressWindow.bottom) return { size, entries };
    }
    const size = addressWindow.sizes[addressWindow.sizes.length - 1];
    const entries = wrapAt(size);
    while (bottomOf(size, entries) > addressWindow.bottom && shortenLongest(canvas, entries, width, size));
    return { size, entries };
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
        canvas.line(amountLabel, this.y - 3.6, right, this.y - 3.6, 0.75);
        this.y += 1;
      }
      const font = row.total ? canvas.bold : canvas.regular;
      const value = this.amount(row.value);
      // A huge amount and a long label share the row: smaller first, then the label moves left.
      const width = (size: number) => ({
        label: canvas.widthMm(row.label, size, font),
        value: canvas.widthMm(value, size, font),
      });
      const size = largestSize(row.total ? [10, 9, 8, 7, 6] : [9, 8, 7, 6], (one) => {
        const widths = width(one);
        return widths.label + cellGap + widths.value <= right - amountLabel;
      });
      const widths = width(size);
      canvas.text(row.label, Math.min(amountLabel, right - widths.value - cellGap - widths.label), this.y, size, font);
      canvas.text(value, right, this.y, size, font, { align: "right" });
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
    const quantity = (value: number) => formatNumber(value, loc, { maximumFractionDigits: 4 });
    this.tableHead(columns);
    for (const line of inv.lines) {
      const cells: Cell[] = [
        { text: quantity(line.quantity), x: columns.quantity },
        { text: this.amount(line.unitPrice), x: columns.unitPrice },
      ];
      if (columns.discount && line.discount) {
        cells.push({
          text: "rate" in line.discount ? this.percent(line.discount.rate) : this.amount(line.discount.amount),
          x: columns.discount,
        });
      }
      if (columns.vat) cells.push({ text: this.percent(line.vatRate), x: columns.vat });
      cells.push({ text: this.amount(line.net ?? 0), x: columns.net });
      const row = this.placeCells(cells);
      const descriptionWidth = Math.min(columns.descriptionWidth, row.left - cellGap - left);
      const description = canvas.wrap(line.description, descriptionWidth, 9);
      if (this.y + 4 * description.length > tableBottom) {
        this.newPage();
        this.tableHead(columns);
      }
      for (const cell of row.cells)
        canvas.text(cell.text, cell.right, this.y, row.size, canvas.regular, { align: "right" });
      description.forEach((text, i) => canvas.text(text, left, this.y + 4 * i, 9));
      this.y += 4 * description.length + 1.2;
      canvas.line(left, this.y - 2.6, right, this.y - 2.6, 0.25, lightGrey);
    }
  }

  /**
   * The row's figures, right-aligned at their columns, kept apart: a figure wider than the room
   * up to its left neighbour's column makes the row's figures smaller (down to 6 pt), and one
   * still too wide pushes the figures left of it further left. The description gives way.
   */
  placeCells(cells: Cell[]): { size: number; left: number; cells: { text: string; right: number }[] } {
    const { canvas } = this;
    const size = largestSize([9, 8, 7, 6], (one) =>
      cells.every((cell, i) => i === 0 || canvas.widthMm(cell.text, one) <= cell.x - cells[i - 1].x - cellGap),
    );
    const placed: { text: string; right: number }[] = [];
    let limit = Infinity;
    for (const cell of [...cells].reverse()) {
      const rightEdge = Math.min(cell.x, limit);
      placed.unshift({ text: cell.text, right: rightEdge });
      limit = rightEdge - canvas.widthMm(cell.text, size) - cellGap;
    }
    return { size, left: limit + cellGap, cells: placed };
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
          label: t("billing.vatOn", {
            rate: formatPercent(entry.rate, this.options.loc),
            base: this.amount(entry.base),
          }),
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
      this.canvas.text(text, right, last && withQrBill ? 188 : 287, 7.5, this.canvas.regular, {
        align: "right",
        colour: grey,
      });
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
    const open = openAmount(inv, reminder.paid);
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
    doc.paragraph(
      t("billing.reminder.pdf.payBy", { currency, amount: doc.amount(open), date: doc.date(reminder.dueDate) }),
      true,
    );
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
  doc.lines(
    columnsFor(
      inv.lines.some((line) => line.discount),
      options.vat,
    ),
  );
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
  const home = homeCountry(tenant);
  return { t: fixedTranslator(language), loc: localeOf(language, home), home };
}

export async function buildInvoicePdf(
  inv: Invoice,
  tenant: DocumentTenant,
  logo: Logo | null | undefined,
  credited: Pick<Invoice, "date" | "issuedAt"> | null | undefined,
): Promise<PdfFile> {
  const setting = documentSetting(inv, tenant);
  const vat = showsInvoiceVat(tenant, inv.lines);
  const creditedOn = credited ? (credited.date ?? credited.issuedAt?.slice(0, 10)) : undefined;
  const bytes = await renderInvoicePdf({
    inv,
    ...setting,
    vat,
    creditedOn: creditedOn ?? undefined,
    logo: await documentLogo(logo),
  });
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
