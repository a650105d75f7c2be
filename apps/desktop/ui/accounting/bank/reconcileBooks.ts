// What the books say of one bank account's transactions: the rows with their states, the
// candidates of the open ones and the obvious pairs. Worked out as soon as the page's reads are
// in, a task before the rows are drawn, so that neither task holds the page long.
import { useMemo } from "react";
import { useMe } from "../../core/session";
import { accountingCurrency } from "../../records/helpers";
import type { BankAccount, BankMatch, BankStatement, BankTransaction, Entry } from "../../records/types";
import {
  bankMovements,
  matchCandidates,
  obviousMatches,
  reconcileRows,
  reconciledPairs,
  reservedEntryIds,
  type BankLedger,
  type BankMovements,
  type ObviousMatch,
  type ReconciledPair,
  type ReconcileRow,
} from "./reconcile";
import { indexBooks } from "./transactionState";

export interface ReconcileBooks {
  ledger: BankLedger;
  rows: ReconcileRow[];
  openRows: ReconcileRow[];
  reserved: ReadonlySet<string>;
  movements: BankMovements;
  candidatesOf: ReadonlyMap<BankTransaction, readonly Entry[]>;
  obvious: ObviousMatch[];
  history: ReconciledPair[];
}

interface BooksReads {
  iban: string;
  link: BankAccount | undefined;
  statements: BankStatement[] | undefined;
  entries: Entry[] | undefined;
  matches: BankMatch[] | undefined;
}

/** The books of the link's account once every read is in; each part again only when its reads change. */
export function useReconcileBooks({
  iban,
  link,
  statements,
  entries,
  matches,
}: BooksReads): ReconcileBooks | undefined {
  const me = useMe();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const ledger: BankLedger | undefined = useMemo(
    () => link && { account: link.account, unit: link.currency, accountingCurrency: currency },
    [link, currency],
  );
  // The parts of the books alone are worked out as they come, mostly before the statements.
  const index = useMemo(() => entries && matches && indexBooks(entries, matches), [entries, matches]);
  const reconciledUntil = link?.reconciledUntil;
  const rows = useMemo(
    () => (statements && index ? reconcileRows(iban, statements, index, reconciledUntil) : undefined),
    [iban, statements, index, reconciledUntil],
  );
  const openRows = useMemo(() => rows?.filter((row) => row.state.state === "open"), [rows]);
  const reserved = useMemo(() => entries && matches && reservedEntryIds(entries, matches), [entries, matches]);
  const movements = useMemo(() => ledger && entries && bankMovements(ledger, entries), [ledger, entries]);
  const candidatesOf = useMemo(
    () =>
      openRows &&
      movements &&
      reserved &&
      new Map(openRows.map((row) => [row.tx, matchCandidates(row.tx, movements, reserved)])),
    [openRows, movements, reserved],
  );
  const obvious = useMemo(
    () =>
      openRows &&
      candidatesOf &&
      obviousMatches(
        openRows.map((row) => row.tx),
        candidatesOf,
      ),
    [openRows, candidatesOf],
  );
  const history = useMemo(() => rows && reconciledPairs(rows), [rows]);
  if (!ledger || !rows || !openRows || !reserved || !movements || !candidatesOf || !obvious || !history)
    return undefined;
  return { ledger, rows, openRows, reserved, movements, candidatesOf, obvious, history };
}
