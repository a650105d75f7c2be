// The reconciliation of one bank account: each imported transaction set against the books, with
// the entries that may stand for it, the invoice it pays, a new booking, and the day up to which
// the account is reconciled.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { Link, useLocation, useParams } from "react-router";
import { apiRequest } from "../../core/api";
import { errorText } from "../../core/errorText";
import { ErrorNotice } from "../../core/ErrorNotice";
import { useActedRows, useSteadyColumns } from "../../core/actedRows";
import { formatIban, formatScaled } from "../../core/format";
import { useFormatLocale, useMe } from "../../core/session";
import { useApiGet, type ApiGet } from "../../core/useApiGet";
import { WindowedGroups } from "../../core/WindowedBody";
import { useText } from "../../i18n";
import { primaryButton, secondaryButton } from "../../kit";
import { canUseModule } from "../../modules";
import { accountingCurrency } from "../../records/helpers";
import { accountsPaths, bankAccountsPaths, bankMatchesPaths, bankStatementsPath, currenciesPath, entriesPaths, invoicesPaths, paymentsPaths } from "../../records/paths";
import type { Account, BankAccount, BankMatch, BankStatement, BankTransaction, Currency, Entry, Invoice, Payment } from "../../records/types";
import { AccountingPage } from "../AccountingPage";
import { useScaleOf, type ScaleOf } from "../scale";
import { currencyScale } from "./bankMoney";
import {
  bankMovements,
  candidatesShown,
  jointCandidates,
  matchCandidates,
  obviousMatches,
  reconcilePageSize,
  reconcileRows,
  reconciledPairs,
  reservedEntryIds,
  suggestCounterAccount,
  type BankLedger,
  type InvoiceOffer,
  type ReconcileRow,
} from "./reconcile";
import { EntryLabel, type EntryNames } from "./ReconcileEntry";
import { ReconciledUntilEditor } from "./ReconciledUntilEditor";
import { rowTexts } from "./ReconcileRowActions";
import { TransactionRow, type ReconcileActions, type ReconcileContext } from "./TransactionRow";
import { indexBooks } from "./transactionState";

const BANK_DEFAULT_SCALE = 2;
/** An open row with its candidates and its booking button, before rows are measured. */
const GUESSED_ROW_HEIGHT = 90;
const rowKeyOf = (row: ReconcileRow) => `${row.statement.from}:${row.tx.id}`;
/** The service posts a payment on its own time: the lists are read again after these delays. */
const PAYMENT_RELOADS_MS = [1_500, 4_000, 10_000];
const TOGETHER = "together";

export function ReconcilePage() {
  const t = useText();
  const iban = useParams().iban ?? "";
  const me = useMe();
  const billing = canUseModule(me, "billing");
  const links = useApiGet<BankAccount[]>(bankAccountsPaths.list());
  const statements = useApiGet<BankStatement[]>(bankStatementsPath(iban));
  const entries = useApiGet<Entry[]>(entriesPaths.list());
  const matches = useApiGet<BankMatch[]>(bankMatchesPaths.list());
  const accounts = useApiGet<Account[]>(accountsPaths.list());
  const currencies = useApiGet<Currency[]>(currenciesPath());
  // Asked with the page's other reads, not once they are in.
  const { scaleOf } = useScaleOf();
  const invoices = useApiGet<Invoice[]>(billing ? invoicesPaths.list() : null);
  const payments = useApiGet<Payment[]>(billing ? paymentsPaths.list() : null);
  const link = links.data?.find((candidate) => candidate.iban === iban);
  const loads = [links, statements, entries, matches, accounts];
  const failed = loads.find((load) => load.error !== undefined);

  const titleParts = [t("accounting.reconcile.title"), formatIban(iban), ...(link?.name ? [link.name] : [])];
  let content;
  if (failed) content = <p className="text-red-700">{errorText(failed.error, t)}</p>;
  else if (!links.data || !statements.data || !entries.data || !matches.data || !accounts.data) content = <p>{t("common.loading")}</p>;
  else if (!link) content = <p>{t("accounting.reconcile.notLinked")}</p>;
  else {
    content = (
      <Reconciliation
        iban={iban}
        link={link}
        statements={statements.data}
        entries={entries}
        matches={matches}
        accounts={accounts.data}
        currencies={currencies.data ?? []}
        scaleOf={scaleOf}
        invoices={invoices.data}
        payments={payments}
        onLinksChanged={links.reload}
      />
    );
  }
  return (
    <AccountingPage
      title={titleParts.join(" · ")}
      actions={
        <Link to="/accounting/bank" className="underline">
          {t("accounting.bank.title")}
        </Link>
      }
    >
      {content}
    </AccountingPage>
  );
}

interface ReconciliationProps {
  iban: string;
  link: BankAccount;
  statements: BankStatement[];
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

function Reconciliation({ iban, link, statements, entries, matches, accounts, currencies, scaleOf, invoices, payments, onLinksChanged }: ReconciliationProps) {
  const t = useText();
  const loc = useFormatLocale();
  const me = useMe();
  const location = useLocation();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const scale = currencyScale(currencies)(link.currency) ?? BANK_DEFAULT_SCALE;
  const amount = (value: number) => formatScaled(value, scale, loc);
  const ledger: BankLedger = useMemo(() => ({ account: link.account, unit: link.currency, accountingCurrency: currency }), [link, currency]);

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
  const matchList = matches.data ?? [];
  const rows = useMemo(() => reconcileRows(iban, statements, indexBooks(entryList, matchList), link.reconciledUntil), [iban, statements, entryList, matchList, link.reconciledUntil]);
  const openRows = useMemo(() => rows.filter((row) => row.state.state === "open"), [rows]);
  const reserved = useMemo(() => reservedEntryIds(entryList, matchList), [entryList, matchList]);
  const movements = useMemo(() => bankMovements(ledger, entryList), [ledger, entryList]);
  const candidatesOf = useMemo(
    () => new Map(openRows.map((row) => [row.tx, matchCandidates(row.tx, movements, reserved)])),
    [openRows, movements, reserved],
  );
  const obvious = useMemo(() => obviousMatches(openRows.map((row) => row.tx), candidatesOf), [openRows, candidatesOf]);
  const history = useMemo(() => reconciledPairs(rows), [rows]);
  const options = useMemo(() => accounts.filter((account) => !account.group && !account.deletedAt && account.number !== link.account), [accounts, link.account]);
  const names: EntryNames | undefined = useMemo(() => {
    const byNumber = new Map(accounts.map((account) => [account.number, account.name]));
    return scaleOf && { nameOf: (number: string) => byNumber.get(number), scaleOf, accountingCurrency: currency };
  }, [accounts, scaleOf, currency]);
  // A row that an action reconciled keeps its place, as a line saying what was done.
  const listed = onlyOpen ? rows.filter((row) => row.state.state === "open" || acted.lineOf(row.tx.id)) : rows;
  const shown = listed.slice(0, shownCount);
  // A row reconciled meanwhile leaves the selection: its check box is gone.
  const selectedTransactions = openRows.filter((row) => selected.includes(row.tx.id)).map((row) => row.tx);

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
    if (await run(tx.id, () => apiRequest("POST", bankMatchesPaths.list(), { iban, transactionId: tx.id, entryId: entry.id }))) acted.keep(tx.id, matchedLine(entry));
    matches.reload();
  };

  const matchTogether = async (entry: Entry) => {
    const done = await run(TOGETHER, () => apiRequest("POST", bankMatchesPaths.list(), { iban, transactionIds: selectedTransactions.map((tx) => tx.id), entryId: entry.id }));
    if (done) {
      for (const tx of selectedTransactions) acted.keep(tx.id, matchedLine(entry));
      setJointDone({ text: matchedLine(entry), height: jointBox.current?.getBoundingClientRect().height ?? 0 });
      setSelected([]);
    }
    matches.reload();
  };

  const undo = async (tx: BankTransaction) => {
    if (await run(tx.id, () => apiRequest("DELETE", bankMatchesPaths.remove(iban, tx.id)))) acted.keep(tx.id, t("accounting.reconcile.doneUndone"));
    matches.reload();
  };

  const matchObvious = async () => {
    setProgress({ done: 0, of: obvious.length });
    for (const [index, pair] of obvious.entries()) {
      if (await run(pair.transaction.id, () => apiRequest("POST", bankMatchesPaths.list(), { iban, transactionId: pair.transaction.id, entryId: pair.entry.id }))) {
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

  const back = useMemo(() => ({ to: `${location.pathname}${location.search}`, label: t("accounting.reconcile.title") }), [location.pathname, location.search, t]);
  const ledgerName = accounts.find((account) => account.number === link.account)?.name;
  const texts = useMemo(() => rowTexts(t), [t]);
  const context: ReconcileContext = useMemo(
    () => ({ iban, ledger, scale, loc, t, texts, names, back, entries: entryList, options, invoices, payments: payments.data }),
    [iban, ledger, scale, loc, t, texts, names, back, entryList, options, invoices, payments.data],
  );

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
      select: (txId) => setSelected((current) => (current.includes(txId) ? current.filter((one) => one !== txId) : [...current, txId])),
      preview: (txId, entryId) => setPreview((current) => (current?.txId === txId && current.entryId === entryId ? undefined : { txId, entryId })),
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

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2 text-sm">
        <p>
          {t("accounting.reconcile.summary", { open: openRows.length }, rows.length)} {t("accounting.reconcile.ledgerAccount", { account: `${link.account} ${ledgerName ?? ""}`.trim() })}
        </p>
        <ReconciledUntilEditor link={link} statements={statements} money={amount} loc={loc} onSaved={onLinksChanged} />
        {/* As high as its button, which goes once the obvious pairs are matched: the rows below stay put. */}
        <div className="flex min-h-8 flex-wrap items-center gap-3">
          {obvious.length > 0 && (
            <button type="button" className={primaryButton} disabled={progress !== undefined} onClick={() => void matchObvious()}>
              {t("accounting.reconcile.matchObvious", {}, obvious.length)}
            </button>
          )}
          {progress && <span>{t("accounting.bank.progress", { done: progress.done, of: progress.of })}</span>}
          <label className="flex items-center gap-2">
            <input
              type="checkbox"
              checked={onlyOpen}
              onChange={(event) => {
                setOnlyOpen(event.target.checked);
                acted.clear();
                setJointDone(undefined);
              }}
            />
            {t("accounting.reconcile.onlyOpen")}
          </label>
        </div>
      </div>
      {selectedTransactions.length < 2 && jointDone && (
        <p role="status" className="rounded border border-slate-200 p-3 text-sm text-slate-600" style={{ height: jointDone.height }}>
          {jointDone.text}
        </p>
      )}
      {selectedTransactions.length >= 2 && (
        <JointBox
          boxRef={jointBox}
          transactions={selectedTransactions}
          candidates={jointCandidates(selectedTransactions, movements, reserved).slice(0, candidatesShown)}
          busy={busy === TOGETHER}
          error={errors[TOGETHER]}
          amount={amount}
          loc={loc}
          onMatch={(entry) => void matchTogether(entry)}
          onClear={() => setSelected([])}
        />
      )}
      {shown.length === 0 ? (
        <p className="text-sm text-slate-500">{t(onlyOpen && rows.length > 0 ? "accounting.reconcile.allDone" : "accounting.reconcile.none")}</p>
      ) : (
        <table ref={steadyColumns} className="w-full text-sm" data-testid="reconcile-rows">
          <thead className="text-left text-slate-500">
            <tr>
              <th className="w-6" />
              <th className="py-1">{t("accounting.reconcile.date")}</th>
              <th>{t("accounting.reconcile.text")}</th>
              <th className="text-right">{t("accounting.reconcile.amount")}</th>
              <th className="pl-3">{t("accounting.bank.inBooks")}</th>
            </tr>
          </thead>
          <WindowedGroups rows={shown} rowKey={rowKeyOf} columns={5} guessedRowHeight={GUESSED_ROW_HEIGHT}>
            {(row) => {
              const { tx } = row;
              return (
                <TransactionRow
                  key={rowKeyOf(row)}
                  row={row}
                  context={context}
                  actions={actions}
                  candidates={candidatesOf.get(tx) ?? []}
                  // Only a row that the action takes out of the list leaves a line of what was done;
                  // with every row shown, the row stays and shows its new state.
                  line={onlyOpen ? acted.lineOf(tx.id) : undefined}
                  rowRef={acted.rowRef(tx.id)}
                  selected={selected.includes(tx.id)}
                  previewed={preview?.txId === tx.id ? preview.entryId : undefined}
                  booking={bookingId === tx.id}
                  suggested={bookingId === tx.id ? suggestionFor(tx) : undefined}
                  busy={busy === tx.id}
                  error={errors[tx.id]}
                />
              );
            }}
          </WindowedGroups>
        </table>
      )}
      {listed.length > shown.length && (
        <button type="button" className="self-start underline" onClick={() => setShownCount(shownCount + reconcilePageSize)}>
          {t("accounting.bank.more", {}, listed.length - shown.length)}
        </button>
      )}
    </div>
  );
}

interface JointBoxProps {
  boxRef: RefObject<HTMLDivElement | null>;
  transactions: readonly BankTransaction[];
  candidates: readonly Entry[];
  busy: boolean;
  error: unknown;
  amount: (value: number) => string;
  loc: string;
  onMatch: (entry: Entry) => void;
  onClear: () => void;
}

/** Several transactions selected: the entries that move the account by their total. */
function JointBox({ boxRef, transactions, candidates, busy, error, amount, loc, onMatch, onClear }: JointBoxProps) {
  const t = useText();
  const total = transactions.reduce((sum, tx) => sum + tx.amount, 0);
  return (
    <div ref={boxRef} className="flex flex-col gap-2 rounded border border-slate-200 bg-slate-50 p-3 text-sm" data-testid="joint-box">
      <div className="flex flex-wrap items-center gap-3">
        <span className="font-medium">{t("accounting.reconcile.selected", { total: amount(total) }, transactions.length)}</span>
        <button type="button" className="underline" onClick={onClear}>
          {t("accounting.reconcile.clearSelection")}
        </button>
      </div>
      {candidates.length === 0 ? (
        <p className="text-slate-500">{t("accounting.reconcile.noneTogether")}</p>
      ) : (
        candidates.map((entry) => (
          <div key={entry.id} className="flex flex-wrap items-center gap-2">
            <button type="button" className={`${secondaryButton} px-2 py-0.5 text-xs`} disabled={busy} onClick={() => onMatch(entry)}>
              {t("accounting.reconcile.matchTogether")}
            </button>
            <span>
              <EntryLabel entry={entry} loc={loc} t={t} />
            </span>
          </div>
        ))
      )}
      <ErrorNotice error={error} />
    </div>
  );
}
