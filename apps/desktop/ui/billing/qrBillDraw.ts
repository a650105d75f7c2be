// The QR-bill section across the foot of a page: the receipt on the left, the payment part with
// the code on the right, in millimetres as the Swiss Payment Standards lay it out.
import { formatIban } from "../core/format";
import type { Translate } from "../i18n";
import { black, descentMm, white, type DrawOps, type Rect } from "../pdf/pdfCanvas";
import { shortenLongest, type WrappedEntry } from "../pdf/pdfFit";
import {
  buildQrBillPayload,
  formatPaymentReference,
  formatQrAmount,
  makeQrMatrix,
  qrPartyLines,
  type QrBillData,
  type QrMatrix,
} from "./qrBill";

export interface QrDrawContext {
  draw: DrawOps;
  t: Translate;
  home: string;
}

export const qrSectionTop = 192;

/** The blocks' sizes (points) and the extra space after each block (mm). */
interface BlockStyle {
  headingSize: number;
  textSize: number;
  gap: number;
}

interface Column {
  x: number;
  width: number;
  top: number;
  /** The blocks end above this line: the amount section below keeps its place. */
  bottom: number;
  /** The Part's sizes first, then smaller ones down to the style guide's least: 6 pt headings, 8 pt values. */
  styles: readonly BlockStyle[];
  blankBox: { width: number; height: number };
  withMessage: boolean;
}

const tighter = (headingSize: number, textSize: number): BlockStyle[] =>
  [2.4, 1.2, 0].map((gap) => ({ headingSize, textSize, gap }));

// The receipt's amount headings stand at 260 mm, 6 pt high.
const receipt: Column = {
  x: 5,
  width: 52,
  top: 206,
  bottom: 257.5,
  styles: tighter(6, 8),
  blankBox: { width: 52, height: 20 },
  withMessage: false,
};
// The payment part's information area ends 15 mm above the foot of the page.
const paymentPart: Column = {
  x: 118,
  width: 87,
  top: 200,
  bottom: 282,
  styles: [{ headingSize: 8, textSize: 10, gap: 2.4 }, { headingSize: 7, textSize: 9, gap: 2.4 }, ...tighter(6, 8)],
  blankBox: { width: 65, height: 25 },
  withMessage: true,
};

const dash = [3, 2];

export function drawQrBillSection(data: QrBillData, ctx: QrDrawContext): void {
  // The code is made first: a payload that does not fit fails before anything is drawn.
  const matrix = makeQrMatrix(buildQrBillPayload(data));
  const { t, draw } = ctx;
  const { bold, regular } = draw;

  draw.line(0, qrSectionTop, 210, qrSectionTop, 0.5, black, dash);
  draw.line(62, qrSectionTop, 62, 297, 0.5, black, dash);
  draw.text(t("billing.qr.separate"), 105, 190.5, 7, regular, { align: "center" });

  draw.text(t("billing.qr.receipt"), 5, 201, 11, bold);
  drawBlocks(draw, layoutBlocks(ctx, data, receipt));
  draw.text(t("billing.qr.currency"), 5, 260, 6, bold);
  draw.text(t("billing.qr.amount"), 18, 260, 6, bold);
  draw.text(data.currency, 5, 264, 8, regular);
  draw.text(formatQrAmount(data.amount), 18, 264, 8, regular);
  draw.text(t("billing.qr.acceptance"), 57, 274, 6, bold, { align: "right" });

  draw.text(t("billing.qr.paymentPart"), 67, 201, 11, bold);
  drawCode(draw, matrix);
  draw.text(t("billing.qr.currency"), 67, 260, 8, bold);
  draw.text(t("billing.qr.amount"), 80, 260, 8, bold);
  draw.text(data.currency, 67, 265, 10, regular);
  draw.text(formatQrAmount(data.amount), 80, 265, 10, regular);
  drawBlocks(draw, layoutBlocks(ctx, data, paymentPart));
}

interface Block {
  heading: string;
  entries: string[];
}

/** A column's blocks as they will be drawn: the style chosen and each entry's lines. */
interface BlockLayout {
  column: Column;
  style: BlockStyle;
  blocks: { heading: string; entries: WrappedEntry[] }[];
  /** The heading over the blank box that a debtor without address is written into by hand. */
  blankHeading?: string;
}

function blocksOf(ctx: QrDrawContext, data: QrBillData, column: Column): Block[] {
  const { t, home } = ctx;
  const blocks: Block[] = [
    { heading: t("billing.qr.account"), entries: [formatIban(data.iban), ...qrPartyLines(data.creditor, home)] },
  ];
  const reference = formatPaymentReference(data.referenceType, data.reference);
  if (reference) blocks.push({ heading: t("billing.qr.reference"), entries: [reference] });
  if (column.withMessage && data.message) blocks.push({ heading: t("billing.qr.additional"), entries: [data.message] });
  if (data.debtor) blocks.push({ heading: t("billing.qr.payableBy"), entries: qrPartyLines(data.debtor, home) });
  return blocks;
}

/**
 * The first style at which the blocks keep above the column's bottom; when even the smallest
 * does not, the entries that wrap onto the most lines are shortened until they do.
 */
function layoutBlocks(ctx: QrDrawContext, data: QrBillData, column: Column): BlockLayout {
  const { draw, t } = ctx;
  const blankHeading = data.debtor ? undefined : t("billing.qr.payableByBlank");
  const wrapAt = (style: BlockStyle): BlockLayout => ({
    column,
    style,
    blankHeading,
    blocks: blocksOf(ctx, data, column).map((block) => ({
      heading: block.heading,
      entries: block.entries.map((entry) => ({
        lines: draw.wrap(entry, column.width, style.textSize, draw.regular, true),
        font: draw.regular,
      })),
    })),
  });
  for (const style of column.styles) {
    const layout = wrapAt(style);
    if (layoutBottom(layout) <= column.bottom) return layout;
  }
  const layout = wrapAt(column.styles[column.styles.length - 1]);
  const entries = layout.blocks.flatMap((block) => block.entries);
  while (layoutBottom(layout) > column.bottom && shortenLongest(draw, entries, column.width, layout.style.textSize));
  return layout;
}

/**
 * Walks the blocks as they are drawn, handing each text to put; returns the lowest point they
 * reach and where the blank box starts, if there is one.
 */
function walkBlocks(
  layout: BlockLayout,
  put?: (text: string, y: number, size: number, bold: boolean) => void,
): { bottom: number; blankTop?: number } {
  const { column, style } = layout;
  let cursor = column.top;
  let bottom = cursor;
  for (const block of layout.blocks) {
    put?.(block.heading, cursor, style.headingSize, true);
    cursor += 0.42 * style.headingSize;
    for (const entry of block.entries) {
      for (const line of entry.lines) {
        cursor += 0.39 * style.textSize;
        put?.(line, cursor, style.textSize, false);
        bottom = cursor + descentMm(style.textSize);
      }
    }
    cursor += 0.39 * style.textSize + style.gap;
  }
  if (layout.blankHeading === undefined) return { bottom };
  put?.(layout.blankHeading, cursor, style.headingSize, true);
  // The box hangs 1.5 mm below its heading.
  const blankTop = cursor + 1.5;
  return { bottom: blankTop + column.blankBox.height + markThickness / 2, blankTop };
}

const layoutBottom = (layout: BlockLayout) => walkBlocks(layout).bottom;

function drawBlocks(draw: DrawOps, layout: BlockLayout): void {
  const { column } = layout;
  const { blankTop } = walkBlocks(layout, (text, y, size, bold) =>
    draw.text(text, column.x, y, size, bold ? draw.bold : draw.regular),
  );
  if (blankTop !== undefined) drawCornerMarks(draw, column.x, blankTop, column.blankBox.width, column.blankBox.height);
}

const codeLeft = 67;
const codeTop = 209;
const codeSide = 46;

function drawCode(draw: DrawOps, matrix: QrMatrix): void {
  const module = codeSide / matrix.size;
  draw.fillGrid({ x: codeLeft, y: codeTop, cell: module }, darkAreas(matrix, 0.01 / module), black);
  const centreX = codeLeft + codeSide / 2;
  const centreY = codeTop + codeSide / 2;
  const centred = (width: number, height: number, colour: typeof black) =>
    draw.rect(centreX - width / 2, centreY - height / 2, width, height, colour);
  centred(7, 7, white);
  centred(6, 6, black);
  centred(4, 1.2, white);
  centred(1.2, 4, white);
}

const markPoints = 0.75;
const markThickness = (markPoints * 25.4) / 72;

/**
 * The dark modules as rectangles in module units, each a hair (in modules) larger than the
 * modules it covers, so that neighbours overlap and no seam shows: a run of dark modules in a
 * row is one rectangle, and the same run in the rows below makes it taller.
 */
export function darkAreas(matrix: QrMatrix, hair: number): Rect[] {
  const areas: Rect[] = [];
  let above = new Map<string, Rect>();
  for (let row = 0; row < matrix.size; row++) {
    const here = new Map<string, Rect>();
    for (let column = 0; column < matrix.size; column++) {
      if (!matrix.dark(row, column)) continue;
      const start = column;
      while (column + 1 < matrix.size && matrix.dark(row, column + 1)) column++;
      const key = `${start}:${column}`;
      let area = above.get(key);
      if (area) {
        area.height += 1;
      } else {
        area = { x: start, y: row, width: column - start + 1 + hair, height: 1 + hair };
        areas.push(area);
      }
      here.set(key, area);
    }
    above = here;
  }
  return areas;
}

export function drawCornerMarks(draw: DrawOps, x: number, y: number, width: number, height: number): void {
  const stroke = 3;
  const mark = (x1: number, y1: number, x2: number, y2: number) => draw.line(x1, y1, x2, y2, markPoints);
  const right = x + width;
  const bottom = y + height;
  mark(x, y, x + stroke, y);
  mark(x, y, x, y + stroke);
  mark(right, y, right - stroke, y);
  mark(right, y, right, y + stroke);
  mark(x, bottom, x + stroke, bottom);
  mark(x, bottom, x, bottom - stroke);
  mark(right, bottom, right - stroke, bottom);
  mark(right, bottom, right, bottom - stroke);
}
