// Where a bank transaction stands against the books: booked from it, matched with an entry,
// reconciled earlier, or still open. A booking that was reversed no longer counts: the books no
// longer hold the transaction, so it is open again and names the reversed entry (the service books
// a source only once, so the transaction is then booked anew and matched with the new entry).
import { bankSource } from "../../records/helpers";
import type { BankAccount, BankMatch, BankStatement, BankTransaction, Entry } from "../../records/types";

export type TransactionState =
  | { state: "booked"; entry: Entry }
  | { state: "matched"; match: BankMatch; entry?: Entry }
  | { state: "earlier" }
  | { state: "open"; reversed?: Entry };

export interface BooksIndex {
  entriesBySource: ReadonlyMap<string, Entry>;
  matchesBySource: ReadonlyMap<string, BankMatch>;
  entriesById: ReadonlyMap<string, Entry>;
  /** Ids of the entries that a reversal cancels. */
  reversedIds: ReadonlySet<string>;
}

/** One pass over the books: they hold thousands of entries, and the screens that ask open on them. */
export function indexBooks(entries: readonly Entry[], matches: readonly BankMatch[]): BooksIndex {
  const entriesBySource = new Map<string, Entry>();
  const entriesById = new Map<string, Entry>();
  const reversedIds = new Set<string>();
  for (const entry of entries) {
    if (entry.source) entriesBySource.set(entry.source, entry);
    entriesById.set(entry.id, entry);
    if (entry.reversalOf) reversedIds.add(entry.reversalOf);
  }
  const matchesBySource = new Map<string, BankMatch>();
  for (const match of matches) matchesBySource.set(match.source, match);
  return { entriesBySource, matchesBySource, entriesById, reversedIds };
}

export function transactionState(
  iban: string,
  transaction: BankTransaction,
  { entriesBySource, matchesBySource, entriesById, reversedIds }: BooksIndex,
  reconciledUntil?: string | null,
): TransactionState {
  const source = bankSource(iban, transaction.id);
  const booked = entriesBySource.get(source);
  if (booked && !reversedIds.has(booked.id)) return { state: "booked", entry: booked };
  const match = matchesBySource.get(source);
  if (match) return { state: "matched", match, entry: entriesById.get(match.entryId) };
  if (reconciledUntil && transaction.bookingDate && transaction.bookingDate <= reconciledUntil)
    return { state: "earlier" };
  return booked ? { state: "open", reversed: booked } : { state: "open" };
}

/** Whether two states show the same: the same kind, with the same entries and the same match. */
export function sameTransactionState(a: TransactionState, b: TransactionState): boolean {
  switch (a.state) {
    case "booked":
      return b.state === "booked" && a.entry === b.entry;
    case "matched":
      return (
        b.state === "matched" &&
        a.entry === b.entry &&
        a.match.entryId === b.match.entryId &&
        (a.match.transactionIds?.length ?? 0) === (b.match.transactionIds?.length ?? 0)
      );
    case "earlier":
      return b.state === "earlier";
    case "open":
      return b.state === "open" && a.reversed === b.reversed;
  }
}

/** Per IBAN of a link, the transactions of its stored statements still to reconcile. */
export function openCounts(
  statements: readonly BankStatement[],
  links: readonly BankAccount[],
  books: BooksIndex,
): Map<string, number> {
  const counts = new Map<string, number>();
  for (const link of links) {
    const open = statements
      .filter((statement) => statement.iban === link.iban)
      .flatMap((statement) => statement.transactions)
      .filter((transaction) => transactionState(link.iban, transaction, books, link.reconciledUntil).state === "open");
    counts.set(link.iban, open.length);
  }
  return counts;
}
