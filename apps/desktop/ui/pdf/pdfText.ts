// Text as the documents' embedded font prints it.
import type { PDFFont } from "pdf-lib";

const charsets = new WeakMap<PDFFont, Set<number>>();

function charsetOf(font: PDFFont): Set<number> {
  let set = charsets.get(font);
  if (!set) {
    set = new Set(font.getCharacterSet());
    charsets.set(font, set);
  }
  return set;
}

const advances = new WeakMap<PDFFont, Map<string, number>>();

/**
 * Width of the text at size 1 as it prints. The text is drawn glyph after glyph without kerning,
 * so it is measured so too (pdf-lib's own measure takes kerning off and makes a right-aligned
 * text end past its edge).
 */
export function advanceWidth(text: string, font: PDFFont): number {
  let widths = advances.get(font);
  if (!widths) {
    widths = new Map();
    advances.set(font, widths);
  }
  let sum = 0;
  for (const char of text) {
    let width = widths.get(char);
    if (width === undefined) {
      width = font.widthOfTextAtSize(char, 1);
      widths.set(char, width);
    }
    sum += width;
  }
  return sum;
}

/**
 * The text composed first: a name stored decomposed (as a Mac writes a CSV file) is a letter and
 * its accent, which the font shows as one glyph. The locales group digits and join dates with
 * no-break, narrow no-break and thin spaces: they print as blanks. Any other character the font
 * cannot show prints as "?" instead of failing.
 */
export function cleanForFont(text: string, font: PDFFont): string {
  const charset = charsetOf(font);
  let result = "";
  for (const char of text.normalize("NFC").replace(/[\u00a0\u202f\u2009]/g, " ")) {
    result += charset.has(char.codePointAt(0)!) ? char : "?";
  }
  return result;
}
