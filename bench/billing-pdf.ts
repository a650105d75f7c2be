// Document benchmark: time to build a one-page invoice PDF with its QR-bill and a 10-page report
// PDF, each the median of several runs after a warm-up. The same payment data and a page of the
// same content built with swissqrbill (on pdfkit) run alongside as the reference; the ratio is
// printed, and the part of the invoice's time that goes to making the QR code's matrix alone (the
// encoder tries all eight masks, each a whole code).
// Usage: npx tsx --import ./bench/rawText.mjs bench/billing-pdf.ts [runs]
import { performance } from "node:perf_hooks";
import PDFDocument from "pdfkit";
import { SwissQRBill } from "swissqrbill/pdf";
import "../tests/support/documentFonts";
import { renderReportPdf, type ReportDocument, type ReportRow } from "../apps/desktop/ui/accounting/reportPdf";
import { renderInvoicePdf } from "../apps/desktop/ui/billing/invoicePdf";
import { buildQrBillPayload, makeQrMatrix, qrBillData } from "../apps/desktop/ui/billing/qrBill";
import { fixedTranslator } from "../apps/desktop/ui/i18n";
import type { Invoice } from "../apps/desktop/ui/records/types";
import { PDFDocument as PdfLibDocument } from "pdf-lib";

const runs = Number(process.argv[2] ?? 25);

const invoice: Invoice = {
  id: "bench",
  status: "issued",
  number: "2024-017",
  customerId: "c1",
  date: "2024-05-02",
  dueDate: "2024-06-01",
  currency: "CHF",
  creditor: {
    name: "Alpen Holz AG",
    address: { street: "Seestrasse", houseNumber: "12", postalCode: "3600", city: "Thun", country: "CH" },
    phone: "033 222 11 00",
    vatNumber: "CHE-123.456.789 MWST",
  },
  customer: {
    number: 1017,
    name: "Rita Meier-Zürcher",
    address: { street: "Marktgasse", houseNumber: "4", postalCode: "8000", city: "Zürich", country: "CH" },
  },
  lines: [
    { description: "Oak table, solid, oiled", quantity: 1, unitPrice: 120000, vatRate: 810, net: 120000 },
    { description: "Chairs", quantity: 4, unitPrice: 15000, vatRate: 810, net: 60000 },
  ],
  totals: {
    netTotal: 180000,
    vatTotal: 14580,
    grossTotal: 194580,
    rounding: 0,
    vatByRate: [{ rate: 810, base: 180000, amount: 14580 }],
  },
  payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" },
  revision: 1,
};

const t = fixedTranslator("en");

function buildInvoice(): Promise<Uint8Array> {
  return renderInvoicePdf({ inv: invoice, t, loc: "en-CH", home: "CH", vat: true });
}

/** The same page with pdfkit and swissqrbill: letterhead, address, lines, totals, QR-bill. */
function buildReference(): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const doc = new PDFDocument({ size: "A4", autoFirstPage: true });
    const chunks: Buffer[] = [];
    doc.on("data", (chunk: Buffer) => chunks.push(chunk));
    doc.on("end", () => resolve(new Uint8Array(Buffer.concat(chunks))));
    doc.on("error", reject);
    doc.font("Helvetica-Bold").fontSize(14).text("Alpen Holz AG", 57, 50);
    doc
      .font("Helvetica")
      .fontSize(8)
      .text("Seestrasse 12\n3600 Thun\n033 222 11 00\nVAT no. CHE-123.456.789 MWST", 400, 50, {
        align: "right",
        width: 138,
      });
    doc.fontSize(10).text("Rita Meier-Zürcher\nMarktgasse 4\n8000 Zürich", 334, 150);
    doc.font("Helvetica-Bold").fontSize(16).text("Invoice 2024-017", 57, 260);
    doc.font("Helvetica").fontSize(9);
    doc.text("Oak table, solid, oiled", 57, 320).text("1'200.00", 480, 320);
    doc.text("Chairs", 57, 335).text("600.00", 480, 335);
    doc.text("Total excl. VAT", 312, 360).text("1'800.00", 480, 360);
    doc.text("VAT 8.1 % on 1'800.00", 312, 374).text("145.80", 480, 374);
    doc.font("Helvetica-Bold").fontSize(10).text("Total CHF", 312, 390).text("1'945.80", 480, 390);
    new SwissQRBill({
      currency: "CHF",
      amount: 1945.8,
      reference: "210000000003139471430009017",
      message: "Invoice 2024-017",
      creditor: {
        account: "CH4431999123000889012",
        name: "Alpen Holz AG",
        address: "Seestrasse",
        buildingNumber: "12",
        zip: "3600",
        city: "Thun",
        country: "CH",
      },
      debtor: {
        name: "Rita Meier-Zürcher",
        address: "Marktgasse",
        buildingNumber: "4",
        zip: "8000",
        city: "Zürich",
        country: "CH",
      },
    }).attachTo(doc);
    doc.end();
  });
}

function reportRows(count: number): ReportRow[] {
  return Array.from({ length: count }, (_, i) =>
    i % 20 === 0
      ? {
          kind: "group",
          depth: 1,
          first: false,
          number: String(10 + i / 20),
          label: `Group ${i / 20 + 1}`,
          values: [i * 1000, i * 900],
        }
      : {
          kind: "account",
          depth: 2,
          first: false,
          number: String(1000 + i),
          label: `Account ${i}`,
          values: [i * 100, i * 90],
        },
  );
}

function report(rows: number): ReportDocument {
  return {
    title: "Balance sheet",
    company: "Alpen Holz AG",
    subtitle: ["At 31 Dec 2024", "Amounts in CHF"],
    columns: ["2024", "2023"],
    tables: [{ heading: "Assets", rows: reportRows(rows) }],
    notes: [],
    printed: "Printed on 16 Dec 2026",
    page: (page, count) => `Page ${page} of ${count}`,
    format: (value) => (value / 100).toFixed(2),
  };
}

async function pageCount(bytes: Uint8Array): Promise<number> {
  return (await PdfLibDocument.load(bytes)).getPageCount();
}

/** The fewest rows that fill ten pages. */
async function tenPageReport(): Promise<ReportDocument> {
  let rows = 500;
  while ((await pageCount(await renderReportPdf(report(rows)))) < 10) rows += 10;
  while ((await pageCount(await renderReportPdf(report(rows - 1)))) >= 10) rows -= 1;
  return report(rows);
}

async function timed(build: () => Promise<Uint8Array>): Promise<number> {
  const start = performance.now();
  await build();
  return performance.now() - start;
}

const middle = (times: number[]) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];

/** Medians of the builds, run in turns so that a busy machine slows each of them alike. */
async function medians(...builds: (() => Promise<Uint8Array>)[]): Promise<number[]> {
  for (let i = 0; i < 3; i++) for (const build of builds) await build();
  const times: number[][] = builds.map(() => []);
  for (let i = 0; i < runs; i++) for (const [n, build] of builds.entries()) times[n].push(await timed(build));
  return times.map(middle);
}

const ms = (value: number) => `${value.toFixed(2)} ms`;

const payload = buildQrBillPayload(qrBillData(invoice, "CH", "Invoice 2024-017", invoice.totals.grossTotal)!);
const matrixOnly = async () => {
  makeQrMatrix(payload);
  return new Uint8Array();
};
const [ours, reference, matrix] = await medians(buildInvoice, buildReference, matrixOnly);
const longReport = await tenPageReport();
const [reportTime] = await medians(() => renderReportPdf(longReport));
const reportPages = await pageCount(await renderReportPdf(longReport));

console.log(`invoice PDF with QR-bill, 1 page:        ${ms(ours)} (median of ${runs})`);
console.log(`same page with swissqrbill and pdfkit:   ${ms(reference)} (median of ${runs})`);
console.log(`ratio (ours / reference):                ${(ours / reference).toFixed(2)}`);
console.log(`  of ours, the QR code's matrix:         ${ms(matrix)}`);
console.log(`report PDF, ${reportPages} pages:                   ${ms(reportTime)} (median of ${runs})`);
