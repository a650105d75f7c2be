// What the contact import screen holds and does: the file read, the columns and values mapped, the
// lines ticked, and the runs that create the contacts. The markup in ContactImportPage only shows it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { apiRequest } from "../core/api";
import { useApiGet } from "../core/useApiGet";
import { contactsPaths, lookupListPaths } from "../records/paths";
import type { Contact, ListEntry } from "../records/types";
import type { TextEncodingName } from "./csvImport";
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
import { buildImportRows, type ContactImportRow, type DefaultType } from "./importRows";
import { runContactImport, type ImportProgress } from "./importRun";
import { isPicked, shownValueMappings, withOverrides, type ImportOutcome } from "./importScreen";
import { parseSheet, readSheet, type Sheet } from "./importSheet";
import type { ValueMappings } from "./importValues";
import { useCrmLists } from "./useCrmLists";
import { useImportRunReport } from "./useImportRunReport";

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

export function useContactImport() {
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
  const report = useImportRunReport(setOutcomes, setProgress);

  const homeAddress = useMemo(() => (sheet ? homeAddressColumns(sheet.titles, mapping) : {}), [sheet, mapping]);
  const unused = useMemo(
    () =>
      sheet ? unusedColumns(sheet.titles, sheet.rows, [...Object.values(mapping), ...Object.values(homeAddress)]) : [],
    [sheet, mapping, homeAddress],
  );
  const distinct = useMemo(
    () => (sheet ? distinctMappedValues(sheet.rows, mapping, homeAddress) : {}),
    [sheet, mapping, homeAddress],
  );
  const { groups, industries, salutations, titles } = lists;
  const importLists = useMemo(
    () => ({ groups, industries, salutations, titles }),
    [groups, industries, salutations, titles],
  );
  const values = useMemo(
    () => shownValueMappings(distinct, importLists, overrides),
    [distinct, importLists, overrides],
  );
  const rows = useMemo(
    () =>
      sheet
        ? buildImportRows(
            sheet.rows,
            mapping,
            values,
            { defaultType, unclosedQuoteRow: sheet.unclosedQuoteRow, homeAddress },
            contacts.data ?? [],
          )
        : [],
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
        createEntry: (entry) =>
          apiRequest<ListEntry>("POST", lookupListPaths(listKindOfField[entry.target]).list(), { name: entry.name }),
        reloadLists: (kinds) => kinds.forEach(lists.reload),
        rebuild: (created) => {
          const completed = withOverrides(overrides, created);
          setOverrides(completed);
          return buildImportRows(
            sheet.rows,
            mapping,
            shownValueMappings(distinct, importLists, completed),
            { defaultType, unclosedQuoteRow: sheet.unclosedQuoteRow, homeAddress },
            [],
          );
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
  const tick = useCallback(
    (line: number, ticked: boolean) => setTicks((previous) => ({ ...previous, [line]: ticked })),
    [],
  );
  const mapField = useCallback(
    (field: ImportField, column: number | undefined) =>
      setMapping((previous) => {
        const { [field]: _, ...others } = previous;
        return column === undefined ? others : { ...others, [field]: column };
      }),
    [],
  );
  const chooseValue = useCallback(
    (field: MappableField, value: string, meaning: string) =>
      setOverrides((previous) => withOverrides(previous, { [field]: { [value]: meaning } })),
    [],
  );

  return {
    loadError: contacts.error ?? lists.error,
    sheet,
    unreadable,
    mapping,
    mapField,
    unused,
    defaultType,
    setDefaultType,
    sample,
    setSample,
    showSampleFromPreview,
    mappingSection,
    distinct,
    values,
    importLists,
    chooseValue,
    rows,
    outcomes,
    ticks,
    tick,
    picked,
    failed,
    doneCount,
    progress,
    running,
    runError,
    readyToImport,
    nameOf,
    chooseFile,
    chooseEncoding,
    importRows,
  };
}
