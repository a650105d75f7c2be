// The choice of a VAT period: its kind, its year and, below a year, which period of the year.
import { formatDate } from "../core/format";
import { useText } from "../i18n";
import { Field, inputClass } from "../kit";
import { today } from "../core/dates";
import {
  vatPeriodKind,
  vatPeriodKinds,
  vatPeriodNumber,
  vatPeriodsOfYear,
  type VatPeriod,
  type VatPeriodKind,
} from "./vat";
import { periodInYear, periodOfKind, vatPeriodLabel, vatYearChoices } from "./vatReturn";

export interface VatPeriodPickerProps {
  period: VatPeriod;
  onChange: (period: VatPeriod) => void;
  loc: string;
}

export function VatPeriodPicker({ period, onChange, loc }: VatPeriodPickerProps) {
  const t = useText();
  const day = today();
  const kind = vatPeriodKind(period);
  const year = Number(period.from.slice(0, 4));
  const periods = vatPeriodsOfYear(kind, year);
  return (
    <div className="flex flex-wrap items-end gap-3">
      <Field label={t("accounting.vat.kind")}>
        <select
          className={inputClass}
          value={kind}
          onChange={(event) => onChange(periodOfKind(event.target.value as VatPeriodKind, year, day))}
        >
          {vatPeriodKinds.map((choice) => (
            <option key={choice} value={choice}>
              {t(`accounting.vat.kinds.${choice}`)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={t("accounting.vat.year")}>
        <select
          className={inputClass}
          value={year}
          onChange={(event) => onChange(periodInYear(period, Number(event.target.value)))}
        >
          {vatYearChoices(period, day).map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
      </Field>
      {kind !== "year" && (
        <Field label={t("accounting.vat.period")}>
          <select
            className={inputClass}
            value={vatPeriodNumber(period) - 1}
            onChange={(event) => onChange(periods[Number(event.target.value)])}
          >
            {periods.map((choice, index) => (
              <option key={choice.from} value={index}>
                {vatPeriodLabel(choice, t, loc)}
              </option>
            ))}
          </select>
        </Field>
      )}
      <span className="pb-2 text-sm text-slate-600" data-testid="vat-period-days">
        {`${formatDate(period.from, loc)} – ${formatDate(period.to, loc)}`}
      </span>
    </div>
  );
}
