// Test helper: renders the payment part of a PDF's pages at 300 dpi with poppler and reads their
// QR codes with zxing-cpp, checking IBAN and reference with python-stdnum (qrDecode.py).
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { writeTemp } from "./pdfInspect";

const here = dirname(fileURLToPath(import.meta.url));

export interface Decoded {
  page: string;
  codes: string[];
  ibanValid?: boolean;
  qrIban?: boolean;
  referenceValid?: boolean;
}

export interface NamedPdf {
  bytes: Uint8Array;
  name: string;
}

// The QR-bill's code stands in the payment part's left column at the foot of an A4 page: only
// that column is rendered, a tenth of the page's pixels.
const dpi = 300;
const pixels = (mm: number) => Math.round((mm / 25.4) * dpi);
const paymentPartColumn = ["-x", pixels(62), "-y", pixels(192), "-W", pixels(56), "-H", pixels(105)].map(String);

function renderPages({ bytes, name }: NamedPdf): string[] {
  const path = writeTemp(`${name}.pdf`, bytes);
  execFileSync("pdftoppm", ["-r", String(dpi), "-gray", ...paymentPartColumn, path, path.replace(/\.pdf$/, "")]);
  const folder = dirname(path);
  return readdirSync(folder)
    .filter((file) => file.startsWith(`${name}-`) && file.endsWith(".pgm"))
    .sort()
    .map((file) => join(folder, file));
}

/** The QR codes of each document's pages, read in one run of the decoder. */
export function decodeQrCodesOfEach(documents: readonly NamedPdf[]): Decoded[][] {
  const pages = documents.map(renderPages);
  const output = execFileSync("/usr/bin/python3", [join(here, "qrDecode.py"), ...pages.flat()], { encoding: "utf8" });
  const decoded = output
    .trim()
    .split("\n")
    .map((text) => JSON.parse(text) as Decoded)
    .map((entry) => ({ ...entry, codes: entry.codes.map((code) => Buffer.from(code, "base64").toString("utf8")) }));
  return pages.map((own) => decoded.filter((entry) => own.includes(entry.page) && entry.codes.length > 0));
}

export function decodeQrCodes(bytes: Uint8Array, name: string): Decoded[] {
  return decodeQrCodesOfEach([{ bytes, name }])[0];
}
