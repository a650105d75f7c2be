// The date, currency and valuation controls that the accounting and report screens share.
import { useApiGet } from "../core/useApiGet";
import { DateInput } from "../core/DateInput";
import { useText } from "../i18n";
import { Field, inputClass } from "../kit";
import { currenciesPath, type Valuation } from "../records/paths";
import type { Currency } from "../records/types";
import { currencyOrder } from "./currencies";

export interface DateFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  /**
   * For a date the screen takes a default for when none is given: a field emptied to type
   * another date passes nothing on, so the default does not come back into it under the keys.
   */
  neverBlank?: boolean;
}

export function DateField({ label, value, onChange, neverBlank = false }: DateFieldProps) {
  return (
    <Field label={label}>
      <DateInput
        value={value}
        onChange={(date) => (date !== "" || !neverBlank) && onChange(date)}
        className={inputClass}
      />
    </Field>
  );
}

export interface CurrencySelectProps {
  label: string;
  value: string;
  onChange: (code: string) => void;
  /** The accounting currency, offered first and before the list has loaded. */
  accounting: string;
  /** Offers "Quantities only", the empty value, first. */
  allowNone?: boolean;
}

export function CurrencySelect({ label, value, onChange, accounting, allowNone }: CurrencySelectProps) {
  const t = useText();
  const { data } = useApiGet<Currency[]>(currenciesPath());
  const { top, rest } = currencyOrder(data?.map((currency) => currency.code) ?? [], accounting);
  return (
    <Field label={label}>
      <select value={value} onChange={(event) => onChange(event.target.value)} className={inputClass}>
        {allowNone && <option value="">{t("accounting.valuation.none")}</option>}
        {top.map((code) => (
          <option key={code} value={code}>
            {code}
          </option>
        ))}
        {rest.length > 0 && (
          <optgroup label={t("accounting.valuation.otherCurrencies")}>
            {rest.map((code) => (
              <option key={code} value={code}>
                {code}
              </option>
            ))}
          </optgroup>
        )}
      </select>
    </Field>
  );
}

export type { Valuation };

export const valuations: readonly Valuation[] = ["booked", "closing"];

export function ValuationSelect({ value, onChange }: { value: Valuation; onChange: (value: Valuation) => void }) {
  const t = useText();
  return (
    <Field label={t("accounting.valuation.basis")}>
      <select
        value={value}
        title={t("accounting.valuation.basisHelp")}
        onChange={(event) => onChange(event.target.value as Valuation)}
        className={inputClass}
      >
        {valuations.map((valuation) => (
          <option key={valuation} value={valuation}>
            {t(`accounting.valuation.${valuation}`)}
          </option>
        ))}
      </select>
    </Field>
  );
}
