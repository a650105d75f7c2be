// CSV for a spreadsheet: semicolons between fields, CR LF after every row, UTF-8 with a byte-order
// mark so that spreadsheets take the encoding; amounts as plain decimals with a point.
import { toPlainDecimal } from "../core/amounts";

export type CsvValue = string | number | boolean | null | undefined;

/** Characters that make a spreadsheet read a field as a formula. */
const FORMULA_START = /^[=+@\t\r]/;
const NEEDS_QUOTES = /[;"\r\n]/;

function fieldText(value: CsvValue): string {
  if (value === undefined || value === null || value === false) return "";
  if (value === true) return "yes";
  if (typeof value === "number") return String(value);
  const text = FORMULA_START.test(value) ? `'${value}` : value;
  return NEEDS_QUOTES.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

const row = (fields: readonly CsvValue[]) => `${fields.map(fieldText).join(";")}\r\n`;

export function csvText(header: readonly string[], rows: readonly (readonly CsvValue[])[]): string {
  return `\uFEFF${row(header)}${rows.map(row).join("")}`;
}

/** Minor units as a decimal with a point and no grouping (-1234, 2 → "-12.34"); absent stays empty. */
export function csvAmount(value: number | undefined, decimals: number): string {
  if (value === undefined) return "";
  return `${value < 0 ? "-" : ""}${toPlainDecimal(value, decimals)}`;
}
