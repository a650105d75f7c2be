// The PDF viewer's library from the built application in Chromium: loaded on first use with its
// worker, reading pages, a predefined CJK character map from "/pdfjs/cmaps/", and a broken file.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { harnessUrl, launchBrowser, type Browser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

let browser: Browser;
let page: Page;
const workers: string[] = [];

beforeAll(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on("worker", (worker) => workers.push(worker.url()));
  await installNativeFake(page, signedInAs("token-anna"));
  await page.goto(harnessUrl({ probe: "pdf", signIn: "no" }));
  await page.getByTestId("pdf-ready").getByText("ready").waitFor();
});

afterAll(async () => {
  await browser?.close();
});

const readPdf = (bytes: Uint8Array) =>
  page.evaluate((base64) => window.readPdf!(base64), Buffer.from(bytes).toString("base64"));

async function threePages(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.Helvetica);
  for (const number of [1, 2, 3]) document.addPage().drawText(`Beleg Seite ${number}`, { x: 50, y: 700, font });
  return document.save();
}

/** A PDF whose font uses the predefined CMap UniJIS-UCS2-H, which pdf.js must fetch to read its text. */
function japaneseText(): Uint8Array {
  const content = "BT /F1 24 Tf 50 700 Td <30423044> Tj ET";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /UniJIS-UCS2-H /DescendantFonts [6 0 R] >>",
    "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> /FontDescriptor 7 0 R >>",
    "<< /Type /FontDescriptor /FontName /KozMinPro-Regular /Flags 4 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>",
  ];
  let text = "%PDF-1.7\n";
  const offsets = objects.map((object, index) => {
    const offset = text.length;
    text += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("")}`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}

describe("the PDF viewer's library", () => {
  it("reads every page of a document through its worker from the embedded assets", async () => {
    expect(await readPdf(await threePages())).toEqual({ pages: ["Beleg Seite 1", "Beleg Seite 2", "Beleg Seite 3"] });
    expect(workers).toEqual([expect.stringMatching(/\/assets\/pdf\.worker[^/]*\.mjs$/)]);
  });

  it("fetches a packed character map from /pdfjs/cmaps/ to read CJK text", async () => {
    expect(await readPdf(japaneseText())).toEqual({ pages: ["あい"] });
  });

  it("refuses a truncated document", async () => {
    const whole = await threePages();
    expect(await readPdf(whole.slice(0, 400))).toEqual({ error: "InvalidPDFException" });
  });
});
