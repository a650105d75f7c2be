// The PDF viewer's library as the application loads it: `window.readPdf` opens Base64 bytes with
// the viewer's options and answers the page count and each page's text, or the error's name.
import { useEffect, useState } from "react";
import { loadPdfLibrary, pdfViewerOptions } from "../../../../apps/desktop/ui/accounting/pdfLibrary";

declare global {
  interface Window {
    readPdf?: (base64: string) => Promise<{ pages: string[] } | { error: string }>;
  }
}

async function readPdf(base64: string) {
  const pdfjs = await loadPdfLibrary();
  const data = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
  try {
    const document = await pdfjs.getDocument({ ...pdfViewerOptions(), data }).promise;
    const pages: string[] = [];
    for (let number = 1; number <= document.numPages; number++) {
      const content = await (await document.getPage(number)).getTextContent();
      pages.push(content.items.map((item) => ("str" in item ? item.str : "")).join(""));
    }
    await document.destroy();
    return { pages };
  } catch (error) {
    return { error: error instanceof Error ? error.name : String(error) };
  }
}

export function PdfProbe() {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    window.readPdf = readPdf;
    setReady(true);
  }, []);
  return <p data-testid="pdf-ready">{ready ? "ready" : ""}</p>;
}
