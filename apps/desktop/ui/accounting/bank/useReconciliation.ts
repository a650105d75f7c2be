// What the reconciliation of one bank account holds and does: the rows set against the books, the
// candidates of each, the selection, the open preview and booking form, and the requests that match,
// undo, pay and book. The markup in ReconcilePage only shows it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useLocation } from "react-router";
import { apiRequest } from "../../core/api";
import { useActedRows, useSteadyColumns } from "../../core/actedRows";
import { formatScaled } from "../../core/format";
import { useFormatLocale, useMe } from "../../core/session";
import type { ApiGet } from "../../core/useApiGet";
import { useText } from "../../i18n";
import { accountingCurrency } from "../../records/helpers";
import { bankMatchesPaths, invoicesPaths } from "../../records/paths";
import type {
  Account,
  BankAccount,
  BankMatch,
  BankStatement,
  BankTransaction,
  Currency,
  Entry,
  Invoice,
  Payment,
} from "../../records/types";
import type { ScaleOf } from "../scale";
import { currencyScale } from "./bankMoney";
import {
  billingOfTransactions,
  candidatesShown,
  jointCandidates,
  reconcilePageSize,
  suggestCounterAccount,
  type InvoiceOffer,
} from "./reconcile";
import type { ReconcileBooks } from "./reconcileBooks";
import type { EntryNames } from "./ReconcileEntry";
import { rowTexts } from "./ReconcileRowActions";
import type { ReconcileActions, ReconcileContext } from "./TransactionRow";

const BANK_DEFAULT_SCALE = 2;
/** The service posts a payment on its own time: the lists are read again after these delays. */
const PAYMENT_RELOADS_MS = [1_500, 4_000, 10_000];
/** The key under which "Match together" runs, beside the rows' own keys. */
export const TOGETHER = "together";

export interface ReconciliationProps {
  iban: string;
  link: BankAccount;
  statements: BankStatement[];
  /** What the books say of the statements' transactions. */
  books: ReconcileBooks;
  entries: ApiGet<Entry[]>;
  matches: ApiGet<BankMatch[]>;
  accounts: Account[];
  currencies: Currency[];
  /** Absent until the currencies and units are in. */
  scaleOf: ScaleOf | undefined;
  /** Absent for users without billing, or until loaded. */
  invoices?: Invoice[];
  payments: ApiGet<Payment[]>;
  onLinksChanged: () => void;
}

interface Preview {
  txId: string;
  entryId: string;
}

export function useReconciliation({
  iban,
  link,
  books,
  entries,
  matches,
  accounts,
  currencies,
  scaleOf,
  invoices,
  payments,
}: ReconciliationProps) {
  const t = useText();
  const loc = useFormatLocale();
  const me = useMe();
  const location = useLocation();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const scale = currencyScale(currencies)(link.currency) ?? BANK_DEFAULT_SCALE;
  const amount = (value: number) => formatScaled(value, scale, loc);

  const [onlyOpen, setOnlyOpen] = useState(true);
  const [shownCount, setShownCount] = useState(reconcilePageSize);
  const [bookingId, setBookingId] = useState<string>();
  const [preview, setPreview] = useState<Preview>();
  const [busy, setBusy] = useState<string>();
  const [errors, setErrors] = useState<Record<string, unknown>>({});
  const [progress, setProgress] = useState<{ done: number; of: number }>();
  const [selected, setSelected] = useState<string[]>([]);
  const reloadTimers = useRef<ReturnType<typeof setTimeout>[]>([]);
  useEffect(() => () => reloadTimers.current.forEach(clearTimeout), []);
  const acted = useActedRows();
  const jointBox = useRef<HTMLDivElement>(null);
  /** What "Match together" did, in the box's place until the next selection: the rows below stay put. */
  const [jointDone, setJointDone] = useState<{ text: string; height: number }>();
  const steadyColumns = useSteadyColumns();

  const entryList = entries.data ?? [];
  const { ledger, rows, openRows, reserved, movements, candidatesOf, obvious, history } = books;
  const options = useMemo(
    () => accounts.filter((account) => !account.group && !account.deletedAt && account.number !== link.account),
    [accounts, link.account],
  );
  const names: EntryNames | undefined = useMemo(() => {
    const byNumber = new Map(accounts.map((account) => [account.number, account.name]));
    return scaleOf && { nameOf: (number: string) => byNumber.get(number), scaleOf, accountingCurrency: currency };
  }, [accounts, scaleOf, currency]);
  // A row that an action reconciled keeps its place, as a line saying what was done.
  const listed = onlyOpen ? rows.filter((row) => row.state.state === "open" || acted.lineOf(row.tx.id)) : rows;
  const shown = listed.slice(0, shownCount);
  // A row reconciled meanwhile leaves the selection: its check box is gone.
  const selectedTransactions = openRows.filter((row) => selected.includes(row.tx.id)).map((row) => row.tx);
  /** With two transactions selected or more: the entries that may stand for them together. */
  const jointOffer =
    selectedTransactions.length >= 2
      ? jointCandidates(selectedTransactions, movements, reserved).slice(0, candidatesShown)
      : undefined;

  /** Runs one request under the row's key; its failure stays in the row. */
  const run = useCallback(async (key: string, request: () => Promise<unknown>): Promise<boolean> => {
    setBusy(key);
    setErrors((current) => ({ ...current, [key]: undefined }));
    try {
      await request();
      return true;
    } catch (failure) {
      setErrors((current) => ({ ...current, [key]: failure }));
      return false;
    } finally {
      setBusy((current) => (current === key ? undefined : current));
    }
  }, []);

  const matchedLine = (entry: Entry) => t("accounting.reconcile.doneMatched", { n: entry.number });

  const match = async (tx: BankTransaction, entry: Entry) => {
    if (
      await run(tx.id, () =>
        apiRequest("POST", bankMatchesPaths.list(), { iban, transactionId: tx.id, entryId: entry.id }),
      )
    )
      acted.keep(tx.id, matchedLine(entry));
    matches.reload();
  };

  const matchTogether = async (entry: Entry) => {
    const done = await run(TOGETHER, () =>
      apiRequest("POST", bankMatchesPaths.list(), {
        iban,
        transactionIds: selectedTransactions.map((tx) => tx.id),
        entryId: entry.id,
      }),
    );
    if (done) {
      for (const tx of selectedTransactions) acted.keep(tx.id, matchedLine(entry));
      setJointDone({ text: matchedLine(entry), height: jointBox.current?.getBoundingClientRect().height ?? 0 });
      setSelected([]);
    }
    matches.reload();
  };

  const undo = async (tx: BankTransaction) => {
    if (await run(tx.id, () => apiRequest("DELETE", bankMatchesPaths.remove(iban, tx.id))))
      acted.keep(tx.id, t("accounting.reconcile.doneUndone"));
    matches.reload();
  };

  const matchObvious = async () => {
    setProgress({ done: 0, of: obvious.length });
    for (const [index, pair] of obvious.entries()) {
      if (
        await run(pair.transaction.id, () =>
          apiRequest("POST", bankMatchesPaths.list(), {
            iban,
            transactionId: pair.transaction.id,
            entryId: pair.entry.id,
          }),
        )
      ) {
        acted.keep(pair.transaction.id, matchedLine(pair.entry));
      }
      setProgress({ done: index + 1, of: obvious.length });
    }
    setProgress(undefined);
    matches.reload();
  };

  const pay = async (tx: BankTransaction, offer: InvoiceOffer) => {
    const body = { date: tx.bookingDate, amount: tx.amount, bankTransaction: { iban, id: tx.id } };
    if (!(await run(tx.id, () => apiRequest("POST", invoicesPaths.payments(offer.invoice.id), body)))) return;
    acted.keep(tx.id, t("accounting.reconcile.paymentRecorded", { number: offer.invoice.number ?? "" }));
    payments.reload();
    for (const delay of PAYMENT_RELOADS_MS) {
      reloadTimers.current.push(
        setTimeout(() => {
          entries.reload();
          matches.reload();
        }, delay),
      );
    }
  };

  const showOnlyOpen = (only: boolean) => {
    setOnlyOpen(only);
    acted.clear();
    setJointDone(undefined);
  };
  const clearSelection = () => setSelected([]);
  const showMore = () => setShownCount(shownCount + reconcilePageSize);

  const back = useMemo(
    () => ({ to: `${location.pathname}${location.search}`, label: t("accounting.reconcile.title") }),
    [location.pathname, location.search, t],
  );
  const ledgerName = accounts.find((account) => account.number === link.account)?.name;
  const texts = useMemo(() => rowTexts(t), [t]);
  const context: ReconcileContext = useMemo(
    () => ({ iban, ledger, scale, loc, t, texts, back, options }),
    [iban, ledger, scale, loc, t, texts, back, options],
  );
  const billingOf = useMemo(
    () => billingOfTransactions(iban, ledger, invoices, payments.data),
    [iban, ledger, invoices, payments.data],
  );
  /** The open preview's entry, for its row only. */
  const previewOf = (txId: string) =>
    preview?.txId === txId && names
      ? { entry: entryList.find((entry) => entry.id === preview.entryId), names }
      : undefined;

  // The rows' actions stay the same functions from draw to draw, so that a row whose own state is
  // unchanged is not drawn again; each call runs what this draw made of them.
  const booked = (txId: string) => {
    acted.keep(txId, t("accounting.reconcile.doneBooked"));
    setBookingId(undefined);
    entries.reload();
    matches.reload();
  };
  const latest = useRef({ match, undo, pay, booked });
  latest.current = { match, undo, pay, booked };
  const actions: ReconcileActions = useMemo(
    () => ({
      select: (txId) =>
        setSelected((current) => (current.includes(txId) ? current.filter((one) => one !== txId) : [...current, txId])),
      preview: (txId, entryId) =>
        setPreview((current) =>
          current?.txId === txId && current.entryId === entryId ? undefined : { txId, entryId },
        ),
      closePreview: () => setPreview(undefined),
      match: (tx, entry) => void latest.current.match(tx, entry),
      undo: (tx) => void latest.current.undo(tx),
      pay: (tx, offer) => void latest.current.pay(tx, offer),
      book: (txId) => setBookingId((current) => (current === txId ? undefined : txId)),
      booked: (txId) => latest.current.booked(txId),
    }),
    [],
  );
  const suggestionFor = (tx: BankTransaction) => {
    const number = suggestCounterAccount(tx, link.account, history);
    return options.find((option) => option.number === number);
  };

  return {
    t,
    loc,
    amount,
    ledgerName,
    rows,
    openRows,
    listed,
    shown,
    onlyOpen,
    showOnlyOpen,
    showMore,
    obvious,
    progress,
    matchObvious,
    selected,
    selectedTransactions,
    clearSelection,
    jointBox,
    jointOffer,
    jointDone,
    matchTogether,
    busy,
    errors,
    preview,
    bookingId,
    candidatesOf,
    acted,
    steadyColumns,
    context,
    billingOf,
    previewOf,
    actions,
    suggestionFor,
  };
}
