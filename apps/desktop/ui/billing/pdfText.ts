// Text for the standard PDF fonts, which show only the Windows code page 1252 set.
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

/**
 * The locales group digits and join dates with no-break, narrow no-break and thin spaces: they
 * print as blanks. Any other character the font cannot show prints as "?" instead of failing.
 */
export function cleanForFont(text: string, font: PDFFont): string {
  const charset = charsetOf(font);
  let result = "";
  for (const char of text.replace(/[\u00a0\u202f\u2009]/g, " ")) {
    result += charset.has(char.codePointAt(0)!) ? char : "?";
  }
  return result;
}
