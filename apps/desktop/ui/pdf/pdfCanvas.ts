// Drawing on A4 pages in millimetres from the top-left corner, the way the documents are laid out.
import type { PDFDocument, PDFFont, PDFName, PDFPage, RGB } from "pdf-lib";
import { newPdfDocument, rgb, type PdfLib } from "./pdfLib";
import { advanceWidth, cleanForFont } from "./pdfText";

export const pageWidthMm = 210;
export const pageHeightMm = 297;
const pointsPerMm = 72 / 25.4;

// Liberation Sans's descender, in thousandths of the font size: how far a line of text reaches
// below its baseline (the foot of a "ç").
const descender = 212;

export const descentMm = (size: number) => (size * descender) / 1000 / pointsPerMm;

export const black = rgb(0, 0, 0);
export const white = rgb(1, 1, 1);
export const grey = rgb(0.35, 0.35, 0.35);
export const lightGrey = rgb(0.8, 0.8, 0.8);

export interface TextOptions {
  align?: "left" | "right" | "center";
  colour?: RGB;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The drawing operations a document hands to its sections, each on the current page. */
export interface DrawOps {
  regular: PDFFont;
  bold: PDFFont;
  text(text: string, x: number, y: number, size: number, font?: PDFFont, options?: TextOptions): void;
  line(x1: number, y1: number, x2: number, y2: number, thickness?: number, colour?: RGB, dash?: number[]): void;
  rect(x: number, y: number, width: number, height: number, colour: RGB): void;
  /**
   * Many filled rectangles of one colour as a single path, measured in cells of a grid whose
   * top-left corner is at (x, y) mm and whose cells are `cell` mm square.
   */
  fillGrid(grid: { x: number; y: number; cell: number }, rects: readonly Rect[], colour: RGB): void;
  wrap(text: string, width: number, size: number, font?: PDFFont, breakWords?: boolean): string[];
  /** Width in millimetres of the text as it prints. */
  widthMm(text: string, size: number, font?: PDFFont): number;
}

export class PdfCanvas implements DrawOps {
  private readonly fontKeys = new WeakMap<PDFPage, Map<PDFFont, PDFName>>();

  private constructor(
    private readonly lib: PdfLib,
    readonly doc: PDFDocument,
    readonly regular: PDFFont,
    readonly bold: PDFFont,
    private current: PDFPage,
  ) {}

  static async create(): Promise<PdfCanvas> {
    const { lib, doc, regular, bold } = await newPdfDocument();
    return new PdfCanvas(lib, doc, regular, bold, doc.addPage([toPoints(pageWidthMm), toPoints(pageHeightMm)]));
  }

  get pages(): PDFPage[] {
    return this.doc.getPages();
  }

  addPage(): void {
    this.current = this.doc.addPage([toPoints(pageWidthMm), toPoints(pageHeightMm)]);
  }

  /** Makes the given page the one the operations draw on. */
  onPage(page: PDFPage): void {
    this.current = page;
  }

  clean(text: string): string {
    return cleanForFont(text.replace(/\u2019/g, "'"), this.regular);
  }

  widthMm(text: string, size: number, font: PDFFont = this.regular): number {
    return (advanceWidth(this.clean(text), font) * size) / pointsPerMm;
  }

  text(
    text: string,
    x: number,
    y: number,
    size: number,
    font: PDFFont = this.regular,
    options: TextOptions = {},
  ): void {
    const cleaned = this.clean(text);
    if (!cleaned) return;
    const width = this.widthMm(cleaned, size, font);
    const left = options.align === "right" ? x - width : options.align === "center" ? x - width / 2 : x;
    const {
      pushGraphicsState,
      setFillingColor,
      beginText,
      setFontAndSize,
      moveText,
      showText,
      endText,
      popGraphicsState,
    } = this.lib;
    this.current.pushOperators(
      pushGraphicsState(),
      setFillingColor(options.colour ?? black),
      beginText(),
      setFontAndSize(this.fontKey(font), size),
      moveText(toPoints(left), toPoints(pageHeightMm - y)),
      showText(font.encodeText(cleaned)),
      endText(),
      popGraphicsState(),
    );
  }

  /**
   * The page's resource name of the font, made once per page. (pdf-lib's own text drawing adds
   * the font to the page's resources anew at every call, twice.)
   */
  private fontKey(font: PDFFont): PDFName {
    let keys = this.fontKeys.get(this.current);
    if (!keys) {
      keys = new Map();
      this.fontKeys.set(this.current, keys);
    }
    let key = keys.get(font);
    if (!key) {
      key = this.current.node.newFontDictionary(font.name, font.ref);
      keys.set(font, key);
    }
    return key;
  }

  line(x1: number, y1: number, x2: number, y2: number, thickness = 0.5, colour: RGB = black, dash?: number[]): void {
    this.current.drawLine({
      start: { x: toPoints(x1), y: toPoints(pageHeightMm - y1) },
      end: { x: toPoints(x2), y: toPoints(pageHeightMm - y2) },
      thickness,
      color: colour,
      dashArray: dash,
    });
  }

  rect(x: number, y: number, width: number, height: number, colour: RGB): void {
    this.current.drawRectangle({
      x: toPoints(x),
      y: toPoints(pageHeightMm - y - height),
      width: toPoints(width),
      height: toPoints(height),
      color: colour,
    });
  }

  fillGrid(grid: { x: number; y: number; cell: number }, rects: readonly Rect[], colour: RGB): void {
    if (rects.length === 0) return;
    // A QR code is a thousand rectangles or more: as one path text in cells (short numbers), not
    // as operator objects of four number objects each, it costs a fraction of the time, memory
    // and compressing. The grid's y axis runs down the page, as the rows do.
    const path = rects
      .map((r) => `${gridNumber(r.x)} ${gridNumber(r.y)} ${gridNumber(r.width)} ${gridNumber(r.height)} re`)
      .join("\n");
    const cell = toPoints(grid.cell);
    const {
      pushGraphicsState,
      concatTransformationMatrix,
      setFillingColor,
      PDFOperator,
      PDFOperatorNames,
      popGraphicsState,
    } = this.lib;
    this.current.pushOperators(
      pushGraphicsState(),
      concatTransformationMatrix(cell, 0, 0, -cell, toPoints(grid.x), toPoints(pageHeightMm - grid.y)),
      setFillingColor(colour),
      PDFOperator.of(PDFOperatorNames.FillNonZero, [path]),
      popGraphicsState(),
    );
  }

  async image(png: Uint8Array, x: number, y: number, width: number, height: number): Promise<void> {
    const image = await this.doc.embedPng(png);
    this.current.drawImage(image, {
      x: toPoints(x),
      y: toPoints(pageHeightMm - y - height),
      width: toPoints(width),
      height: toPoints(height),
    });
  }

  /**
   * Lines of at most the width (mm): paragraphs at line feeds, words at single blanks; a word
   * wider than the width stands alone on its line, or is broken where it reaches the width when
   * the text must keep to a box.
   */
  wrap(text: string, width: number, size: number, font: PDFFont = this.regular, breakWords = false): string[] {
    const lines: string[] = [];
    for (const paragraph of text.split("\n")) {
      let line = "";
      let started = false;
      const words = this.clean(paragraph).split(" ");
      for (const word of breakWords ? words.flatMap((one) => this.pieces(one, width, size, font)) : words) {
        const candidate = started ? `${line} ${word}` : word;
        if (!started || this.widthMm(candidate, size, font) <= width) {
          line = candidate;
          started = true;
        } else {
          lines.push(line);
          line = word;
        }
      }
      lines.push(line);
    }
    return lines;
  }

  /** A word cut into pieces that each keep within the width. */
  private pieces(word: string, width: number, size: number, font: PDFFont): string[] {
    if (this.widthMm(word, size, font) <= width) return [word];
    const pieces: string[] = [];
    let piece = "";
    for (const char of word) {
      if (piece && this.widthMm(piece + char, size, font) > width) {
        pieces.push(piece);
        piece = "";
      }
      piece += char;
    }
    pieces.push(piece);
    return pieces;
  }
}

function toPoints(mm: number): number {
  return mm * pointsPerMm;
}

/** A length in grid cells as content-stream text, to a thousandth of a cell. */
function gridNumber(cells: number): string {
  return String(Math.round(cells * 1000) / 1000);
}
