// The QR-bill section across the foot of a page: the receipt on the left, the payment part with
// the code on the right, in millimetres as the Swiss Payment Standards lay it out.
import type { Translate } from "../i18n";
import { black, white, type DrawOps, type Rect } from "./pdfCanvas";
import {
  buildQrBillPayload,
  formatIban,
  formatPaymentReference,
  formatQrAmount,
  makeQrMatrix,
  qrPartyLines,
  type QrBillData,
} from "./qrBill";

export interface QrDrawContext {
  draw: DrawOps;
  t: Translate;
  home: string;
}

export const qrSectionTop = 192;

interface Column {
  x: number;
  width: number;
  headingSize: number;
  textSize: number;
  blankBox: { width: number; height: number };
}

const receipt: Column = { x: 5, width: 52, headingSize: 6, textSize: 8, blankBox: { width: 52, height: 20 } };
const paymentPart: Column = { x: 118, width: 87, headingSize: 8, textSize: 10, blankBox: { width: 65, height: 25 } };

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
  drawBlocks(ctx, data, receipt, 206, false);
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
  drawBlocks(ctx, data, paymentPart, 200, true);
}

function drawBlocks(ctx: QrDrawContext, data: QrBillData, column: Column, top: number, withMessage: boolean): void {
  const { t, home, draw } = ctx;
  let cursor = top;
  const block = (heading: string, entries: string[]) => {
    draw.text(heading, column.x, cursor, column.headingSize, draw.bold);
    cursor += 0.42 * column.headingSize;
    for (const entry of entries) {
      for (const line of draw.wrap(entry, column.width, column.textSize)) {
        cursor += 0.39 * column.textSize;
        draw.text(line, column.x, cursor, column.textSize, draw.regular);
      }
    }
    cursor += 0.39 * column.textSize + 2.4;
  };

  block(t("billing.qr.account"), [formatIban(data.iban), ...qrPartyLines(data.creditor, home)]);
  const reference = formatPaymentReference(data.referenceType, data.reference);
  if (reference) block(t("billing.qr.reference"), [reference]);
  if (withMessage && data.message) block(t("billing.qr.additional"), [data.message]);
  if (data.debtor) {
    block(t("billing.qr.payableBy"), qrPartyLines(data.debtor, home));
  } else {
    draw.text(t("billing.qr.payableByBlank"), column.x, cursor, column.headingSize, draw.bold);
    drawCornerMarks(draw, column.x, cursor + 1.5, column.blankBox.width, column.blankBox.height);
  }
}

const codeLeft = 67;
const codeTop = 209;
const codeSide = 46;

function drawCode(draw: DrawOps, matrix: ReturnType<typeof makeQrMatrix>): void {
  const module = codeSide / matrix.size;
  // Each dark module is a square a hair larger than the module, so that neighbours overlap and
  // no seam shows; a run of dark modules in a row is the union of its squares, one rectangle.
  const rects: Rect[] = [];
  for (let row = 0; row < matrix.size; row++) {
    for (let column = 0; column < matrix.size; column++) {
      if (!matrix.dark(row, column)) continue;
      const start = column;
      while (column + 1 < matrix.size && matrix.dark(row, column + 1)) column++;
      const x = codeLeft + start * module;
      rects.push({ x, y: codeTop + row * module, width: (column - start + 1) * module + 0.01, height: module + 0.01 });
    }
  }
  draw.fillRects(rects, black);
  const centreX = codeLeft + codeSide / 2;
  const centreY = codeTop + codeSide / 2;
  const centred = (width: number, height: number, colour: typeof black) =>
    draw.rect(centreX - width / 2, centreY - height / 2, width, height, colour);
  centred(7, 7, white);
  centred(6, 6, black);
  centred(4, 1.2, white);
  centred(1.2, 4, white);
}

export function drawCornerMarks(draw: DrawOps, x: number, y: number, width: number, height: number): void {
  const stroke = 3;
  const mark = (x1: number, y1: number, x2: number, y2: number) => draw.line(x1, y1, x2, y2, 0.75);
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
