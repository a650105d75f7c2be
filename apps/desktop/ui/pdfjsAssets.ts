// The PDF viewer's data files, copied from pdfjs-dist into "/pdfjs/" of the build output with their
// licence files: character maps, standard fonts, the ICC profile and the WebAssembly decoders.
// pdf.js fetches them from there on demand (see `pdfViewerOptions`).
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type { Plugin } from "vite";

const FOLDERS = ["cmaps", "standard_fonts", "iccs", "wasm"];

export function pdfjsAssets(): Plugin {
  const packageRoot = dirname(createRequire(import.meta.url).resolve("pdfjs-dist/package.json"));
  return {
    name: "vantorix-pdfjs-assets",
    apply: "build",
    generateBundle() {
      for (const folder of FOLDERS) {
        for (const file of readdirSync(join(packageRoot, folder))) {
          this.emitFile({
            type: "asset",
            fileName: `pdfjs/${folder}/${file}`,
            source: readFileSync(join(packageRoot, folder, file)),
          });
        }
      }
    },
  };
}
