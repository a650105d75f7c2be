// The check of a manual journal entry before it is sent: the postings it makes, its totals per
// unit and its problems, in the order in which the form reports them.
import type { Account, DateString, Entry, FiscalYear } from "../records/types";
import { firstWord, parseRate, parseScaledAmount } from "../core/amounts";
import { vatRateOn } from "./vat";
import { ratedVatCodes, type VatCode } from "../records/vocabulary";

export interface EntryLineForm {
  /** An account number, or the number, a blank and the name. */
  account: string;
  debit: string;
  credit: string;
  /** A currency or unit code; empty for the accounting currency. */
  unit: string;
  /** The exchange rate of a line in another unit, in the accounting currency. */
  rate?: string;
  /** The rate last proposed from the price list. */
  suggested?: string;
  /** Empty or absent: the account's own code counts. */
  vat?: string;
}

export interface EntryForm {
  date: DateString;
  description: string;
  lines: EntryLineForm[];
}

export const emptyEntryLine: Readonly<EntryLineForm> = { account: "", debit: "", credit: "", unit: "" };

export interface EntryCheckContext {
  /** The chart, archived accounts included. */
  accounts: readonly Account[];
  /** The accounting currency. */
  currency: string;
  /** Numbers of the archived accounts. */
  archived: ReadonlySet<string>;
  scaleOf: (unit: string) => number;
  years: readonly FiscalYear[];
}

export interface CheckedPosting {
  account: string;
  unit: string;
  debit: number;
  credit: number;
  rate?: string;
  vat?: { code: string; rate?: number };
}

export interface UnitTotal {
  unit: string;
  debit: number;
  credit: number;
}

export type EntryProblem =
  | "descriptionMissing"
  | "accountMissing"
  | "accountUnknown"
  | "accountIsGroup"
  | "accountArchived"
  | "unitNotAllowed"
  | "vatRateUnknown"
  | "amountInvalid"
  | "amountNegative"
  | "bothSides"
  | "amountMissing"
  | "rateMissing"
  | "rateInvalid"
  | "linesMissing"
  | "notBalanced"
  | "noFiscalYear"
  | "yearClosed";

export interface EntryProblemFound {
  code: EntryProblem;
  /** 0-based form line, on problems of one line. */
  line?: number;
  account?: string;
  unit?: string;
  /** Debit less credit, in the unit's minor units. */
  difference?: number;
}

export interface EntryCheck {
  postings: CheckedPosting[];
  totals: UnitTotal[];
  problems: EntryProblemFound[];
}

const blank = (text: string | undefined) => (text ?? "").trim() === "";

function accountProblem(
  number: string,
  unit: string,
  line: number,
  context: EntryCheckContext,
): EntryProblemFound | undefined {
  if (number === "") return { code: "accountMissing", line };
  const account = context.accounts.find((candidate) => candidate.number === number);
  if (!account) return { code: "accountUnknown", line, account: number };
  if (account.group) return { code: "accountIsGroup", line, account: number };
  if (context.archived.has(number)) return { code: "accountArchived", line, account: number };
  if (account.units?.length && !account.units.includes(unit))
    return { code: "unitNotAllowed", line, account: number, unit };
  return undefined;
}

/** The posting's VAT, or undefined with a problem when a rated code has no rate on the date. */
function lineVat(code: string, date: DateString, line: number, problems: EntryProblemFound[]): CheckedPosting["vat"] {
  if (!ratedVatCodes.includes(code as VatCode)) return { code };
  const rate = vatRateOn(code, date);
  if (rate === undefined) {
    problems.push({ code: "vatRateUnknown", line });
    return undefined;
  }
  return { code, rate };
}

function readAmount(text: string, scale: number): number | undefined {
  return blank(text) ? 0 : parseScaledAmount(text, scale);
}

// A sign in front of an amount that reads otherwise: the entry has a column for each side.
const isNegative = (text: string, scale: number) =>
  /^[-\u2212]/u.test(text.trim()) && parseScaledAmount(text.trim().slice(1), scale) !== undefined;

function amountProblem(
  line: EntryLineForm,
  scale: number,
  debit: number | undefined,
  credit: number | undefined,
): EntryProblem | undefined {
  if (isNegative(line.debit, scale) || isNegative(line.credit, scale)) return "amountNegative";
  if (debit === undefined || credit === undefined) return "amountInvalid";
  if (debit > 0 && credit > 0) return "bothSides";
  if (debit === 0 && credit === 0) return "amountMissing";
  return undefined;
}

function checkLine(
  form: EntryForm,
  index: number,
  context: EntryCheckContext,
  problems: EntryProblemFound[],
): CheckedPosting | undefined {
  const line = form.lines[index];
  if (blank(line.account) && blank(line.debit) && blank(line.credit)) return undefined;
  const account = firstWord(line.account);
  const unit = line.unit || context.currency;

  const unusable = accountProblem(account, unit, index, context);
  if (unusable) problems.push(unusable);
  const vat = blank(line.vat) ? undefined : lineVat(line.vat!.trim(), form.date, index, problems);

  const scale = context.scaleOf(unit);
  const debit = readAmount(line.debit, scale);
  const credit = readAmount(line.credit, scale);
  const amounts = amountProblem(line, scale, debit, credit);
  if (amounts) {
    problems.push({ code: amounts, line: index });
    return undefined;
  }

  const posting: CheckedPosting = { account, unit, debit: debit!, credit: credit! };
  if (vat) posting.vat = vat;
  if (unit !== context.currency) {
    const typed = (line.rate ?? "").trim();
    const rate = typed === "" ? undefined : parseRate(typed);
    if (typed === "") problems.push({ code: "rateMissing", line: index, unit });
    else if (rate === undefined) problems.push({ code: "rateInvalid", line: index });
    else posting.rate = rate;
  }
  return posting;
}

function totalsOf(postings: readonly CheckedPosting[]): UnitTotal[] {
  const totals = new Map<string, UnitTotal>();
  for (const posting of postings) {
    const total = totals.get(posting.unit) ?? { unit: posting.unit, debit: 0, credit: 0 };
    total.debit += posting.debit;
    total.credit += posting.credit;
    totals.set(posting.unit, total);
  }
  return [...totals.values()];
}

function yearProblem(date: DateString, years: readonly FiscalYear[]): EntryProblem | undefined {
  if (years.length === 0 || date === "") return undefined;
  const year = years.find((candidate) => candidate.start <= date && date <= candidate.end);
  if (!year) return "noFiscalYear";
  return year.status === "closed" ? "yearClosed" : undefined;
}

/** Reads and checks a manual entry; any problem keeps it from being sent. */
export function checkEntry(form: EntryForm, context: EntryCheckContext): EntryCheck {
  const problems: EntryProblemFound[] = [];
  if (blank(form.description)) problems.push({ code: "descriptionMissing" });

  const postings = form.lines.flatMap((_, index) => checkLine(form, index, context, problems) ?? []);
  const totals = totalsOf(postings);
  if (postings.length < 2) problems.push({ code: "linesMissing" });
  for (const total of totals) {
    if (total.debit !== total.credit)
      problems.push({ code: "notBalanced", unit: total.unit, difference: total.debit - total.credit });
  }
  const year = yearProblem(form.date, context.years);
  if (year) problems.push({ code: year });
  return { postings, totals, problems };
}

/** A line that balances the accounting currency, its amount written by `format`. */
export function balancingLine(check: EntryCheck, currency: string, format: (amount: number) => string): EntryLineForm {
  const total = check.totals.find((candidate) => candidate.unit === currency);
  const difference = (total?.debit ?? 0) - (total?.credit ?? 0);
  if (difference === 0) return { ...emptyEntryLine };
  return difference > 0
    ? { ...emptyEntryLine, credit: format(difference) }
    : { ...emptyEntryLine, debit: format(-difference) };
}

/** A booked entry as a new form: its date, description and one line per posting. */
export function entryToDraft(
  entry: Pick<Entry, "date" | "description" | "postings">,
  currency: string,
  format: (amount: number, unit: string) => string,
  nameOf: (number: string) => string | undefined,
): EntryForm {
  return {
    date: entry.date,
    description: entry.description,
    lines: entry.postings.map((posting) => {
      const unit = posting.unit || currency;
      const name = nameOf(posting.account);
      const line: EntryLineForm = {
        account: name ? `${posting.account} ${name}` : posting.account,
        debit: posting.debit ? format(posting.debit, unit) : "",
        credit: posting.credit ? format(posting.credit, unit) : "",
        unit: unit === currency ? "" : unit,
      };
      if (unit !== currency && posting.rate) line.rate = posting.rate;
      if (posting.vat?.code) line.vat = posting.vat.code;
      return line;
    }),
  };
}
