// Every line of the file as the contact it becomes, with its status and its tick.
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { Badge, Section } from "../kit";
import type { ColumnMapping } from "./importFields";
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

function LineStatus({ row, outcome }: { row: ContactImportRow; outcome: ImportOutcome | undefined }) {
  const t = useText();
  if (outcome?.done) return <Badge tone="green">{t("crm.import.imported", { number: outcome.number })}</Badge>;
  if (outcome) return <span className="text-red-700">{errorText(outcome.error, t)}</span>;
  return <ImportRowStatus row={row} />;
}

export function ImportPreview({ rows, mapping, outcomes, ticks, onTick, sample, onSample, nameOf }: ImportPreviewProps) {
  const t = useText();
  const fields = previewFields(rows, mapping);
  const duplicates = rows.filter((row) => row.duplicateOf).length;
  const problems = rows.filter((row) => row.problems.length > 0).length;
  const stickyLeft = "sticky left-0 bg-inherit px-2";

  return (
    <Section title={t("crm.import.preview")}>
      <p className="mb-2 text-sm" data-testid="import-summary">
        {t("crm.import.summary", { duplicates, problems }, rows.length)}
      </p>
      <div className="overflow-auto" style={{ maxHeight: "70vh" }}>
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
          <tbody>
            {rows.map((row, index) => {
              const outcome = outcomes[row.line];
              const importable = isImportable(row, outcome);
              const shade = index === sample ? "bg-sky-50" : "bg-white";
              return (
                <tr
                  key={row.line}
                  data-testid="preview-row"
                  className={`cursor-pointer border-t border-slate-100 ${shade} ${importable ? "" : "text-slate-400"}`}
                  onClick={() => onSample(index)}
                >
                  <td className={stickyLeft}>
                    <input
                      type="checkbox"
                      aria-label={t("crm.import.lineLabel", { line: row.line })}
                      checked={isPicked(row, outcome, ticks[row.line])}
                      disabled={!importable}
                      onClick={(event) => event.stopPropagation()}
                      onChange={(event) => onTick(row.line, event.target.checked)}
                    />
                  </td>
                  <td className="px-2 py-1">{row.line}</td>
                  <td className="whitespace-nowrap px-2">
                    <LineStatus row={row} outcome={outcome} />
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
            })}
          </tbody>
        </table>
      </div>
      <p className="mt-2 text-xs text-slate-500">{t("crm.import.newMark")}</p>
    </Section>
  );
}
