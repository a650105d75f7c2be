// Test helper: reads generated PDFs back with pdf.js and the poppler and qpdf tools, so that the
// tests judge the files by readers we did not write.
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";

export interface PlacedText {
  text: string;
  x: number;
  y: number;
  size: number;
}

export interface PageText {
  width: number;
  height: number;
  items: PlacedText[];
}

export interface PdfInfo {
  title?: string;
  author?: string;
  creator?: string;
  pages: PageText[];
}

const standardFontDataUrl = fileURLToPath(new URL("../../node_modules/pdfjs-dist/standard_fonts/", import.meta.url));
const mmPerPoint = 25.4 / 72;

export async function readPdf(bytes: Uint8Array): Promise<PdfInfo> {
  const pdf = await getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    useSystemFonts: false,
    standardFontDataUrl,
  }).promise;
  const meta = await pdf.getMetadata();
  const info = meta.info as { Title?: string; Author?: string; Creator?: string };
  const pages: PageText[] = [];
  for (let n = 1; n <= pdf.numPages; n++) {
    const page = await pdf.getPage(n);
    const [, , width, height] = page.view;
    const content = await page.getTextContent();
    const items: PlacedText[] = [];
    for (const item of content.items) {
      if (!("str" in item) || !item.str.trim()) continue;
      const [a, , , , x, y] = item.transform as number[];
      items.push({ text: item.str, x, y, size: a });
    }
    pages.push({ width, height, items });
  }
  await pdf.destroy();
  return { title: info.Title, author: info.Author, creator: info.Creator, pages };
}

/** Texts of a page in millimetres from the top-left corner, as the documents are laid out. */
export function textsMm(page: PageText): PlacedText[] {
  return page.items.map((item) => ({
    text: item.text,
    x: round(item.x * mmPerPoint),
    y: round((page.height - item.y) * mmPerPoint),
    size: round(item.size),
  }));
}

function round(value: number): number {
  return Math.round(value * 100) / 100;
}

export function findText(page: PageText, text: string): PlacedText | undefined {
  return textsMm(page).find((item) => item.text === text);
}

let folder: string | undefined;

export function writeTemp(name: string, bytes: Uint8Array): string {
  folder ??= mkdtempSync(join(tmpdir(), "vantorix-pdf-"));
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export function run(command: string, args: string[]): string {
  return execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

/** qpdf's structural check; throws with qpdf's report when the file is damaged. */
export function qpdfCheck(path: string): string {
  return run("qpdf", ["--check", path]);
}

/** A font as pdffonts lists it: the name, its type and whether it is embedded, a subset, and mapped to Unicode. */
export interface ListedFont {
  name: string;
  type: string;
  embedded: boolean;
  subset: boolean;
  unicode: boolean;
}

/** The fonts that pdffonts lists for the file. */
export function pdfFonts(path: string): ListedFont[] {
  return run("pdffonts", [path])
    .split("\n")
    .slice(2)
    .filter((line) => line.trim())
    .map((line) => {
      // The type may hold blanks; the encoding and the last five columns do not.
      const words = line.trim().split(/\s+/);
      const [emb, sub, uni] = words.slice(-5, -2);
      return {
        name: words[0],
        type: words.slice(1, -6).join(" "),
        embedded: emb === "yes",
        subset: sub === "yes",
        unicode: uni === "yes",
      };
    });
}

/** What the documents' fonts must be: Liberation Sans regular and bold, each embedded as a subset with its Unicode map. */
export function documentFontFaults(fonts: ListedFont[]): string[] {
  const faults = fonts
    .filter(
      (font) =>
        !/^[A-Z]{6}\+LiberationSans(-Bold)?$/.test(font.name) || !font.embedded || !font.subset || !font.unicode,
    )
    .map(
      (font) =>
        `${font.name} (${font.type}, embedded ${font.embedded}, subset ${font.subset}, unicode ${font.unicode})`,
    );
  const names = new Set(fonts.map((font) => font.name.replace(/^[A-Z]{6}\+/, "")));
  if (names.size !== 2 || !names.has("LiberationSans") || !names.has("LiberationSans-Bold"))
    faults.push(`fonts ${[...names].join(", ")}`);
  return faults;
}

export function pdfToText(path: string): string {
  return run("pdftotext", ["-layout", path, "-"]);
}

/** The page content streams, inflated by qpdf, as text. */
export function contentStreams(bytes: Uint8Array): string {
  return run("qpdf", ["--qdf", "--object-streams=disable", writeTemp("content.pdf", bytes), "-"]);
}

/** Where the first image is drawn: x, y, width and height in points. */
export function imagePlacement(bytes: Uint8Array): number[] | undefined {
  const placement =
    /1 0 0 1 ([\d.]+) ([\d.]+) cm\s+1 0 0 1 0 0 cm\s+([\d.]+) 0 0 ([\d.]+) 0 0 cm\s+1 0 0 1 0 0 cm\s+\/Image/;
  return placement.exec(contentStreams(bytes))?.slice(1).map(Number);
}
