// A computed financial report as an A4 PDF in the application's palette. Coordinates are PDF
// points from the bottom-left corner.
import type { PDFDocument, PDFFont, PDFPage, RGB } from "pdf-lib";
import { newPdfDocument, rgb } from "../pdf/pdfLib";
import { advanceWidth, cleanForFont } from "../pdf/pdfText";

export interface ReportRow {
  kind: "group" | "account" | "line" | "total";
  depth: number;
  first: boolean;
  number?: string;
  label: string;
  values: (number | null | undefined)[];
}

export interface ReportTable {
  heading: string;
  rows: ReportRow[];
}

export interface ReportDocument {
  title: string;
  company: string;
  subtitle: string[];
  columns: string[];
  tables: ReportTable[];
  notes: string[];
  printed: string;
  page: (page: number, count: number) => string;
  format: (value: number) => string;
  logo?: { png: Uint8Array; width: number; height: number };
}

const pageWidth = 595.28;
const pageHeight = 841.89;
const margin = 50;
const right = pageWidth - margin;
const top = pageHeight - margin;
const columnWidth = 85;
const indent = 12;
/** Least room between a label or title and the figure or title beside it. */
const gap = 8;
/** Baseline to baseline of a column title that takes a second line. */
const titlePitch = 10.5;

const greyOf = (t: number) => rgb(t, t, t);

export interface Palette {
  midnight: RGB;
  slateblue: RGB;
  sand: RGB;
  grey: RGB;
  light: RGB;
}

/** A "#rrggbb" colour as PDF fractions, or none for anything else. */
export function parseHexColour(value: string): RGB | null {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(value.trim());
  if (!match) return null;
  const [r, g, b] = match.slice(1).map((pair) => parseInt(pair, 16) / 255);
  return rgb(r, g, b);
}

/** The palette from the style sheet's variables, each falling back to a grey. */
export function reportPalette(read: (name: string) => string = readRootVariable): Palette {
  const colour = (name: string, fallback: number) => parseHexColour(read(name)) ?? greyOf(fallback);
  return {
    midnight: colour("--color-midnight", 0.1),
    slateblue: colour("--color-slateblue", 0.35),
    sand: colour("--color-sand", 0.9),
    grey: greyOf(0.4),
    light: greyOf(0.85),
  };
}

function readRootVariable(name: string): string {
  if (typeof document === "undefined") return "";
  return getComputedStyle(document.documentElement).getPropertyValue(name);
}

interface RowStyle {
  bold: boolean;
  size: number;
  colour: RGB;
  before: number;
  advance: number;
  band?: { colour: RGB; opacity: number };
  capitals?: boolean;
  indented: boolean;
  rule?: { thickness: number; colour: RGB };
}

function rowStyle(row: ReportRow, palette: Palette): RowStyle {
  switch (row.kind) {
    case "total":
      return {
        bold: true,
        size: 10,
        colour: palette.midnight,
        before: 4,
        advance: 16,
        band: { colour: palette.sand, opacity: 1 },
        indented: false,
      };
    case "line":
      return {
        bold: false,
        size: 9.5,
        colour: greyOf(0.1),
        before: 0,
        advance: 14,
        indented: false,
        rule: { thickness: 0.25, colour: palette.light },
      };
    case "account":
      return {
        bold: false,
        size: 8.5,
        colour: palette.grey,
        before: 0,
        advance: 12,
        indented: true,
        rule: { thickness: 0.25, colour: palette.light },
      };
    case "group":
      if (row.depth === 0) {
        return {
          bold: true,
          size: 9.5,
          colour: palette.midnight,
          before: row.first ? 0 : 10,
          advance: 15,
          capitals: true,
          indented: true,
          rule: { thickness: 1.25, colour: palette.midnight },
        };
      }
      if (row.depth === 1) {
        return {
          bold: true,
          size: 9.5,
          colour: palette.midnight,
          before: 2,
          advance: 15,
          band: { colour: palette.sand, opacity: 0.5 },
          indented: true,
        };
      }
      return { bold: false, size: 9.5, colour: palette.slateblue, before: 0, advance: 14, indented: true };
  }
}

/**
 * The width of the text as it prints. The text is drawn glyph after glyph without kerning, so a
 * right-aligned text measured with kerning would end past its edge.
 */
const widthOf = (text: string, font: PDFFont, size: number) => advanceWidth(text, font) * size;

/** The label cut at its end, with "...", until it fits the room. */
export function fitLabel(label: string, font: PDFFont, size: number, room: number): string {
  if (widthOf(label, font, size) <= room) return label;
  let kept = label;
  while (kept.length > 1 && widthOf(`${kept}...`, font, size) > room) kept = kept.slice(0, -1);
  return `${kept}...`;
}

/** The text in lines that keep within the room, word by word; a word too wide alone is cut. */
export function wrapLabel(text: string, font: PDFFont, size: number, room: number): string[] {
  return fillLines(text, font, size, room).map((line) => fitLabel(line, font, size, room));
}

class ReportWriter {
  private page: PDFPage;
  private y = top;
  private readonly columnRight: number[];
  private readonly columnTitles: string[][];

  constructor(
    private readonly doc: PDFDocument,
    private readonly report: ReportDocument,
    private readonly regular: PDFFont,
    private readonly bold: PDFFont,
    private readonly palette: Palette,
  ) {
    this.page = doc.addPage([pageWidth, pageHeight]);
    const count = report.columns.length;
    this.columnRight = report.columns.map((_, i) => right - (count - 1 - i) * columnWidth);
    // A period's two days are wider than a column: its title takes two lines instead.
    this.columnTitles = report.columns.map((title) => wrapLabel(this.clean(title), bold, 9, columnWidth - gap));
  }

  private clean(text: string): string {
    return cleanForFont(text, this.regular);
  }

  private text(
    text: string,
    x: number,
    y: number,
    font: PDFFont,
    size: number,
    colour: RGB,
    align: "left" | "right" = "left",
  ) {
    const cleaned = this.clean(text);
    const left = align === "right" ? x - widthOf(cleaned, font, size) : x;
    this.page.drawText(cleaned, { x: left, y, size, font, color: colour });
  }

  private rule(y: number, thickness: number, colour: RGB) {
    this.page.drawLine({ start: { x: margin, y }, end: { x: right, y }, thickness, color: colour });
  }

  async header(): Promise<void> {
    const { report, palette } = this;
    let logoBottom = pageHeight;
    const logo = report.logo;
    // A logo without a size cannot be scaled: it is left out.
    if (logo && logo.width > 0 && logo.height > 0) {
      const scale = Math.min(70 / logo.height, 220 / logo.width);
      const width = logo.width * scale;
      const height = logo.height * scale;
      const logoTop = top + 9;
      logoBottom = logoTop - height;
      const image = await this.doc.embedPng(logo.png);
      this.page.drawImage(image, { x: right - width, y: logoBottom, width, height });
    }
    this.text(report.company, margin, this.y, this.regular, 9, palette.grey);
    this.y -= 22;
    this.text(report.title, margin, this.y, this.bold, 18, palette.midnight);
    this.y -= 16;
    for (const line of report.subtitle) {
      this.text(line, margin, this.y, this.regular, 9.5, palette.grey);
      this.y -= 13;
    }
    this.y -= 10;
    this.y = Math.min(this.y, logoBottom - 22);
  }

  private tableHeading(table: ReportTable): void {
    const { palette } = this;
    const titlesLeft =
      this.columnRight[0] - Math.max(...this.columnTitles[0].map((line) => widthOf(line, this.bold, 9)));
    const heading = fitLabel(this.clean(table.heading), this.bold, 12, titlesLeft - gap - margin);
    this.text(heading, margin, this.y, this.bold, 12, palette.midnight);
    this.columnTitles.forEach((lines, i) => {
      lines.forEach((line, n) => {
        this.text(
          line,
          this.columnRight[i],
          this.y - titlePitch * n,
          this.bold,
          9,
          i === 0 ? palette.midnight : palette.grey,
          "right",
        );
      });
    });
    this.y -= titlePitch * (Math.max(...this.columnTitles.map((lines) => lines.length)) - 1) + 6;
    this.rule(this.y, 0.75, palette.grey);
    this.y -= 13;
  }

  private newPage(): void {
    this.page = this.doc.addPage([pageWidth, pageHeight]);
    this.y = top;
  }

  private continuation(table: ReportTable): void {
    this.newPage();
    this.text(`${this.report.title} · ${this.report.company}`, margin, this.y, this.regular, 8.5, this.palette.grey);
    this.y -= 24;
    this.tableHeading(table);
  }

  tables(): void {
    this.report.tables.forEach((table, index) => {
      if (index > 0) this.y -= 18;
      if (this.y < margin + 80) this.continuation(table);
      else this.tableHeading(table);
      for (const row of table.rows) this.row(table, row);
    });
  }

  /**
   * A row's label keeps clear of the row's own figures and wraps onto further lines where it is
   * still too long, so that a long name is printed whole.
   */
  private row(table: ReportTable, row: ReportRow): void {
    const style = rowStyle(row, this.palette);
    const font = style.bold ? this.bold : this.regular;
    const values = row.values
      .map((value, i) =>
        value === null || value === undefined || i >= this.columnRight.length
          ? undefined
          : { text: this.clean(this.report.format(value)), i },
      )
      .filter((value): value is { text: string; i: number } => value !== undefined);
    const start = margin + 3 + (style.indented ? indent * row.depth : 0);
    const number = row.number ? this.clean(row.number) : "";
    const labelX = number ? start + widthOf(number, font, style.size) + 6 : start;
    const labelEnd = Math.min(
      right,
      ...values.map((value) => this.columnRight[value.i] - widthOf(value.text, font, style.size) - gap),
    );
    const label = this.clean(style.capitals ? row.label.toUpperCase() : row.label);
    const lines = wrapLabel(label, font, style.size, labelEnd - labelX);
    const lineHeight = style.size * 1.2;
    const extra = lineHeight * (lines.length - 1);

    if (this.y - style.before - extra < margin + 30) this.continuation(table);
    this.y -= style.before;
    const y = this.y;
    if (style.band) {
      this.page.drawRectangle({
        x: margin,
        y: y - 4 - extra,
        width: right - margin,
        height: style.size + 7 + extra,
        color: style.band.colour,
        opacity: style.band.opacity,
      });
    }
    if (row.kind === "total") this.rule(y + style.size + 3, 1.5, this.palette.midnight);
    if (number) this.text(number, start, y, font, style.size, row.kind === "account" ? greyOf(0.6) : style.colour);
    lines.forEach((line, n) => this.text(line, labelX, y - lineHeight * n, font, style.size, style.colour));
    for (const value of values) {
      const colour = value.i === 0 ? style.colour : this.palette.grey;
      this.text(value.text, this.columnRight[value.i], y, font, style.size, colour, "right");
    }
    if (style.rule) this.rule(y - 4 - extra, style.rule.thickness, style.rule.colour);
    this.y -= style.advance + extra;
  }

  notes(): void {
    if (this.report.notes.length === 0) return;
    this.y -= 10;
    for (const note of this.report.notes) {
      for (const line of fillLines(this.clean(note), this.regular, 8.5, right - margin)) {
        if (this.y < margin + 20) this.newPage();
        this.text(line, margin, this.y, this.regular, 8.5, this.palette.grey);
        this.y -= 11;
      }
      this.y -= 4;
    }
  }

  footers(): void {
    const pages = this.doc.getPages();
    pages.forEach((page, i) => {
      this.page = page;
      this.text(this.report.printed, margin, 30, this.regular, 8, this.palette.grey);
      this.text(this.report.page(i + 1, pages.length), right, 30, this.regular, 8, this.palette.grey, "right");
    });
  }
}

/** Words filled into lines no wider than the width; a word wider on its own keeps its own line. */
function fillLines(text: string, font: PDFFont, size: number, width: number): string[] {
  const lines: string[] = [];
  let line = "";
  for (const word of text.split(" ").filter((w) => w)) {
    const candidate = line ? `${line} ${word}` : word;
    if (line && widthOf(candidate, font, size) > width) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line) lines.push(line);
  return lines;
}

export async function renderReportPdf(report: ReportDocument, palette: Palette = reportPalette()): Promise<Uint8Array> {
  const { doc, regular, bold } = await newPdfDocument();
  doc.setTitle(`${report.title} · ${report.company}`);
  doc.setCreator("Vantorix");
  const writer = new ReportWriter(doc, report, regular, bold, palette);
  await writer.header();
  writer.tables();
  writer.notes();
  writer.footers();
  return doc.save();
}
