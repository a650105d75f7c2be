// The dates of an imported file: the forms the programs write, their placeholders for no date,
// and the day-month order of a column.

const isLeapYear = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const daysInMonth = (year: number, month: number) => (month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1]);

export type ImportDate = { kind: "empty" } | { kind: "date"; date: string } | { kind: "invalid" };

/** Day first, as everywhere in Switzerland; month first only where a column leaves no doubt. */
export type DateOrder = "dayFirst" | "monthFirst";

/** Outlook's "0.0.00" and "0/0/00", a spreadsheet's "00.00.0000", and a day without its year ("--05-17"), which a contact cannot keep. */
const NO_DATE = /^(?:0+[./]0+[./]0+|0{4}-0{1,2}-0{1,2}|--\d{1,2}-?\d{1,2})$/;

const ISO = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const NUMERIC = /^(\d{1,2})([./])(\d{1,2})\2(\d{4})$/;

/** True for the placeholders that the programs write where a contact has no date. */
export const isNoDate = (text: string) => NO_DATE.test(text);

/**
 * "1970-3-5", "5.3.1970" and "5/3/1970" give "1970-03-05" (with "/" and the month first,
 * "3/5/1970"); a placeholder of no date is empty; a day the calendar lacks is invalid.
 */
export function parseImportDate(text: string, order: DateOrder = "dayFirst"): ImportDate {
  if (text === "" || isNoDate(text)) return { kind: "empty" };
  let parts: [string, string, string] | undefined;
  const iso = ISO.exec(text);
  const numeric = NUMERIC.exec(text);
  if (iso) parts = [iso[1], iso[2], iso[3]];
  else if (numeric) {
    const [, first, separator, second, year] = numeric;
    parts = order === "monthFirst" && separator === "/" ? [year, first, second] : [year, second, first];
  }
  if (!parts) return { kind: "invalid" };
  const [year, month, day] = parts.map(Number);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return { kind: "invalid" };
  return { kind: "date", date: `${parts[0]}-${parts[1].padStart(2, "0")}-${parts[2].padStart(2, "0")}` };
}

/**
 * Month first when the column's slashed dates say so beyond doubt (Outlook.com writes "5/17/1980"):
 * a second number above 12 somewhere and no first number above 12; else day first.
 */
export function dateOrderOf(values: Iterable<string>): DateOrder {
  let secondAbove12 = false;
  for (const value of values) {
    const numeric = NUMERIC.exec(value);
    if (!numeric) continue;
    if (numeric[2] !== "/" || Number(numeric[1]) > 12) return "dayFirst";
    if (Number(numeric[3]) > 12) secondAbove12 = true;
  }
  return secondAbove12 ? "monthFirst" : "dayFirst";
}
