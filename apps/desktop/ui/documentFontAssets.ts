// The documents' font files, copied from Debian's fonts-liberation2 (scripts/install-deps) into
// "/fonts/" of the build output with their licence. The PDF code fetches them with the first
// document (see `newPdfDocument`).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";
import { documentFontFiles, documentFontFolder } from "./pdf/pdfFontFiles";
const licence = "/usr/share/doc/fonts-liberation2/copyright";

export function documentFontAssets(): Plugin {
  return {
    name: "vantorix-document-fonts",
    apply: "build",
    generateBundle() {
      const files = [...Object.values(documentFontFiles).map((file) => join(documentFontFolder, file)), licence];
      const missing = files.filter((file) => !existsSync(file));
      if (missing.length)
        this.error(
          `the documents' font is missing (${missing.join(", ")}): install fonts-liberation2 with scripts/install-deps`,
        );
      for (const file of Object.values(documentFontFiles)) {
        this.emitFile({
          type: "asset",
          fileName: `fonts/${file}`,
          source: readFileSync(join(documentFontFolder, file)),
        });
      }
      this.emitFile({ type: "asset", fileName: "fonts/LICENSE", source: readFileSync(licence) });
    },
  };
}
