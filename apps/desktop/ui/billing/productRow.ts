// A product as its row in the products table edits it: typed text in, the request body out.
import { collator, parsePercent } from "../core/format";
import type { Product } from "../records/types";
import { formatRate, formatSignedAmount } from "./calc";
import { parseSignedAmount, type DraftSettings } from "./invoiceForm";

export interface ProductRow {
  name: string;
  unitPrice: string;
  vatRate: string;
  account: string;
}

export interface ProductBody {
  name: string;
  unitPrice: number;
  vatRate: number;
  account?: string;
}

export type ProductCheck = { body: ProductBody } | { error: string };

export const newProductRow = (defaultVat: string): ProductRow => ({
  name: "",
  unitPrice: "",
  vatRate: defaultVat,
  account: "",
});

export function productToRow(product: Product, scale: number): ProductRow {
  return {
    name: product.name,
    unitPrice: formatSignedAmount(product.unitPrice, scale),
    vatRate: formatRate(product.vatRate ?? 0),
    account: product.account ?? "",
  };
}

/** The body of a row; a company that is not registered sells without VAT, whatever the text says. */
export function validateProductRow(row: ProductRow, { scale, vatRegistered }: DraftSettings): ProductCheck {
  const name = row.name.trim();
  const unitPrice = parseSignedAmount(row.unitPrice, scale);
  if (!name || unitPrice === undefined) return { error: "billing.productInvalid" };
  const percent = vatRegistered ? parsePercent(row.vatRate) : ({ kind: "blank" } as const);
  if (percent.kind === "invalid") return { error: "billing.vatInvalid" };
  const account = row.account.trim().split(/\s+/)[0];
  return {
    body: { name, unitPrice, vatRate: percent.kind === "value" ? percent.value : 0, ...(account ? { account } : {}) },
  };
}

/** Whether what the check refused is still wrong in the row as it is now: a refusal goes once its fields are valid. */
export function productRefusalStands(row: ProductRow, refusal: string, settings: DraftSettings): boolean {
  const check = validateProductRow(row, settings);
  return "error" in check && check.error === refusal;
}

/** A change sends an emptied account as null, so that the service clears it. */
export function productChange(
  body: ProductBody,
  revision: number,
): Omit<ProductBody, "account"> & { account: string | null; revision: number } {
  return { ...body, account: body.account ?? null, revision };
}

/** The rows shown: by name in the locale's order, the archived ones only when asked. */
export function shownProducts(products: readonly Product[], showDeleted: boolean, locale: string): Product[] {
  const byName = collator(locale);
  return products.filter((product) => showDeleted || !product.deletedAt).sort((a, b) => byName.compare(a.name, b.name));
}
