// What each value of the file's coded columns means here.
import { memo } from "react";
import { languages, useText, type Translate } from "../i18n";
import { inputClass, Section } from "../kit";
import { CountrySelect } from "../core/CountrySelect";
import {
  isListField,
  listKindOfField,
  mappableImportFields,
  type DistinctValues,
  type MappableField,
} from "./importFields";
import { meaningIn, NEW_ENTRY, type ImportLists, type ValueMappings } from "./importValues";

interface ImportValueMappingProps {
  distinct: DistinctValues;
  values: ValueMappings;
  lists: ImportLists;
  onChoose: (field: MappableField, value: string, meaning: string) => void;
}

interface Choice {
  value: string;
  label: string;
}

function choicesOf(field: Exclude<MappableField, "country">, raw: string, lists: ImportLists, t: Translate): Choice[] {
  if (isListField(field)) {
    return [
      { value: "", label: t("crm.import.ignore") },
      { value: NEW_ENTRY, label: t("crm.import.create", { name: raw }) },
      ...lists[listKindOfField[field]].map((entry) => ({ value: entry.id, label: entry.name })),
    ];
  }
  switch (field) {
    case "type":
      return [
        { value: "", label: t("crm.import.unknown") },
        { value: "company", label: t("crm.types.company") },
        { value: "person", label: t("crm.types.person") },
      ];
    case "lead":
      return [
        { value: "false", label: t("crm.import.no") },
        { value: "true", label: t("crm.import.yes") },
      ];
    case "language":
      return [
        { value: "", label: t("crm.import.ignore") },
        ...languages.map((language) => ({ value: language.code, label: language.name })),
      ];
  }
}

/** Redrawn only when the values or their meanings change. */
export const ImportValueMapping = memo(function ImportValueMapping({
  distinct,
  values,
  lists,
  onChoose,
}: ImportValueMappingProps) {
  const t = useText();
  const fields = mappableImportFields.filter((field) => (distinct[field]?.length ?? 0) > 0);

  return (
    <Section title={t("crm.import.values")}>
      <p className="mb-3 text-sm text-slate-600">{t("crm.import.valuesHelp")}</p>
      <div className="grid gap-4 lg:grid-cols-2">
        {fields.map((field) => {
          const label = t(`crm.import.targets.${field}`);
          return (
            <div key={field} data-testid={`values-${field}`}>
              <h3 className="mb-1 text-sm font-medium">{label}</h3>
              <table className="w-full text-sm">
                <tbody>
                  {distinct[field]!.map((raw) => (
                    <tr key={raw} className="border-t border-slate-100">
                      <td className="w-1/2 py-1 pr-2">{raw || "—"}</td>
                      <td>
                        {field === "country" ? (
                          <CountrySelect
                            label={`${label}: ${raw}`}
                            noneLabel={t("crm.import.unknown")}
                            value={meaningIn(values[field], raw)}
                            onChange={(code) => onChoose(field, raw, code)}
                          />
                        ) : (
                          <select
                            aria-label={`${label}: ${raw}`}
                            className={inputClass}
                            value={meaningIn(values[field], raw)}
                            onChange={(event) => onChoose(field, raw, event.target.value)}
                          >
                            {choicesOf(field, raw, lists, t).map((choice) => (
                              <option key={choice.value} value={choice.value}>
                                {choice.label}
                              </option>
                            ))}
                          </select>
                        )}
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          );
        })}
      </div>
    </Section>
  );
});
