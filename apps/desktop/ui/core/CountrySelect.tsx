// A select of every known country, named in the interface language with its code (the select's
// own typing finds one by its name), and a first choice for none: the contact form, the company
// settings and the import's country values use it. A stored code that is no known
// country stays shown as it is, for the form's check to name it.
import { useLanguage, useText } from "../i18n";
import { inputClass } from "../kit";
import { countryOptions, unknownCountry } from "./countries";

interface CountrySelectProps {
  /** A two-letter code, or empty for none. */
  value: string;
  onChange: (code: string) => void;
  label: string;
  /** The text of the first choice, which stands for no country. */
  noneLabel?: string;
  className?: string;
}

export function CountrySelect({ value, onChange, label, noneLabel, className = inputClass }: CountrySelectProps) {
  const t = useText();
  const language = useLanguage();
  const code = value.trim().toUpperCase();
  const unknown = unknownCountry(code);
  return (
    <select aria-label={label} className={className} value={code} onChange={(event) => onChange(event.target.value)}>
      <option value="">{noneLabel ?? t("crm.noCountry")}</option>
      {unknown !== undefined && <option value={unknown}>{unknown}</option>}
      {countryOptions(language).map((country) => (
        <option key={country.code} value={country.code}>
          {`${country.name} (${country.code})`}
        </option>
      ))}
    </select>
  );
}
