// Test set-up, imported by the test files that make documents: under Node, fontkit comes from its
// package and the font files from the system's folder, which the page fetches from its embedded
// assets instead.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { documentFontFolder } from "../../apps/desktop/ui/pdf/pdfFontFiles";
import { setDocumentFontSource, type DocumentFontSource } from "../../apps/desktop/ui/pdf/pdfLib";

export const nodeFontSource: DocumentFontSource = {
  fontkit: async () => (await import("@pdf-lib/fontkit")).default,
  font: async (file) => new Uint8Array(await readFile(join(documentFontFolder, file))),
};

setDocumentFontSource(nodeFontSource);
