// What an entry amounts to in the journal's list: the debits in the unit of its first line.
import type { Entry } from "../records/types";

export function entryAmount(entry: Entry, currency: string): { amount: number; unit: string } {
  const unit = entry.postings[0]?.unit ?? currency;
  const amount = entry.postings
    .filter((posting) => (posting.unit ?? currency) === unit)
    .reduce((sum, posting) => sum + (posting.debit ?? 0), 0);
  return { amount, unit };
}
