// Which column of the file fills which contact field, seen on one line of the file at a time.
import { memo, useEffect, type Ref } from "react";
import { useText } from "../i18n";
import { inputClass, secondaryButton, Section } from "../kit";
import {
  cleanCell,
  columnLetter,
  contactImportFields,
  type ColumnMapping,
  type ImportField,
  type UnusedColumn,
} from "./importFields";
import type { ContactImportRow, DefaultType } from "./importRows";
import { onOneLine, previewCell } from "./importScreen";
import { ImportRowStatus } from "./ImportRowStatus";
import { SampleLineInput } from "./SampleLineInput";

interface ImportColumnMappingProps {
  titles: readonly string[];
  rows: readonly string[][];
  /** The columns holding data that no field takes. */
  unused: readonly UnusedColumn[];
  built: readonly ContactImportRow[];
  mapping: ColumnMapping;
  onMap: (field: ImportField, column: number | undefined) => void;
  defaultType: DefaultType;
  onDefaultType: (type: DefaultType) => void;
  /** The index of the data row shown. */
  sample: number;
  onSample: (index: number) => void;
  nameOf: (id: string) => string | undefined;
  ref?: Ref<HTMLDivElement>;
}

const FIRST_TABLE_FIELDS = 15;
const CHOICE_CELL_LENGTH = 30;

const shownCell = (cell: string | undefined) => onOneLine(cleanCell(cell));
const cut = (text: string, length: number) => (text.length > length ? `${text.slice(0, length)}…` : text);

/** A key typed into a field or with a modifier is the field's or the browser's, not a line change. */
function isLineKey(event: KeyboardEvent): boolean {
  if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return false;
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  const target = event.target as HTMLElement | null;
  return !(target && (target.closest("input, select, textarea") || target.isContentEditable));
}

function useLineKeys(sample: number, count: number, onSample: (index: number) => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isLineKey(event)) return;
      event.preventDefault();
      const next = sample + (event.key === "ArrowRight" ? 1 : -1);
      if (next >= 0 && next < count) onSample(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [sample, count, onSample]);
}

/** Redrawn only when what it shows changes, not with each tick or imported line of the preview. */
export const ImportColumnMapping = memo(function ImportColumnMapping(props: ImportColumnMappingProps) {
  const { ref, defaultType, onDefaultType, unused, ...tableProps } = props;
  const { rows, built, sample, onSample, mapping } = tableProps;
  const t = useText();
  useLineKeys(sample, rows.length, onSample);
  const fieldTables = [contactImportFields.slice(0, FIRST_TABLE_FIELDS), contactImportFields.slice(FIRST_TABLE_FIELDS)];

  return (
    <div ref={ref} className="scroll-mt-4">
      <Section title={t("crm.import.columns")}>
        <div className="space-y-3">
          <p className="text-sm text-slate-600">{t("crm.import.columnsHelp")}</p>
          {unused.length > 0 && <UnusedColumns columns={unused} />}
          <div className="sticky top-0 z-10 flex flex-wrap items-center gap-3 border-b border-slate-200 bg-white py-2">
            <button
              type="button"
              className={secondaryButton}
              disabled={sample === 0}
              onClick={() => onSample(sample - 1)}
            >
              {t("crm.import.previous")}
            </button>
            <SampleLineInput line={sample + 2} last={rows.length + 1} onMove={(line) => onSample(line - 2)} />
            <button
              type="button"
              className={secondaryButton}
              disabled={sample >= rows.length - 1}
              onClick={() => onSample(sample + 1)}
            >
              {t("crm.import.next")}
            </button>
            {built[sample] && <ImportRowStatus row={built[sample]} />}
            <span className="text-xs text-slate-500">{t("crm.import.sampleHint")}</span>
          </div>
          <div className="grid gap-4 2xl:grid-cols-2">
            {fieldTables.map((fields) => (
              <FieldTable key={fields[0]} fields={fields} {...tableProps} />
            ))}
          </div>
          {mapping.type === undefined && <DefaultTypeChoice value={defaultType} onChange={onDefaultType} />}
        </div>
      </Section>
    </div>
  );
});

function UnusedColumns({ columns }: { columns: readonly UnusedColumn[] }) {
  const t = useText();
  return (
    <div className="rounded border border-amber-300 bg-amber-50 p-2 text-sm" data-testid="unused-columns">
      <p>{t("crm.import.unused")}</p>
      <ul className="list-inside list-disc">
        {columns.map(({ column, title, example }) => (
          <li
            key={column}
          >{`${columnLetter(column)} · ${title || "—"} (${cut(onOneLine(example), CHOICE_CELL_LENGTH)})`}</li>
        ))}
      </ul>
    </div>
  );
}

const DEFAULT_TYPES = [
  ["guess", "crm.import.guessType"],
  ["company", "crm.types.company"],
  ["person", "crm.types.person"],
] as const;

function DefaultTypeChoice({ value, onChange }: { value: DefaultType; onChange: (type: DefaultType) => void }) {
  const t = useText();
  return (
    <fieldset className="flex flex-wrap items-center gap-4 text-sm">
      <legend className="float-left mr-2">{t("crm.import.everyRowIs")}</legend>
      {DEFAULT_TYPES.map(([type, label]) => (
        <label key={type} className="inline-flex items-center gap-1">
          <input type="radio" name="default-type" checked={value === type} onChange={() => onChange(type)} />
          {t(label)}
        </label>
      ))}
    </fieldset>
  );
}

type FieldTableProps = Omit<ImportColumnMappingProps, "ref" | "defaultType" | "onDefaultType" | "unused"> & {
  fields: readonly ImportField[];
};

function FieldTable({ fields, titles, rows, built, mapping, onMap, sample, nameOf }: FieldTableProps) {
  const t = useText();
  const sampleRow = rows[sample] ?? [];
  const choiceLabel = (title: string, column: number) => {
    const cell = shownCell(sampleRow[column]);
    return `${columnLetter(column)} · ${title || "—"}${cell ? ` (${cut(cell, CHOICE_CELL_LENGTH)})` : ""}`;
  };
  return (
    // Each field takes two rows: its column's select across the table, wide enough for the chosen
    // column's title and value, and below it what the file holds and what the contact gets.
    <table className="w-full text-left text-sm" data-testid="column-mapping">
      <thead className="text-slate-500">
        <tr>
          <th rowSpan={2} className="w-1/5 py-1 align-bottom">
            {t("crm.import.field")}
          </th>
          <th colSpan={2}>{t("crm.import.column")}</th>
        </tr>
        <tr>
          <th className="w-2/5 pb-1">{t("crm.import.inFile")}</th>
          <th className="w-2/5">{t("crm.import.becomes")}</th>
        </tr>
      </thead>
      {fields.map((field) => {
        const column = mapping[field];
        const label = t(`crm.import.targets.${field}`);
        return (
          <tbody key={field} className="border-t border-slate-100">
            <tr>
              <td rowSpan={2} className="py-1.5 pr-2 align-top">
                {label}
              </td>
              <td colSpan={2} className="pt-1">
                <select
                  aria-label={label}
                  className={inputClass}
                  value={column ?? ""}
                  onChange={(event) => onMap(field, event.target.value === "" ? undefined : Number(event.target.value))}
                >
                  <option value="">{t("crm.import.notImported")}</option>
                  {titles.map((title, index) => (
                    <option key={index} value={index}>
                      {choiceLabel(title, index)}
                    </option>
                  ))}
                </select>
              </td>
            </tr>
            <tr className="align-top">
              {/* A file's values may be long addresses and e-mails without a space: they wrap, the table stays in its card. */}
              <td className="pb-1.5 pr-2 text-slate-600 [overflow-wrap:anywhere]">
                {column === undefined ? "" : shownCell(sampleRow[column])}
              </td>
              <td className="[overflow-wrap:anywhere]" data-testid={`becomes-${field}`}>
                {built[sample] ? previewCell(field, built[sample], mapping, nameOf) : ""}
              </td>
            </tr>
          </tbody>
        );
      })}
    </table>
  );
}
