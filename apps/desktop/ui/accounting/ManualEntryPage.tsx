// A manual journal entry: date, description and lines checked on every change, supporting files
// attached once it is booked. The form is kept as a draft until it is booked or cleared.
import { useEffect, useMemo, useRef, useState } from "react";
import { Link } from "react-router";
import { datesReadable } from "../core/DateInput";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { formatDate } from "../core/format";
import { KeptNotice } from "../core/KeptNotice";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { accountingCurrency, isVatRegistered } from "../records/helpers";
import { accountsPaths, currenciesPath, fiscalYearsPaths, unitsPaths } from "../records/paths";
import type { Account, Currency, FiscalYear, Unit } from "../records/types";
import { toPlainDecimal } from "../core/amounts";
import { AccountingPage } from "./AccountingPage";
import { ChosenFiles } from "./ChosenFiles";
import { bookEntry, entryRequest, type BookedEntry } from "./entryBooking";
import { balancingLine, checkEntry, type EntryCheck } from "./entryCheck";
import { unitChoices } from "./entryDraft";
import { isDateProblem, problemText, shownProblems, type ProblemWording } from "./entryProblems";
import { EntryLinesTable } from "./EntryLinesTable";
import { DateField } from "./controls";
import { fiscalYearsPath, journalEntryAddress } from "../screenPaths/accounting";
import { useScaleOf, type ScaleOf } from "./scale";
import { useEntryForm } from "./useEntryForm";

export function ManualEntryPage() {
  const t = useText();
  const me = useMe();
  const live = useApiGet<Account[]>(accountsPaths.list());
  const archived = useApiGet<Account[]>(accountsPaths.list({ deleted: true }));
  const years = useApiGet<FiscalYear[]>(fiscalYearsPaths.list());
  const { scaleOf, error: scaleError } = useScaleOf();
  const loadError = live.error ?? archived.error ?? years.error ?? scaleError;
  return (
    <AccountingPage title={t("accounting.manualEntry.title")}>
      {loadError !== undefined ? (
        <p className="text-red-700">{errorText(loadError)}</p>
      ) : live.data === undefined ||
        archived.data === undefined ||
        years.data === undefined ||
        scaleOf === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <EntryEditor
          live={live.data}
          archived={archived.data}
          years={years.data}
          scaleOf={scaleOf}
          currency={me ? accountingCurrency(me.tenant) : "CHF"}
          vatRegistered={me ? isVatRegistered(me.tenant) : false}
        />
      )}
    </AccountingPage>
  );
}

interface EntryEditorProps {
  live: readonly Account[];
  archived: readonly Account[];
  years: readonly FiscalYear[];
  scaleOf: ScaleOf;
  currency: string;
  vatRegistered: boolean;
}

function EntryEditor({ live, archived, years, scaleOf, currency, vatRegistered }: EntryEditorProps) {
  const t = useText();
  const locale = useFormatLocale();
  const currencies = useApiGet<Currency[]>(currenciesPath()).data;
  const units = useApiGet<Unit[]>(unitsPaths.list()).data;
  const entry = useEntryForm(currency);
  const { form } = entry;
  const [files, setFiles] = useState<File[]>([]);
  const [tried, setTried] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();
  const [booked, setBooked] = useState<BookedEntry>();
  const editor = useRef<HTMLDivElement>(null);
  // A keyboard user goes on in the line "Add a line" made, once it is drawn.
  const linesBox = useRef<HTMLDivElement>(null);
  const focusLine = useRef<number>(undefined);
  useEffect(() => {
    const line = focusLine.current;
    focusLine.current = undefined;
    if (line !== undefined) linesBox.current?.querySelectorAll("tbody")[line]?.querySelector("input")?.focus();
  }, [form.lines.length]);
  const addLine = () => {
    focusLine.current = form.lines.length;
    entry.addLine(balancing());
  };

  const context = useMemo(
    () => ({
      accounts: [...live, ...archived],
      archived: new Set(archived.map((account) => account.number)),
      currency,
      scaleOf,
      years,
    }),
    [live, archived, currency, scaleOf, years],
  );
  const check = useMemo(() => checkEntry(form, context), [form, context]);
  const choices = unitChoices(
    currencies?.map((item) => item.code) ?? [],
    units?.map((unit) => unit.code) ?? [],
    currency,
  );
  const balancing = () => balancingLine(check, currency, (amount) => toPlainDecimal(amount, scaleOf(currency)));

  const takeBalance = (index: number) => {
    const line = form.lines[index];
    if ([line.account, line.debit, line.credit].some((text) => text.trim() !== "")) return;
    const { debit, credit } = balancing();
    if (debit !== "" || credit !== "") entry.setLine(index, { debit, credit });
  };

  const restart = (date?: string) => {
    entry.restart(date);
    setTried(false);
  };
  const clear = () => {
    restart(form.date);
    setFiles([]);
    setError(undefined);
  };

  const book = async () => {
    setTried(true);
    setError(undefined);
    if (!datesReadable(editor.current) || check.problems.length > 0) return;
    setBusy(true);
    try {
      setBooked(await bookEntry(entryRequest(form, check, currency), files));
      restart(form.date);
      setFiles([]);
    } catch (failure) {
      setError(failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div ref={editor} className="flex flex-col gap-4">
      <KeptNotice restored={entry.restored} onDiscard={() => restart()} />
      {booked && <BookedNotice booked={booked} locale={locale} />}
      <div className="grid grid-cols-[12rem_1fr] gap-3">
        <DateField label={t("accounting.journal.date")} value={form.date} onChange={entry.setDate} />
        <Field label={t("accounting.journal.description")}>
          <input
            className={`${inputClass} ${tried && form.description.trim() === "" ? "border-red-600!" : ""}`}
            value={form.description}
            onChange={(event) => entry.setDescription(event.target.value)}
          />
        </Field>
      </div>
      <div ref={linesBox}>
        <EntryLinesTable
          entry={entry}
          accounts={live}
          check={check}
          tried={tried}
          currency={currency}
          units={choices}
          vatRegistered={vatRegistered}
          scaleOf={scaleOf}
          locale={locale}
          onAccountFocus={takeBalance}
        />
      </div>
      <div>
        <button type="button" className={secondaryButton} onClick={addLine}>
          {t("accounting.manualEntry.addLine")}
        </button>
      </div>
      <ChosenFiles files={files} onChange={setFiles} busy={busy} />
      <ProblemList check={check} tried={tried} wording={{ t, currency, scaleOf, locale }} />
      <ErrorNotice error={error} />
      <div className="flex gap-2">
        <button type="button" className={primaryButton} disabled={busy} onClick={() => void book()}>
          {busy ? t("common.loading") : t("accounting.manualEntry.book")}
        </button>
        <button type="button" className={secondaryButton} disabled={busy} onClick={clear}>
          {t("accounting.manualEntry.clear")}
        </button>
      </div>
    </div>
  );
}

function BookedNotice({ booked, locale }: { booked: BookedEntry; locale: string }) {
  const t = useText();
  return (
    <div
      role="status"
      data-testid="booked-notice"
      className="flex flex-col gap-1 rounded border border-green-200 bg-green-50 px-3 py-2 text-sm text-green-900"
    >
      <p>
        {t("accounting.manualEntry.booked", { number: booked.number, date: formatDate(booked.date, locale) })}{" "}
        <Link to={journalEntryAddress(booked.id)} className="font-medium underline">
          {t("accounting.manualEntry.showInJournal")}
        </Link>
      </p>
      {booked.filesFailed !== undefined && (
        <p className="text-red-700">
          {t("accounting.manualEntry.filesFailed")} {errorText(booked.filesFailed, t)}
        </p>
      )}
    </div>
  );
}

function ProblemList({ check, tried, wording }: { check: EntryCheck; tried: boolean; wording: ProblemWording }) {
  const { t } = wording;
  const problems = shownProblems(check.problems, tried);
  if (problems.length === 0) return null;
  return (
    <ul className="list-disc pl-5 text-sm text-red-700" data-testid="entry-problems">
      {problems.map((problem, index) => (
        <li key={index}>
          {problemText(problem, wording)}
          {isDateProblem(problem) && (
            <>
              {" "}
              <Link to={fiscalYearsPath()} className="underline">
                {t("accounting.nav.fiscalYears")}
              </Link>
            </>
          )}
        </li>
      ))}
    </ul>
  );
}
