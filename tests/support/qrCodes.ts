// Test helper: renders a PDF's pages at 300 dpi with poppler and reads their QR codes with
// zxing-cpp, checking IBAN and reference with python-stdnum (qrDecode.py).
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

/** Renders every page at 300 dpi with poppler and reads its QR codes with zxing-cpp. */
export function decodeQrCodes(bytes: Uint8Array, name: string): Decoded[] {
  const path = writeTemp(`${name}.pdf`, bytes);
  const prefix = path.replace(/\.pdf$/, "");
  execFileSync("pdftoppm", ["-r", "300", "-gray", path, prefix]);
  const folder = dirname(path);
  const pages = readdirSync(folder)
    .filter((file) => file.startsWith(`${name}-`) && file.endsWith(".pgm"))
    .sort()
    .map((file) => join(folder, file));
  const output = execFileSync("/usr/bin/python3", [join(here, "qrDecode.py"), ...pages], { encoding: "utf8" });
  return output
    .trim()
    .split("\n")
    .map((text) => JSON.parse(text) as Decoded)
    .map((entry) => ({ ...entry, codes: entry.codes.map((code) => Buffer.from(code, "base64").toString("utf8")) }))
    .filter((entry) => entry.codes.length > 0);
}
