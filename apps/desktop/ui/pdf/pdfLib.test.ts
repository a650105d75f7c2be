import { afterEach, describe, expect, it } from "vitest";
import { nodeFontSource } from "../../../../tests/support/documentFonts";
import type { DocumentFontFile } from "./pdfFontFiles";
import { newPdfDocument, setDocumentFontSource } from "./pdfLib";

afterEach(() => setDocumentFontSource(nodeFontSource));

describe("the documents' fonts", () => {
  it("are loaded once for every document, and a failed load is tried again with the next", async () => {
    const loads: string[] = [];
    let failing = true;
    setDocumentFontSource({
      fontkit: () => (loads.push("fontkit"), nodeFontSource.fontkit()),
      font: (file: DocumentFontFile) => {
        loads.push(file);
        if (failing && file.endsWith("Bold.ttf"))
          return Promise.reject(new Error(`the font ${file} could not be loaded: 503`));
        return nodeFontSource.font(file);
      },
    });
    await expect(newPdfDocument()).rejects.toThrow("the font LiberationSans-Bold.ttf could not be loaded: 503");
    failing = false;
    const [first, second] = await Promise.all([newPdfDocument(), newPdfDocument()]);
    await newPdfDocument();
    expect(loads).toEqual([
      "fontkit",
      "LiberationSans-Regular.ttf",
      "LiberationSans-Bold.ttf",
      "fontkit",
      "LiberationSans-Regular.ttf",
      "LiberationSans-Bold.ttf",
    ]);
    // Each document has fonts of its own (compared by identity: a deep comparison walks the whole font).
    expect(first.regular === second.regular).toBe(false);
  });
});
