// The VAT rate of an invoice line or a product: a select of the offered rates where the company
// charges the Swiss rates, a free text for any other rate.
import { useLayoutEffect, useRef, useState } from "react";
import { withPercentSign } from "../core/format";
import { useText } from "../i18n";
import { inputClass } from "../kit";
import { formatRate, offeredVatRates } from "./calc";
import { vatChoice } from "./invoiceLines";

/** The choice of the select that turns it into a text field, for a rate not offered (7.7 of a service before 2024). */
const otherRate = "other";

/**
 * A Swiss rate that is offered as a choice, any other rate as free text. The field keeps its kind
 * while it has the focus, so that emptying a rate to type another does not swap it under the keys.
 */
export function VatField({
  value,
  label,
  country,
  onChange,
}: {
  value: string;
  label: string;
  country: string;
  onChange: (value: string) => void;
}) {
  const t = useText();
  const [focused, setFocused] = useState<"select" | "text">();
  const shown = vatChoice(value, country);
  const kind = focused ?? (shown === undefined ? "text" : "select");
  const text = useRef<HTMLInputElement>(null);
  const [typeOther, setTypeOther] = useState(false);
  useLayoutEffect(() => {
    if (!typeOther) return;
    setTypeOther(false);
    text.current?.focus();
    text.current?.select();
  }, [typeOther]);

  if (kind === "text") {
    return (
      <input
        ref={text}
        className={inputClass}
        aria-label={label}
        value={value}
        onFocus={() => setFocused("text")}
        onBlur={() => setFocused(undefined)}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  }
  return (
    // As wide as its column, not as its longest choice.
    <select
      className={inputClass}
      aria-label={label}
      value={shown ?? otherRate}
      onFocus={() => setFocused("select")}
      onBlur={() => setFocused(undefined)}
      onChange={(event) => {
        if (event.target.value !== otherRate) return onChange(event.target.value);
        setFocused("text");
        setTypeOther(true);
      }}
    >
      {offeredVatRates.map((rate) => (
        <option key={rate} value={formatRate(rate)}>
          {withPercentSign(formatRate(rate))}
        </option>
      ))}
      <option value={otherRate}>{t("billing.otherVatRate")}</option>
    </select>
  );
}
