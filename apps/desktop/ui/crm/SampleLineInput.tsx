import { useEffect, useState } from "react";
import { useText } from "../i18n";
import { inputClass } from "../kit";

interface SampleLineInputProps {
  /** The file line shown. */
  line: number;
  last: number;
  onMove: (line: number) => void;
}

/** The shown line's number, typed in; a number outside the file puts the current one back. */
export function SampleLineInput({ line, last, onMove }: SampleLineInputProps) {
  const t = useText();
  const [typed, setTyped] = useState(String(line));
  useEffect(() => setTyped(String(line)), [line]);

  const commit = () => {
    const wanted = Number(typed); // digits only; empty reads as 0
    const fits = wanted >= 2 && wanted <= last;
    if (fits) onMove(wanted);
    setTyped(String(fits ? wanted : line));
  };

  return (
    <span className="inline-flex items-center gap-2 text-sm">
      <label className="inline-flex items-center gap-2">
        {t("crm.import.sampleLine")}
        <input
          className={`${inputClass} max-w-16 text-right`}
          inputMode="numeric"
          value={typed}
          onChange={(event) => setTyped(event.target.value.replace(/\D/g, ""))}
          onBlur={commit}
          onKeyDown={(event) => {
            if (event.key === "Enter") commit();
          }}
        />
      </label>
      <span>{t("crm.import.sampleOf", { last })}</span>
    </span>
  );
}
