// The rules of the lines table that the invoice and recurring editors share.
import { parsePercent } from "../core/format";
import { chargesSwissVat } from "../records/helpers";
import type { Product } from "../records/types";
import { discountedNet, formatRate, lineNet, offeredVatRates } from "./calc";
import { parseDiscount, parseQuantity, parseSignedAmount, productToLine, type InvoiceLineForm } from "./invoiceForm";

/**
 * The offered rate that a Swiss (or Liechtenstein) line's VAT text reads as (blank counts as 0), as
 * the choice to show; none for another rate, such as 7.7, which stays a free text, and for a company abroad.
 */
export function vatChoice(vatText: string, country: string): string | undefined {
  if (!chargesSwissVat(country)) return undefined;
  const percent = parsePercent(vatText);
  const rate = percent.kind === "blank" ? 0 : percent.kind === "value" ? percent.value : undefined;
  return rate !== undefined && (offeredVatRates as readonly number[]).includes(rate) ? formatRate(rate) : undefined;
}

function readLine(
  line: InvoiceLineForm,
  scale: number,
): { quantity: number; unitPrice: number; net: number } | undefined {
  const quantity = parseQuantity(line.quantity);
  const unitPrice = parseSignedAmount(line.unitPrice, scale);
  if (quantity === undefined || unitPrice === undefined) return undefined;
  try {
    return { quantity, unitPrice, net: lineNet(quantity, unitPrice) };
  } catch {
    return undefined; // beyond what a number holds: nothing to show, the check refuses it
  }
}

/** The amount a line comes to as typed, as the totals count it; none while quantity or price can't be read. */
export function shownLineNet(line: InvoiceLineForm, scale: number): number | undefined {
  const read = readLine(line, scale);
  if (!read) return undefined;
  const discount = parseDiscount(line, read.net, scale);
  return discountedNet(read.quantity, read.unitPrice, discount === "invalid" ? null : discount);
}

/** The discount can't be read, or doesn't fit the line's amount once that is known. */
export function discountInvalid(line: InvoiceLineForm, scale: number): boolean {
  return parseDiscount(line, readLine(line, scale)?.net, scale) === "invalid";
}

/** The products a line can be made from: the live ones, by name. */
export function productChoices(products: readonly Product[]): Product[] {
  return products.filter((product) => !product.deletedAt).sort((a, b) => a.name.localeCompare(b.name));
}

/** The product as a new last line; a last line left blank makes room for it. */
export function withProductLine(
  lines: InvoiceLineForm[],
  product: Product,
  scale: number,
  discount: string,
): InvoiceLineForm[] {
  const last = lines.at(-1);
  const blank = last !== undefined && !last.description.trim() && !last.unitPrice.trim();
  return [...(blank ? lines.slice(0, -1) : lines), productToLine(product, scale, discount)];
}
