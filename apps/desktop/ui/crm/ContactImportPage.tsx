// Importing contacts from a CSV file: the columns and values are checked against a preview of
// every line, and only the ticked lines become new contacts. Nothing is kept after leaving.
import { Link } from "react-router";
import { ErrorNotice } from "../core/ErrorNotice";
import { FileChooser } from "../core/FileChooser";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import { contactListPath } from "../screenPaths/crm";
import { EncodingChoice } from "./EncodingChoice";
import { ImportColumnMapping } from "./ImportColumnMapping";
import { ImportPreview } from "./ImportPreview";
import { ImportValueMapping } from "./ImportValueMapping";
import { useContactImport } from "./useContactImport";

export function ContactImportPage() {
  const t = useText();
  const {
    loadError,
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
  } = useContactImport();

  return (
    <div className="space-y-4 p-6" data-testid="contact-import">
      <Link to={contactListPath()} className="text-sm underline">
        {t("crm.back")}
      </Link>
      <h1 className="text-xl font-semibold">{t("crm.import.title")}</h1>
      <p className="text-sm text-slate-600">{t("crm.import.help")}</p>
      <FileChooser
        label={t("crm.import.choose")}
        accept=".csv,.txt,text/csv"
        disabled={running}
        onChosen={([file]) => void chooseFile(file)}
      />
      {unreadable && (
        <p role="alert" className="text-sm text-red-700">
          {t("crm.import.unreadable")}
        </p>
      )}
      <ErrorNotice error={loadError} />
      {sheet && (
        <>
          <p data-testid="import-read">
            {t("crm.import.read", { file: sheet.fileName, columns: sheet.titles.length }, sheet.rows.length)}
          </p>
          {!sheet.encoding.sure && (
            <EncodingChoice value={sheet.encoding.encoding} disabled={running} onChoose={chooseEncoding} />
          )}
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
          {Object.keys(distinct).length > 0 && (
            <ImportValueMapping distinct={distinct} values={values} lists={importLists} onChoose={chooseValue} />
          )}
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
            <button
              type="button"
              className={primaryButton}
              disabled={running || !readyToImport || picked.length === 0}
              onClick={() => void importRows(picked)}
            >
              {t("crm.import.send", {}, picked.length)}
            </button>
            {failed.length > 0 && !running && (
              <button
                type="button"
                className={secondaryButton}
                disabled={!readyToImport}
                onClick={() => void importRows(failed)}
              >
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
