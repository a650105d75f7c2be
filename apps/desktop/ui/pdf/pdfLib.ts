// pdf-lib builds its font encodings (inflating a compressed table) and its PNG tables when its
// module is evaluated. Imported on first use, it stays inside the one script bundle as a module
// that runs only then (the build inlines dynamic imports), so the page's start does not pay for it.
// The documents' font, Liberation Sans, and fontkit, which embeds it, are files of their own in the
// embedded assets, fetched with the first document: neither weighs on the bundle or the start.
import fontkitUrl from "@pdf-lib/fontkit/dist/fontkit.umd.min.js?url";
import type { PDFDocument, PDFFont, RGB } from "pdf-lib";
import type { Font, Fontkit, GlyphRun } from "pdf-lib/cjs/types/fontkit";
import { documentFontFiles, documentFontNames, type DocumentFontFile } from "./pdfFontFiles";

export type PdfLib = typeof import("pdf-lib");

let loading: Promise<PdfLib> | undefined;

/** pdf-lib, evaluated on the first call; the same promise for every call. */
export function loadPdfLib(): Promise<PdfLib> {
  loading ??= import("pdf-lib");
  return loading;
}

/** Where fontkit and the font files come from. */
export interface DocumentFontSource {
  fontkit(): Promise<Fontkit>;
  font(file: DocumentFontFile): Promise<Uint8Array>;
}

/** The page's own: fontkit and the fonts from the embedded assets ("/fonts/"). */
const pageFontSource: DocumentFontSource = {
  async fontkit() {
    // fontkit's self-contained build is a UMD script: run as a module, it sets a global.
    await import(/* @vite-ignore */ fontkitUrl);
    const fontkit = (globalThis as { fontkit?: Fontkit }).fontkit;
    if (!fontkit) throw new Error(`fontkit did not load from ${fontkitUrl}`);
    return fontkit;
  },
  async font(file) {
    const url = new URL(`/fonts/${file}`, window.location.href).href;
    const response = await fetch(url);
    if (!response.ok)
      throw new Error(`the font ${file} could not be loaded: ${response.status} ${response.statusText}`.trim());
    return new Uint8Array(await response.arrayBuffer());
  },
};

let source = pageFontSource;

interface DocumentFonts {
  fontkit: Fontkit;
  regular: Uint8Array;
  bold: Uint8Array;
}

let fonts: Promise<DocumentFonts> | undefined;

/** Replaces where the fonts come from, for a runtime without the page's assets (Node). */
export function setDocumentFontSource(next: DocumentFontSource): void {
  source = next;
  fonts = undefined;
}

/** fontkit and the font files, loaded on the first call; a failed load is tried again next time. */
function loadDocumentFonts(): Promise<DocumentFonts> {
  fonts ??= Promise.all([
    source.fontkit(),
    source.font(documentFontFiles.regular),
    source.font(documentFontFiles.bold),
  ]).then(
    ([fontkit, regular, bold]) => ({ fontkit, regular, bold }),
    (error: unknown) => {
      fonts = undefined;
      throw error;
    },
  );
  return fonts;
}

/**
 * A new document with Liberation Sans regular and bold, each embedded as the subset of the glyphs
 * that the document draws. It covers Latin Extended-A, the comma-below letters and Greek and
 * Cyrillic besides, where the standard fonts show only the Windows code page 1252 set.
 */
export async function newPdfDocument(): Promise<{ lib: PdfLib; doc: PDFDocument; regular: PDFFont; bold: PDFFont }> {
  const [lib, files] = await Promise.all([loadPdfLib(), loadDocumentFonts()]);
  const doc = await lib.PDFDocument.create();
  doc.registerFontkit(unshaped(files.fontkit));
  const regular = await doc.embedFont(files.regular, {
    subset: true,
    customName: subsetName(documentFontNames.regular),
  });
  const bold = await doc.embedFont(files.bold, { subset: true, customName: subsetName(documentFontNames.bold) });
  return { lib, doc, regular, bold };
}

/**
 * fontkit whose fonts give each character its own glyph, as the documents measure them: pdf-lib
 * lays out every text it encodes or measures, and fontkit's shaping (ligatures, contextual forms)
 * costs far more than the document's drawing while changing nothing for the Latin, Greek and
 * Cyrillic letters that the documents print. Each font file is read once: the documents share the
 * font and its glyphs, and each makes its own subset.
 */
function unshaped(fontkit: Fontkit): Fontkit {
  return {
    create(data, postscriptName) {
      let font = readFonts.get(data);
      if (!font) {
        const read = fontkit.create(data, postscriptName);
        read.layout = (text: string) => ({ glyphs: read.glyphsForString(text) }) as GlyphRun;
        readFonts.set(data, read);
        font = read;
      }
      return font;
    },
  };
}

const readFonts = new WeakMap<Uint8Array, Font>();

/**
 * A subset's font name: six capital letters, "+" and the font's name, so that readers know it for
 * a subset (pdf-lib would add four digits instead).
 */
function subsetName(font: string): string {
  const tag = Array.from(crypto.getRandomValues(new Uint8Array(6)), (byte) =>
    String.fromCharCode(65 + (byte % 26)),
  ).join("");
  return `${tag}+${font}`;
}

/** pdf-lib's colour value (what its `rgb` gives), made without evaluating pdf-lib. */
export function rgb(red: number, green: number, blue: number): RGB {
  return { type: "RGB" as RGB["type"], red, green, blue };
}
