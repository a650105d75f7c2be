// The prices of units and foreign currencies in the accounting currency, day by day: live or
// archived, archive, and the entry row, which keeps its unit and day for the next price.
import { Archive } from "lucide-react";
import { useState, type FormEvent } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { formatDate } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useRunAndReload } from "../core/useRunAndReload";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, Section } from "../kit";
import { accountingCurrency } from "../records/helpers";
import { currenciesPath, pricesPaths } from "../records/paths";
import type { Currency, Price, Unit } from "../records/types";
import { ArchivedSwitch } from "./ArchivedSwitch";
import { DateField } from "./controls";
import { today } from "../core/dates";
import { priceableCodes, pricesByUnitNewestFirst, priceToSend } from "./unitsAndPrices";

export function PriceList({ units }: { units: Unit[] | undefined }) {
  const t = useText();
  const locale = useFormatLocale();
  const me = useMe();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const [showArchived, setShowArchived] = useState(false);
  const prices = useApiGet<Price[]>(pricesPaths.list({ deleted: showArchived }));
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const { error, setError, run } = useRunAndReload(prices.reload);
  const rows = pricesByUnitNewestFirst(prices.data ?? [], locale);
  const codes = priceableCodes(units ?? [], currencies.data ?? [], currency, locale);

  return (
    <Section
      title={t("accounting.prices.title")}
      actions={<ArchivedSwitch checked={showArchived} onChange={setShowArchived} />}
    >
      <div className="flex flex-col gap-3" data-testid="price-list">
        <p className="text-sm text-slate-500">{t("accounting.prices.help", { currency })}</p>
        <ErrorNotice
          error={error ?? prices.error ?? currencies.error}
          onReload={() => {
            setError(undefined);
            prices.reload();
            currencies.reload();
          }}
        />
        {prices.loading ? (
          <p>{t("common.loading")}</p>
        ) : prices.data && rows.length === 0 ? (
          <p className="text-sm text-slate-500">{t("common.empty")}</p>
        ) : (
          <table className="w-full text-sm">
            <tbody>
              {rows.map((price) => (
                <tr key={`${price.unit}/${price.date}`} className="border-t border-slate-100">
                  <td className="py-1 font-mono">{price.unit}</td>
                  <td className="whitespace-nowrap">{formatDate(price.date, locale)}</td>
                  <td className="text-right font-mono">{price.price}</td>
                  <td className="text-slate-500">{price.in}</td>
                  <td className="text-slate-500" title={t("accounting.prices.sourceHelp")}>
                    {price.source && t(`accounting.prices.source.${price.source}`)}
                  </td>
                  <td className="text-right">
                    {!showArchived && (
                      <button
                        type="button"
                        className="p-1"
                        title={t("accounting.archive")}
                        aria-label={t("accounting.archive")}
                        onClick={() => void run(() => apiRequest("DELETE", pricesPaths.one(price.unit, price.date)))}
                      >
                        <Archive size={14} aria-hidden />
                      </button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {!showArchived && (
          <PriceEntryRow
            codes={codes}
            currency={currency}
            onEnter={(unit, date, price) =>
              run(() => apiRequest("PUT", pricesPaths.one(unit, date), { price: priceToSend(price) }))
            }
          />
        )}
      </div>
    </Section>
  );
}

interface PriceEntryRowProps {
  codes: string[];
  currency: string;
  onEnter: (unit: string, date: string, price: string) => Promise<boolean>;
}

function PriceEntryRow({ codes, currency, onEnter }: PriceEntryRowProps) {
  const t = useText();
  const [chosen, setChosen] = useState("");
  const [date, setDate] = useState(today);
  const [price, setPrice] = useState("");
  // The first code stands chosen until another is picked (and again once the picked one is gone).
  const unit = codes.includes(chosen) ? chosen : (codes[0] ?? "");
  const complete = unit !== "" && date !== "" && price.trim() !== "";
  const enter = async (event: FormEvent) => {
    event.preventDefault();
    if (await onEnter(unit, date, price)) setPrice("");
  };
  return (
    // The unit's column is as wide as its longest code.
    <form
      className="grid grid-cols-[minmax(7rem,auto)_9rem_1fr_auto] items-end gap-2"
      onKeyDown={enterSubmitsNothing}
      onSubmit={(event) => void enter(event)}
    >
      <Field label={t("accounting.unit")}>
        <select className={`${inputClass} font-mono`} value={unit} onChange={(event) => setChosen(event.target.value)}>
          {codes.map((code) => (
            <option key={code} value={code}>
              {code}
            </option>
          ))}
        </select>
      </Field>
      <DateField label={t("accounting.prices.date")} value={date} onChange={setDate} />
      <Field label={t("accounting.prices.price", { currency })}>
        <input
          className={`${inputClass} font-mono`}
          inputMode="decimal"
          placeholder="0.93"
          value={price}
          onChange={(event) => setPrice(event.target.value)}
        />
      </Field>
      <button type="submit" className={primaryButton} disabled={!complete}>
        {t("accounting.prices.enter")}
      </button>
    </form>
  );
}
