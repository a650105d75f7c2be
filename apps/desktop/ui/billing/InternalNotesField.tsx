import { useId } from "react";
import { useText } from "../i18n";
import { inputClass } from "../kit";
import { invoiceNotesMax } from "./calc";

/** Notes kept with an invoice for the company's own use. */
export function InternalNotesField({
  value,
  onChange,
  help,
}: {
  value: string;
  onChange: (value: string) => void;
  help?: string;
}) {
  const t = useText();
  const helpId = useId();
  return (
    <div>
      <label className="block">
        <span className="mb-1 block text-xs text-slate-500">{t("billing.notes.title")}</span>
        <textarea
          className={`${inputClass} min-h-20`}
          maxLength={invoiceNotesMax}
          aria-describedby={helpId}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      </label>
      <p id={helpId} className="mt-1 text-xs text-slate-500">
        {help ?? t("billing.notes.help")}
      </p>
    </div>
  );
}
