// Text that must keep to a box on the page: it shrinks, within the sizes allowed there, and
// what still does not fit is shortened, so that it never prints over its neighbours.
import type { PDFFont } from "pdf-lib";
import type { DrawOps } from "./pdfCanvas";

const ellipsis = "…";

/** The text cut so that it and an ellipsis keep within the width. */
export function shortened(draw: DrawOps, text: string, width: number, size: number, font: PDFFont): string {
  // Composed first, so that a letter and its accent go together.
  const chars = [...text.normalize("NFC")];
  while (chars.length > 0 && draw.widthMm(`${chars.join("").trimEnd()}${ellipsis}`, size, font) > width) chars.pop();
  return `${chars.join("").trimEnd()}${ellipsis}`;
}

/** The first of the sizes (largest first) at which the test passes, else the smallest. */
export function largestSize(sizes: readonly number[], fits: (size: number) => boolean): number {
  return sizes.find(fits) ?? sizes[sizes.length - 1];
}

/** One text's lines in a box of the given width and at most that many lines. */
export interface FitRequest {
  width: number;
  /** The sizes allowed, largest first. */
  sizes: readonly number[];
  maxLines: number;
  font: PDFFont;
}

/** The largest allowed size at which the text wraps into the lines; else the smallest, shortened. */
export function fitText(draw: DrawOps, text: string, request: FitRequest): { size: number; lines: string[] } {
  const { width, sizes, maxLines, font } = request;
  for (const size of sizes) {
    const lines = draw.wrap(text, width, size, font, true);
    if (lines.length <= maxLines) return { size, lines };
  }
  const size = sizes[sizes.length - 1];
  const lines = draw.wrap(text, width, size, font, true);
  return { size, lines: keepLines(draw, lines, maxLines, width, size, font) };
}

function keepLines(
  draw: DrawOps,
  lines: string[],
  count: number,
  width: number,
  size: number,
  font: PDFFont,
): string[] {
  if (lines.length <= count) return lines;
  const kept = lines.slice(0, count);
  kept[count - 1] = shortened(draw, `${kept[count - 1]} ${lines[count]}`, width, size, font);
  return kept;
}

/** An entry of a block of text: its wrapped lines and the font they print in. */
export interface WrappedEntry {
  lines: string[];
  font: PDFFont;
}

/**
 * Takes the last line off the entry that wraps onto the most lines (the later one of equals),
 * ending the one before with an ellipsis. False when every entry is down to one line.
 */
export function shortenLongest(draw: DrawOps, entries: WrappedEntry[], width: number, size: number): boolean {
  let longest: WrappedEntry | undefined;
  for (const entry of entries)
    if (entry.lines.length > 1 && entry.lines.length >= (longest?.lines.length ?? 2)) longest = entry;
  if (!longest) return false;
  longest.lines = keepLines(draw, longest.lines, longest.lines.length - 1, width, size, longest.font);
  return true;
}
