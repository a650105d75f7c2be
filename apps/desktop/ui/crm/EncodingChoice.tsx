// The 8-bit encoding of a file whose guess was not sure: Windows' or the Mac's.
import { useText } from "../i18n";
import { sizedInput } from "../kit";
import { eightBitEncodings, type TextEncodingName } from "./csvImport";

interface EncodingChoiceProps {
  value: TextEncodingName;
  disabled: boolean;
  onChoose: (encoding: TextEncodingName) => void;
}

export function EncodingChoice({ value, disabled, onChoose }: EncodingChoiceProps) {
  const t = useText();
  return (
    <div className="flex flex-wrap items-center gap-2 text-sm" data-testid="import-encoding">
      <label className="inline-flex items-center gap-2">
        {t("crm.import.encoding")}
        <select
          className={sizedInput("w-auto")}
          value={value}
          disabled={disabled}
          onChange={(event) => onChoose(event.target.value as TextEncodingName)}
        >
          {eightBitEncodings.map((encoding) => (
            <option key={encoding} value={encoding}>
              {t(`crm.import.encodings.${encoding}`)}
            </option>
          ))}
        </select>
      </label>
      <span className="text-slate-600">{t("crm.import.encodingUnsure")}</span>
    </div>
  );
}
