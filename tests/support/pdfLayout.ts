// Test helper: where things landed on a PDF's pages, read back by poppler and qpdf: the box of
// every word (pdftotext -bbox) and every stroked line, in millimetres from the top-left corner.
import fontkit from "@pdf-lib/fontkit";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { documentFontFiles, documentFontFolder } from "../../apps/desktop/ui/pdf/pdfFontFiles";
import { contentStreams, run, writeTemp } from "./pdfInspect";

export interface Box {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Stroke {
  width: number;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

const mmPerPoint = 25.4 / 72;
const pageHeightMm = 297;

// The documents' fonts, regular and bold, as fontkit reads them.
const faces = Object.values(documentFontFiles).map((file) =>
  fontkit.create(readFileSync(join(documentFontFolder, file))),
);
// poppler makes a word's box as high as the font's declared ascent and descent (both faces declare
// the same), which reach past the glyphs that a line of text draws.
const declared = { ascent: faces[0].ascent / faces[0].unitsPerEm, descent: -faces[0].descent / faces[0].unitsPerEm };

/** How far the word's glyphs reach above and below the baseline, in either face, in ems. */
function inkExtent(text: string): { above: number; below: number } {
  let above = 0;
  let below = 0;
  for (const face of faces) {
    for (const char of text) {
      const box = face.glyphForCodePoint(char.codePointAt(0)!).bbox;
      above = Math.max(above, box.maxY / face.unitsPerEm);
      below = Math.max(below, -box.minY / face.unitsPerEm);
    }
  }
  return { above, below };
}

/**
 * Every word of every page with its box, as pdftotext -bbox reads it, its top and bottom narrowed
 * to where the word's glyphs reach.
 */
export function wordBoxes(bytes: Uint8Array, name: string): Box[][] {
  const xhtml = run("pdftotext", ["-bbox", writeTemp(`${name}-bbox.pdf`, bytes), "-"]);
  return xhtml
    .split(/<page /)
    .slice(1)
    .map((page) =>
      [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
        (match) => {
          const text = unescapeXml(match[5]);
          const [left, top, right, bottom] = match.slice(1, 5).map((value) => Number(value) * mmPerPoint);
          const size = (bottom - top) / (declared.ascent + declared.descent);
          const baseline = bottom - declared.descent * size;
          const ink = inkExtent(text);
          return { text, left, top: baseline - ink.above * size, right, bottom: baseline + ink.below * size };
        },
      ),
    );
}

function unescapeXml(text: string): string {
  return text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, "&");
}

/** The stroked straight lines of a one-page document, with their width in points. */
export function strokes(bytes: Uint8Array): Stroke[] {
  const pattern =
    /([\d.]+) w\s+\[[^\]]*\] [\d.]+ d\s+(?:[\d.-]+ [\d.-]+ m\s+)*?([\d.-]+) ([\d.-]+) m\s+([\d.-]+) ([\d.-]+) l\s+S/g;
  return [...contentStreams(bytes).matchAll(pattern)].map((match) => ({
    width: Number(match[1]),
    x1: Number(match[2]) * mmPerPoint,
    y1: pageHeightMm - Number(match[3]) * mmPerPoint,
    x2: Number(match[4]) * mmPerPoint,
    y2: pageHeightMm - Number(match[5]) * mmPerPoint,
  }));
}

/** The box a stroke covers, its width included. */
export function strokeBox(stroke: Stroke): Box {
  const half = (stroke.width * mmPerPoint) / 2;
  return {
    text: "stroke",
    left: Math.min(stroke.x1, stroke.x2) - half,
    top: Math.min(stroke.y1, stroke.y2) - half,
    right: Math.max(stroke.x1, stroke.x2) + half,
    bottom: Math.max(stroke.y1, stroke.y2) + half,
  };
}

/** The smallest box around all the given boxes. */
export function around(boxes: readonly Box[], text: string): Box {
  return {
    text,
    left: Math.min(...boxes.map((box) => box.left)),
    top: Math.min(...boxes.map((box) => box.top)),
    right: Math.max(...boxes.map((box) => box.right)),
    bottom: Math.max(...boxes.map((box) => box.bottom)),
  };
}

/** Whether two boxes share more than a hair's breadth (0.01 mm) of area. */
export function overlap(a: Box, b: Box): boolean {
  const hair = 0.01;
  return a.left < b.right - hair && b.left < a.right - hair && a.top < b.bottom - hair && b.top < a.bottom - hair;
}

export function inside(box: Box, area: Box): boolean {
  const hair = 0.01;
  return (
    box.left >= area.left - hair &&
    box.right <= area.right + hair &&
    box.top >= area.top - hair &&
    box.bottom <= area.bottom + hair
  );
}

/** Every pair of boxes that overlap, named by their texts. */
export function overlaps(boxes: readonly Box[]): string[] {
  const found: string[] = [];
  boxes.forEach((a, i) => {
    for (const b of boxes.slice(i + 1)) if (overlap(a, b)) found.push(`"${a.text}" / "${b.text}"`);
  });
  return found;
}

/**
 * The texts (dates, amounts) that no line of the page holds whole: each is printed on one line,
 * its words side by side, or it was broken. Words share a line where their boxes share most of
 * their height.
 */
export function brokenTexts(words: readonly Box[], texts: readonly string[]): string[] {
  const lines: Box[][] = [];
  for (const word of [...words].sort((a, b) => a.top - b.top || a.left - b.left)) {
    const height = word.bottom - word.top;
    const line = lines.find(
      (one) => Math.min(one[0].bottom, word.bottom) - Math.max(one[0].top, word.top) > height / 2,
    );
    if (line) line.push(word);
    else lines.push([word]);
  }
  const written = lines.map((line) =>
    line
      .sort((a, b) => a.left - b.left)
      .map((word) => word.text)
      .join(" "),
  );
  return texts.filter((text) => !written.some((line) => line.includes(text.replace(/[\s\u00a0\u202f]+/g, " "))));
}
