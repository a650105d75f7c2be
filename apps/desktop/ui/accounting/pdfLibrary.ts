// pdf.js for the attachment viewer: loaded on first use from the embedded assets, with its data
// files under "/pdfjs/" and font programs never evaluated as code. The library and its worker are
// files of their own, imported by address (a bundled dynamic import would join the one bundle).
import libraryUrl from "pdfjs-dist/build/pdf.min.mjs?url";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import type { DocumentInitParameters } from "pdfjs-dist/types/src/display/api";

export type PdfLibrary = typeof import("pdfjs-dist");

let library: Promise<PdfLibrary> | undefined;

/** The library with its worker source set; the same promise for every call. */
export function loadPdfLibrary(): Promise<PdfLibrary> {
  library ??= (import(/* @vite-ignore */ libraryUrl) as Promise<PdfLibrary>).then((pdfjs) => {
    pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
    return pdfjs;
  });
  return library;
}

const assetUrl = (path: string) => new URL(path, window.location.href).href;

/** How a document is opened: the data files from the page's own origin, no eval of font programs. */
export function pdfViewerOptions(): DocumentInitParameters {
  return {
    wasmUrl: assetUrl("/pdfjs/wasm/"),
    standardFontDataUrl: assetUrl("/pdfjs/standard_fonts/"),
    cMapUrl: assetUrl("/pdfjs/cmaps/"),
    cMapPacked: true,
    iccUrl: assetUrl("/pdfjs/iccs/"),
    isEvalSupported: false,
  };
}
