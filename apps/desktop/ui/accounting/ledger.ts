// The ledger of one account in one unit, computed from the journal: the balance before the
// period, each entry of the period with the running balance, the totals and the closing balance.
import type { Entry } from "../records/types";

export interface LedgerLine {
  entry: Entry;
  debit: number;
  credit: number;
  /** The balance after this line, debit positive. */
  balance: number;
  /** The other accounts of the entry, in order of first occurrence. */
  others: string[];
}

export interface LedgerResult {
  opening: number;
  lines: LedgerLine[];
  debit: number;
  credit: number;
  closing: number;
  /** Every unit the account was ever moved in, sorted. */
  units: string[];
}

export interface LedgerPeriod {
  from?: string;
  to?: string;
}

const byDateThenNumber = (a: Entry, b: Entry) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.number - b.number);

type MovedLine = Omit<LedgerLine, "balance">;

// Plain loops without closures or copies: the page computes this for the whole journal as it
// opens, while its first run in the page's engine is still interpreted.
export function accountLedger(
  entries: readonly Entry[],
  account: string,
  unit: string,
  period: LedgerPeriod = {},
): LedgerResult {
  const units = new Set<string>();
  let opening = 0;
  const moved: MovedLine[] = [];
  for (const entry of entries) {
    let debit = 0;
    let credit = 0;
    let inUnit = false;
    for (const posting of entry.postings) {
      if (posting.account !== account) continue;
      if (posting.unit) units.add(posting.unit);
      if (posting.unit !== unit) continue;
      inUnit = true;
      debit += posting.debit ?? 0;
      credit += posting.credit ?? 0;
    }
    if (!inUnit) continue;
    if (period.from !== undefined && entry.date < period.from) opening += debit - credit;
    else if (period.to === undefined || entry.date <= period.to)
      moved.push({ entry, debit, credit, others: otherAccounts(entry, account) });
  }
  if (!inOrder(moved)) moved.sort((a, b) => byDateThenNumber(a.entry, b.entry));
  let balance = opening;
  let debit = 0;
  let credit = 0;
  const lines = new Array<LedgerLine>(moved.length);
  for (let index = 0; index < moved.length; index++) {
    const line = moved[index];
    balance += line.debit - line.credit;
    debit += line.debit;
    credit += line.credit;
    lines[index] = { entry: line.entry, debit: line.debit, credit: line.credit, balance, others: line.others };
  }
  return { opening, lines, debit, credit, closing: opening + debit - credit, units: [...units].sort() };
}

/** The entry's accounts other than this one, each once, in order of first occurrence. */
function otherAccounts(entry: Entry, account: string): string[] {
  const others: string[] = [];
  for (const posting of entry.postings)
    if (posting.account !== account && !others.includes(posting.account)) others.push(posting.account);
  return others;
}

/** A look over the lines costs less than a sort, which a journal in order does not need. */
function inOrder(lines: readonly MovedLine[]): boolean {
  for (let index = 1; index < lines.length; index++)
    if (byDateThenNumber(lines[index - 1].entry, lines[index].entry) > 0) return false;
  return true;
}
