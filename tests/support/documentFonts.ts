// Test set-up: documents made under Node take fontkit from its package and the font files from the
// system's folder, which the page fetches from its embedded assets instead.
import fontkit from "@pdf-lib/fontkit";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { documentFontFolder } from "../../apps/desktop/ui/billing/pdfFontFiles";
import { setDocumentFontSource, type DocumentFontSource } from "../../apps/desktop/ui/billing/pdfLib";

export const nodeFontSource: DocumentFontSource = {
  fontkit: async () => fontkit,
  font: async (file) => new Uint8Array(await readFile(join(documentFontFolder, file))),
};

setDocumentFontSource(nodeFontSource);
