// bexio's journal booked into the service's: what it found, the exchange accounts whose entries
// are revaluations, and the run that posts only the entries whose source the books lack.
import { useMemo } from "react";
import { Link } from "react-router";
import { apiRequest } from "../core/api";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { DetailRow } from "../kit";
import { entriesPaths } from "../records/paths";
import type { EntryAlreadyBooked } from "../records/types";
import { newAccountPath } from "../screenPaths/accounting";
import type { StepProps } from "./ContactsStep";
import { ImportStepFooter, ImportTallyLine } from "./ImportStepParts";
import { bexioImportStore, isAbortingImportError, type RunControl } from "./importStore";
import {
  exchangeAccountSuggestions,
  type ExchangeAccountSuggestion,
  type JournalImportEntry,
  type JournalImportResult,
  problemGroups,
  type ProblemGroup,
} from "./journalEntries";
import { JournalExportInput } from "./JournalExportInput";
import { bookedSources, useJournalBasis, useJournalResult } from "./useJournalBasis";

const PROBLEMS_SHOWN = 20;
/** Of the journal lines with one problem, the first ones named. */
const LINES_NAMED = 10;

/** A problem, the journal lines that have it, and for an account missing from the chart the way to add it. */
function ProblemLine({ group }: { group: ProblemGroup }) {
  const t = useText();
  const problem = t(`accounting.journalImport.problems.${group.code}`, { value: group.value });
  const lines = group.lines.slice(0, LINES_NAMED).join(", ") + (group.lines.length > LINES_NAMED ? ", …" : "");
  return (
    <li>
      {group.lines.length > 0 ? t("bexioImport.journal.problemLines", { problem, lines }) : problem}
      {group.code === "accountUnknown" && (
        <>
          {" "}
          <Link to={newAccountPath(group.value)} className="underline">
            {t("bexioImport.journal.addToChart", { account: group.value })}
          </Link>
        </>
      )}
    </li>
  );
}

/** What the service takes of an entry to book. */
const entryBody = (entry: JournalImportEntry) => ({
  date: entry.date,
  description: entry.description,
  source: entry.source,
  postings: entry.postings,
  ...(entry.revaluation ? { revaluation: true } : {}),
});

async function bookEntries(toBook: readonly JournalImportEntry[], run: RunControl): Promise<void> {
  for (const [index, entry] of toBook.entries()) {
    if (run.stopped()) return;
    run.setProgress(index, toBook.length);
    try {
      const answer = await apiRequest<Partial<EntryAlreadyBooked>>("POST", entriesPaths.list(), entryBody(entry));
      run.count(answer.entryId !== undefined ? "already" : "done");
    } catch (failure) {
      if (isAbortingImportError(failure)) throw failure;
      run.count("failed", failure);
    }
  }
}

function ExchangeAccounts({
  suggestions,
  ticked,
  revaluations,
  disabled,
}: {
  suggestions: ExchangeAccountSuggestion[];
  ticked: ReadonlySet<string>;
  revaluations: number;
  disabled: boolean;
}) {
  const t = useText();
  const toggle = (number: string, on: boolean) => {
    const next = new Set(ticked);
    if (on) next.add(number);
    else next.delete(number);
    bexioImportStore.setState({ exchangeAccounts: [...next] });
  };
  return (
    <fieldset className="space-y-2 rounded border border-slate-200 p-3 text-sm" data-testid="bexio-exchange-accounts">
      <legend className="px-1 font-medium">{t("bexioImport.journal.exchangeAccounts")}</legend>
      <p className="text-slate-600">{t("bexioImport.journal.exchangeHelp")}</p>
      {suggestions.map((suggestion) => (
        <label key={suggestion.number} className="flex items-center gap-2">
          <input
            type="checkbox"
            checked={ticked.has(suggestion.number)}
            disabled={disabled}
            onChange={(event) => toggle(suggestion.number, event.target.checked)}
          />
          {`${suggestion.number} ${suggestion.name} (${suggestion.entries})`}
        </label>
      ))}
      <p>{t("bexioImport.journal.revaluations", {}, revaluations)}</p>
    </fieldset>
  );
}

function Counts({ rows, result, toBook }: { rows: number; result: JournalImportResult; toBook: number }) {
  const t = useText();
  return (
    <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1" data-testid="bexio-journal-counts">
      <DetailRow label={t("bexioImport.journal.rows")} value={String(rows)} />
      <DetailRow label={t("bexioImport.journal.entries")} value={String(result.entries.length)} />
      <DetailRow label={t("bexioImport.journal.todo")} value={String(toBook)} />
      <DetailRow label={t("bexioImport.journal.zero")} value={String(result.zeroRows.length)} />
    </dl>
  );
}

export function JournalStep({ read, runner, onNext }: StepProps) {
  const t = useText();
  const basis = useJournalBasis();
  const chosen = bexioImportStore((state) => state.exchangeAccounts);
  const openingLabel = t("bexioImport.reference.opening");
  const first = useJournalResult(basis, read, openingLabel);
  const suggestions = useMemo(
    () => (first && basis.accounts ? exchangeAccountSuggestions(first, basis.accounts, basis.currency) : []),
    [first, basis.accounts, basis.currency],
  );
  const exchange = useMemo(
    () =>
      new Set(
        chosen ?? suggestions.filter((suggestion) => suggestion.suggested).map((suggestion) => suggestion.number),
      ),
    [chosen, suggestions],
  );
  const rebuilt = useJournalResult(basis, read, openingLabel, exchange.size > 0 ? exchange : undefined);
  const result = exchange.size > 0 ? rebuilt : first;
  const booked = useMemo(() => bookedSources(basis.entries), [basis.entries]);
  const toBook = useMemo(() => result?.entries.filter((entry) => !booked.has(entry.source)) ?? [], [result, booked]);
  const clean = result !== undefined && result.problems.length === 0;
  const foreignFile =
    basis.sheetMode && clean && result.entries.length > 0 && result.entries.every((entry) => !booked.has(entry.source));

  const importJournal = () =>
    runner.run("journal", async (run) => {
      await bookEntries(toBook, run);
      basis.reloadEntries();
    });

  const waiting = !basis.loaded || (!basis.sheetMode && result === undefined);
  return (
    <div className="space-y-3">
      {basis.error !== undefined && <p className="text-sm text-red-700">{errorText(basis.error, t)}</p>}
      {basis.sheetMode && (
        <div className="space-y-2">
          <p className="text-sm">{t("bexioImport.journal.fromFile")}</p>
          <JournalExportInput disabled={runner.running} />
          {foreignFile && <p className="text-sm text-red-700">{t("bexioImport.files.exportOther")}</p>}
        </div>
      )}
      {waiting && basis.error === undefined && <p className="text-sm text-slate-500">{t("common.loading")}</p>}
      {result && (
        <>
          <Counts
            rows={basis.sheetMode ? result.rowCount : read.journal.length}
            result={result}
            toBook={toBook.length}
          />
          {!basis.sheetMode && <p className="text-sm text-slate-600">{t("bexioImport.journal.grouping")}</p>}
          {result.openingAccount === undefined && result.problems.length === 0 && (
            <p className="text-sm text-amber-700">{t("bexioImport.journal.noOpeningAccount")}</p>
          )}
          {suggestions.length > 0 && (
            <ExchangeAccounts
              suggestions={suggestions}
              ticked={exchange}
              revaluations={result.entries.filter((entry) => entry.revaluation).length}
              disabled={runner.running}
            />
          )}
          {result.problems.length > 0 && (
            <ul className="list-disc pl-5 text-sm text-red-700" data-testid="bexio-journal-problems">
              {problemGroups(result.problems)
                .slice(0, PROBLEMS_SHOWN)
                .map((group) => (
                  <ProblemLine key={`${group.code} ${group.value}`} group={group} />
                ))}
            </ul>
          )}
        </>
      )}
      <ImportTallyLine step="journal" />
      <ImportStepFooter
        runner={runner}
        importLabel={t("bexioImport.journal.import", {}, toBook.length)}
        canImport={clean && toBook.length > 0 && !foreignFile}
        onImport={result ? () => void importJournal() : undefined}
        onNext={onNext}
      />
    </div>
  );
}
