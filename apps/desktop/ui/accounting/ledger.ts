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

export function accountLedger(
  entries: readonly Entry[],
  account: string,
  unit: string,
  period: LedgerPeriod = {},
): LedgerResult {
  const units = new Set<string>();
  let opening = 0;
  const moved: Omit<LedgerLine, "balance">[] = [];
  for (const entry of entries) {
    const own = entry.postings.filter((posting) => posting.account === account);
    for (const posting of own) if (posting.unit) units.add(posting.unit);
    const inUnit = own.filter((posting) => posting.unit === unit);
    if (inUnit.length === 0) continue;
    const debit = inUnit.reduce((sum, posting) => sum + (posting.debit ?? 0), 0);
    const credit = inUnit.reduce((sum, posting) => sum + (posting.credit ?? 0), 0);
    if (period.from !== undefined && entry.date < period.from) opening += debit - credit;
    else if (period.to === undefined || entry.date <= period.to) {
      const others = [
        ...new Set(entry.postings.filter((posting) => posting.account !== account).map((posting) => posting.account)),
      ];
      moved.push({ entry, debit, credit, others });
    }
  }
  moved.sort((a, b) => byDateThenNumber(a.entry, b.entry));
  let balance = opening;
  const lines = moved.map((line) => ({ ...line, balance: (balance += line.debit - line.credit) }));
  const debit = lines.reduce((sum, line) => sum + line.debit, 0);
  const credit = lines.reduce((sum, line) => sum + line.credit, 0);
  return { opening, lines, debit, credit, closing: opening + debit - credit, units: [...units].sort() };
}
