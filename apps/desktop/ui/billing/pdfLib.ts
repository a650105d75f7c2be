// pdf-lib builds its font encodings (inflating a compressed table) and its PNG tables when its
// module is evaluated. Imported on first use, it stays inside the one script bundle as a module
// that runs only then (the build inlines dynamic imports), so the page's start does not pay for it.
import type { PDFDocument, PDFFont, RGB } from "pdf-lib";

export type PdfLib = typeof import("pdf-lib");

let loading: Promise<PdfLib> | undefined;

/** pdf-lib, evaluated on the first call; the same promise for every call. */
export function loadPdfLib(): Promise<PdfLib> {
  loading ??= import("pdf-lib");
  return loading;
}

/** A new document with the standard fonts Helvetica and Helvetica-Bold embedded. */
export async function helveticaDocument(): Promise<{ lib: PdfLib; doc: PDFDocument; regular: PDFFont; bold: PDFFont }> {
  const lib = await loadPdfLib();
  const doc = await lib.PDFDocument.create();
  const regular = await doc.embedFont(lib.StandardFonts.Helvetica);
  const bold = await doc.embedFont(lib.StandardFonts.HelveticaBold);
  return { lib, doc, regular, bold };
}

/** pdf-lib's colour value (what its `rgb` gives), made without evaluating pdf-lib. */
export function rgb(red: number, green: number, blue: number): RGB {
  return { type: "RGB" as RGB["type"], red, green, blue };
}
