import { useText } from "../i18n";
import { Badge } from "../kit";
import type { ContactImportRow } from "./importRows";

/** A line's problems in red, what it loses and the contact or line it likely repeats in amber. */
export function ImportRowStatus({ row }: { row: ContactImportRow }) {
  const t = useText();
  const { duplicateOf } = row;
  return (
    <span className="inline-flex flex-wrap gap-1" data-testid="row-status">
      {row.problems.map((code) => (
        <Badge key={code} tone="red">
          {t(`crm.import.problems.${code}`)}
        </Badge>
      ))}
      {row.warnings.map((code) => (
        <Badge key={code} tone="amber">
          {t(`crm.import.warnings.${code}`)}
        </Badge>
      ))}
      {duplicateOf && (
        <Badge tone="amber">
          {"number" in duplicateOf
            ? t("crm.import.duplicateOfContact", { number: duplicateOf.number })
            : t("crm.import.duplicateOfLine", { line: duplicateOf.line })}
        </Badge>
      )}
    </span>
  );
}
