// Importing contacts from a CSV file: the columns and values are checked against a preview of
// every line, and only the ticked lines become new contacts. Nothing is kept after leaving.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Link } from "react-router";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { FileChooser } from "../core/FileChooser";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import { contactsPaths, lookupListPaths } from "../records/paths";
import type { Contact, ListEntry } from "../records/types";
import { decodeText, guessTextEncoding, readCsv, type EncodingGuess, type TextEncodingName } from "./csvImport";
import { ImportColumnMapping } from "./ImportColumnMapping";
import { EncodingChoice } from "./EncodingChoice";
import {
  distinctMappedValues,
  guessColumnMapping,
  homeAddressColumns,
  listKindOfField,
  unusedColumns,
  type ColumnMapping,
  type ImportField,
  type MappableField,
} from "./importFields";
import { ImportPreview } from "./ImportPreview";
import { buildImportRows, type ContactImportRow, type DefaultType } from "./importRows";
import { runContactImport, type ImportProgress } from "./importRun";
import { isPicked, shownValueMappings, withOverrides, type ImportOutcome } from "./importScreen";
import { ImportValueMapping } from "./ImportValueMapping";
import type { ValueMappings } from "./importValues";
import { useCrmLists } from "./useCrmLists";

interface Sheet {
  fileName: string;
  bytes: Uint8Array;
  /** The encoding read and whether the guess was sure; the user may choose another 8-bit one. */
  encoding: EncodingGuess;
  titles: string[];
  rows: string[][];
  /** The file line of a quote that is never closed: all after it is in one cell. */
  unclosedQuoteLine?: number;
  /** The data row holding that cell. */
  unclosedQuoteRow?: number;
}

function parseSheet(fileName: string, bytes: Uint8Array, encoding: EncodingGuess): Sheet | undefined {
  try {
    const { rows: [titles, ...rows], unclosedQuoteLine, unclosedQuoteRow } = readCsv(decodeText(bytes, encoding.encoding));
    const dataRow = unclosedQuoteRow === undefined ? undefined : unclosedQuoteRow - 1;
    return rows.length > 0 ? { fileName, bytes, encoding, titles, rows, unclosedQuoteLine, unclosedQuoteRow: dataRow } : undefined;
  } catch {
    return undefined;
  }
}

async function readSheet(file: File): Promise<Sheet | undefined> {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    return parseSheet(file.name, bytes, guessTextEncoding(bytes));
  } catch {
    return undefined;
  }
}

/** True once the screen is left: a run then stops before its next contact. */
function useLeft(): () => boolean {
  const left = useRef(false);
  useEffect(() => {
    left.current = false;
    return () => {
      left.current = true;
    };
  }, []);
  return useCallback(() => left.current, []);
}

interface RunReport {
  outcome: (line: number, outcome: ImportOutcome) => void;
  progress: (progress: ImportProgress) => void;
  /** Lays what is pending into the screen's state now, as a run ends. */
  flush: () => void;
}

/** How often a running import's outcomes and progress reach the screen. */
const REPORT_EVERY_MS = 1000;

/**
 * A run's outcomes and progress, laid into the screen's state once a second: the service takes
 * contacts faster than a screen is drawn, and in the window every drawing also holds up the
 * requests sent while it is made, so that five drawings a second cost a quarter of the pace.
 */
function useRunReport(
  setOutcomes: (update: (previous: Record<number, ImportOutcome>) => Record<number, ImportOutcome>) => void,
  setProgress: (progress: ImportProgress) => void,
): RunReport {
  const pending = useRef<{ outcomes: Record<number, ImportOutcome>; progress?: ImportProgress }>({ outcomes: {} });
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  return useMemo(() => {
    const flush = () => {
      window.clearTimeout(timer.current);
      timer.current = undefined;
      const { outcomes, progress } = pending.current;
      pending.current = { outcomes: {} };
      setOutcomes((previous) => ({ ...previous, ...outcomes }));
      if (progress) setProgress(progress);
    };
    const schedule = () => {
      timer.current ??= window.setTimeout(flush, REPORT_EVERY_MS);
    };
    return {
      outcome: (line, outcome) => {
        pending.current.outcomes[line] = outcome;
        schedule();
      },
      progress: (next) => {
        pending.current.progress = next;
        schedule();
      },
      flush,
    };
  }, [setOutcomes, setProgress]);
}

export function ContactImportPage() {
  const t = useText();
  const contacts = useApiGet<Contact[]>(contactsPaths.list());
  const lists = useCrmLists();
  const [sheet, setSheet] = useState<Sheet>();
  const [unreadable, setUnreadable] = useState(false);
  const [mapping, setMapping] = useState<ColumnMapping>({});
  const [overrides, setOverrides] = useState<ValueMappings>({});
  const [defaultType, setDefaultType] = useState<DefaultType>("guess");
  const [ticks, setTicks] = useState<Record<number, boolean>>({});
  const [outcomes, setOutcomes] = useState<Record<number, ImportOutcome>>({});
  const [progress, setProgress] = useState<ImportProgress>();
  const [runError, setRunError] = useState<unknown>();
  // From the first lookup entry to the last contact: the progress shown lags a moment behind.
  const [runOn, setRunOn] = useState(false);
  const [sample, setSample] = useState(0);
  const mappingSection = useRef<HTMLDivElement>(null);
  const left = useLeft();
  const report = useRunReport(setOutcomes, setProgress);

  const homeAddress = useMemo(() => (sheet ? homeAddressColumns(sheet.titles, mapping) : {}), [sheet, mapping]);
  const unused = useMemo(
    () => (sheet ? unusedColumns(sheet.titles, sheet.rows, [...Object.values(mapping), ...Object.values(homeAddress)]) : []),
    [sheet, mapping, homeAddress],
  );
  const distinct = useMemo(() => (sheet ? distinctMappedValues(sheet.rows, mapping, homeAddress) : {}), [sheet, mapping, homeAddress]);
  const { groups, industries, salutations, titles } = lists;
  const importLists = useMemo(() => ({ groups, industries, salutations, titles }), [groups, industries, salutations, titles]);
  const values = useMemo(() => shownValueMappings(distinct, importLists, overrides), [distinct, importLists, overrides]);
  const rows = useMemo(
    () => (sheet ? buildImportRows(sheet.rows, mapping, values, { defaultType, unclosedQuoteRow: sheet.unclosedQuoteRow, homeAddress }, contacts.data ?? []) : []),
    [sheet, mapping, values, defaultType, homeAddress, contacts.data],
  );
  const picked = rows.filter((row) => isPicked(row, outcomes[row.line], ticks[row.line]));
  const failed = rows.filter((row) => outcomes[row.line]?.done === false);
  const doneCount = Object.values(outcomes).filter((outcome) => outcome.done).length;
  const running = runOn || (progress !== undefined && progress.done < progress.of);
  // The duplicate check needs the contacts and the lookup entries needs the lists: until both are
  // in, an import would post entries that exist and contacts already there.
  const readyToImport = contacts.data !== undefined && lists.loaded && !contacts.error && !lists.error;
  const nameOf = lists.nameOf;

  const showSheet = (read: Sheet | undefined) => {
    setUnreadable(false);
    setOutcomes({});
    setTicks({});
    setOverrides({});
    setSample(0);
    setProgress(undefined);
    setRunError(undefined);
    setSheet(read);
    setUnreadable(read === undefined);
    if (read) setMapping(guessColumnMapping(read.titles, read.rows));
  };
  const chooseFile = async (file: File | undefined) => {
    if (!file) return; // a cancelled choice keeps the file and what was imported from it
    showSheet(await readSheet(file));
  };
  // The same file read anew: what was chosen for the misread texts no longer fits.
  const chooseEncoding = (encoding: TextEncodingName) => {
    if (sheet) showSheet(parseSheet(sheet.fileName, sheet.bytes, { encoding, sure: false }));
  };

  const importRows = async (given: ContactImportRow[]) => {
    if (!sheet) return;
    setRunError(undefined);
    setRunOn(true);
    try {
      await runContactImport(given, {
        createEntry: (entry) => apiRequest<ListEntry>("POST", lookupListPaths(listKindOfField[entry.target]).list(), { name: entry.name }),
        reloadLists: (kinds) => kinds.forEach(lists.reload),
        rebuild: (created) => {
          const completed = withOverrides(overrides, created);
          setOverrides(completed);
          return buildImportRows(sheet.rows, mapping, shownValueMappings(distinct, importLists, completed), { defaultType, unclosedQuoteRow: sheet.unclosedQuoteRow, homeAddress }, []);
        },
        createContact: (contact) => apiRequest<Contact>("POST", contactsPaths.list(), contact),
        onOutcome: report.outcome,
        onProgress: report.progress,
        stopped: left,
      });
      contacts.reload();
    } catch (error) {
      setRunError(error);
    } finally {
      report.flush();
      setRunOn(false);
    }
  };

  // Stable, so that a tick or an imported line redraws only its own line of the preview.
  const showSampleFromPreview = useCallback((index: number) => {
    setSample(index);
    mappingSection.current?.scrollIntoView({ behavior: "smooth", block: "start" });
  }, []);
  const tick = useCallback((line: number, ticked: boolean) => setTicks((previous) => ({ ...previous, [line]: ticked })), []);
  const mapField = useCallback(
    (field: ImportField, column: number | undefined) =>
      setMapping((previous) => {
        const { [field]: _, ...others } = previous;
        return column === undefined ? others : { ...others, [field]: column };
      }),
    [],
  );
  const chooseValue = useCallback(
    (field: MappableField, value: string, meaning: string) => setOverrides((previous) => withOverrides(previous, { [field]: { [value]: meaning } })),
    [],
  );

  return (
    <div className="space-y-4 p-6" data-testid="contact-import">
      <Link to="/crm/contacts" className="text-sm underline">
        {t("crm.back")}
      </Link>
      <h1 className="text-xl font-semibold">{t("crm.import.title")}</h1>
      <p className="text-sm text-slate-600">{t("crm.import.help")}</p>
      <FileChooser label={t("crm.import.choose")} accept=".csv,.txt,text/csv" disabled={running} onChosen={([file]) => void chooseFile(file)} />
      {unreadable && (
        <p role="alert" className="text-sm text-red-700">
          {t("crm.import.unreadable")}
        </p>
      )}
      <ErrorNotice error={contacts.error ?? lists.error} />
      {sheet && (
        <>
          <p data-testid="import-read">
            {t("crm.import.read", { file: sheet.fileName, columns: sheet.titles.length }, sheet.rows.length)}
          </p>
          {!sheet.encoding.sure && <EncodingChoice value={sheet.encoding.encoding} disabled={running} onChoose={chooseEncoding} />}
          {sheet.unclosedQuoteLine !== undefined && (
            <p role="alert" className="text-sm text-red-700" data-testid="import-unclosed-quote">
              {t("crm.import.unclosedQuote", { line: sheet.unclosedQuoteLine })}
            </p>
          )}
          <ImportColumnMapping
            ref={mappingSection}
            titles={sheet.titles}
            rows={sheet.rows}
            unused={unused}
            built={rows}
            mapping={mapping}
            onMap={mapField}
            defaultType={defaultType}
            onDefaultType={setDefaultType}
            sample={sample}
            onSample={setSample}
            nameOf={nameOf}
          />
          {Object.keys(distinct).length > 0 && <ImportValueMapping distinct={distinct} values={values} lists={importLists} onChoose={chooseValue} />}
          <ImportPreview
            rows={rows}
            mapping={mapping}
            outcomes={outcomes}
            ticks={ticks}
            onTick={tick}
            sample={sample}
            onSample={showSampleFromPreview}
            nameOf={nameOf}
          />
          <ErrorNotice error={runError} />
          <div className="flex flex-wrap items-center gap-3">
            <button type="button" className={primaryButton} disabled={running || !readyToImport || picked.length === 0} onClick={() => void importRows(picked)}>
              {t("crm.import.send", {}, picked.length)}
            </button>
            {failed.length > 0 && !running && (
              <button type="button" className={secondaryButton} disabled={!readyToImport} onClick={() => void importRows(failed)}>
                {t("crm.import.retry", {}, failed.length)}
              </button>
            )}
            {progress && (
              <span className="text-sm" data-testid="import-progress">
                {running
                  ? t("crm.import.progress", { done: progress.done, of: progress.of })
                  : t("crm.import.finished", { done: doneCount, failed: failed.length })}
              </span>
            )}
          </div>
        </>
      )}
    </div>
  );
}
