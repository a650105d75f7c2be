// A select of every known country, named in the interface language with its code, and a first
// choice for none: the import's country values use it, and so may any form with a country.
import { useLanguage } from "../i18n";
import { inputClass } from "../kit";
import { countryOptions } from "./importValues";

interface CountrySelectProps {
  /** A two-letter code, or empty for none. */
  value: string;
  onChange: (code: string) => void;
  /** The text of the first choice, which stands for no country. */
  noneLabel: string;
  label: string;
  disabled?: boolean;
  className?: string;
}

export function CountrySelect({ value, onChange, noneLabel, label, disabled, className = inputClass }: CountrySelectProps) {
  const language = useLanguage();
  const countries = countryOptions(language);
  return (
    <select aria-label={label} className={className} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      <option value="">{noneLabel}</option>
      {countries.map((country) => (
        <option key={country.code} value={country.code}>
          {`${country.name} (${country.code})`}
        </option>
      ))}
    </select>
  );
}
