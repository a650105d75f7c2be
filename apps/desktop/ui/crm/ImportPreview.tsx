// Every line of the file as the contact it becomes, with its status and its tick. A file of
// thousands of lines draws only the lines in view, and a tick or an imported line redraws only
// its own line.
import { memo, useMemo } from "react";
import { errorText } from "../core/errorText";
import { WindowedBody } from "../core/WindowedBody";
import { useText } from "../i18n";
import { Badge, Section, stickyKeyCell } from "../kit";
import type { ColumnMapping, ImportField } from "./importFields";
import type { ContactImportRow } from "./importRows";
import { isImportable, isPicked, previewCell, previewFields, type ImportOutcome } from "./importScreen";
import { ImportRowStatus } from "./ImportRowStatus";

interface ImportPreviewProps {
  rows: readonly ContactImportRow[];
  mapping: ColumnMapping;
  outcomes: Readonly<Record<number, ImportOutcome>>;
  ticks: Readonly<Record<number, boolean>>;
  onTick: (line: number, ticked: boolean) => void;
  /** The index of the data row shown in the column mapping. */
  sample: number;
  onSample: (index: number) => void;
  nameOf: (id: string) => string | undefined;
}

const stickyLeft = `${stickyKeyCell} px-2`;
/** Every line is one line of text high, so the blank rows that stand in for lines out of view are exact. */
const LINE_HEIGHT = 30;
/** The preview scrolls inside a box of this share of the window's height. */
const VIEW_SHARE = 0.7;

function LineStatus({ row, outcome }: { row: ContactImportRow; outcome: ImportOutcome | undefined }) {
  const t = useText();
  if (outcome?.done) return <Badge tone="green">{t("crm.import.imported", { number: outcome.number })}</Badge>;
  if (outcome) return <span className="text-red-700">{errorText(outcome.error, t)}</span>;
  return <ImportRowStatus row={row} />;
}

interface PreviewLineProps {
  row: ContactImportRow;
  index: number;
  fields: readonly ImportField[];
  mapping: ColumnMapping;
  outcome: ImportOutcome | undefined;
  picked: boolean;
  isSample: boolean;
  onTick: (line: number, ticked: boolean) => void;
  onSample: (index: number) => void;
  nameOf: (id: string) => string | undefined;
}

const PreviewLine = memo(function PreviewLine({
  row,
  index,
  fields,
  mapping,
  outcome,
  picked,
  isSample,
  onTick,
  onSample,
  nameOf,
}: PreviewLineProps) {
  const t = useText();
  const importable = isImportable(row, outcome);
  return (
    <tr
      style={{ height: LINE_HEIGHT }}
      data-testid="preview-row"
      className={`cursor-pointer whitespace-nowrap border-t border-slate-100 ${isSample ? "bg-sky-50" : "bg-white"} ${importable ? "" : "text-slate-400"}`}
      onClick={() => onSample(index)}
    >
      <td className={stickyLeft}>
        <input
          type="checkbox"
          aria-label={t("crm.import.lineLabel", { line: row.line })}
          checked={picked}
          disabled={!importable}
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => onTick(row.line, event.target.checked)}
        />
      </td>
      <td className="px-2 py-1">{row.line}</td>
      <td className="px-2">
        {/* One line per row, so that every row has the same height. */}
        <div className="w-max">
          <LineStatus row={row} outcome={outcome} />
        </div>
      </td>
      {fields.map((field) => {
        const text = previewCell(field, row, mapping, nameOf);
        return (
          <td key={field} className="max-w-48 truncate px-2" title={text}>
            {text}
          </td>
        );
      })}
    </tr>
  );
});

export function ImportPreview({
  rows,
  mapping,
  outcomes,
  ticks,
  onTick,
  sample,
  onSample,
  nameOf,
}: ImportPreviewProps) {
  const t = useText();
  const fields = useMemo(() => previewFields(rows, mapping), [rows, mapping]);
  // A line just imported is like the contact it became, which it is not said to be.
  const imported = useMemo(() => rows.filter((row) => outcomes[row.line]?.done).length, [rows, outcomes]);
  const duplicates = useMemo(
    () => rows.filter((row) => row.duplicateOf && !outcomes[row.line]?.done).length,
    [rows, outcomes],
  );
  const problems = useMemo(() => rows.filter((row) => row.problems.length > 0).length, [rows]);
  const columns = fields.length + 3;

  return (
    <Section title={t("crm.import.preview")}>
      <p className="mb-2 text-sm" data-testid="import-summary">
        {imported > 0
          ? t("crm.import.summaryImported", { imported, duplicates, problems }, rows.length)
          : t("crm.import.summary", { duplicates, problems }, rows.length)}
      </p>
      <div className="overflow-auto" style={{ maxHeight: `${VIEW_SHARE * 100}vh` }}>
        <table className="w-full text-left text-sm" data-testid="import-preview">
          <thead className="sticky top-0 z-10 bg-white text-slate-500">
            <tr>
              <th className={stickyLeft} />
              <th className="px-2 py-1">{t("crm.import.line")}</th>
              <th className="px-2">{t("crm.import.status")}</th>
              {fields.map((field) => (
                <th key={field} className="whitespace-nowrap px-2">
                  {t(`crm.import.targets.${field}`)}
                </th>
              ))}
            </tr>
          </thead>
          <WindowedBody rows={rows} rowKey={(row) => String(row.line)} columns={columns}>
            {(row, index) => {
              const outcome = outcomes[row.line];
              return (
                <PreviewLine
                  key={row.line}
                  row={row}
                  index={index}
                  fields={fields}
                  mapping={mapping}
                  outcome={outcome}
                  picked={isPicked(row, outcome, ticks[row.line])}
                  isSample={index === sample}
                  onTick={onTick}
                  onSample={onSample}
                  nameOf={nameOf}
                />
              );
            }}
          </WindowedBody>
        </table>
      </div>
      <p className="mt-2 text-xs text-slate-500">{t("crm.import.newMark")}</p>
    </Section>
  );
}
