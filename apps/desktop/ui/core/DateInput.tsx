import { useEffect, useState, type InputHTMLAttributes } from "react";
import { useText } from "../i18n";
import { dateFieldOrder, dateToField, parseDateField } from "./format";
import { useFormatLocale } from "./session";

export interface DateInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> {
  /** A stored date "YYYY-MM-DD", or "" for none. */
  value: string;
  /** Called with every parsed value; never with a text that is no date. */
  onChange: (value: string) => void;
}

/** The shared date field: typed in the locale's order, reported as a stored date. */
export function DateInput({ value, onChange, className = "", onBlur, ...attributes }: DateInputProps) {
  const t = useText();
  const locale = useFormatLocale();
  const [text, setText] = useState(() => dateToField(value, locale));

  // A new value from outside (or a new locale) replaces the text unless the text already says it.
  useEffect(() => {
    setText((typed) => (parseDateField(typed, locale) === value ? typed : dateToField(value, locale)));
  }, [value, locale]);

  const parsed = parseDateField(text, locale);
  const invalid = parsed === undefined;
  const { order, separator } = dateFieldOrder(locale);
  const placeholder = order.map((part) => t(`common.date.${part}`)).join(separator);

  return (
    <input
      {...attributes}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={placeholder}
      value={text}
      aria-invalid={invalid || undefined}
      title={invalid ? t("common.date.invalid") : attributes.title}
      // Important, so the red beats the grey border and text colour the screen passes in.
      className={`${className} ${invalid ? "border-red-600! text-red-700!" : ""}`.trim()}
      onChange={(event) => {
        const typed = event.target.value;
        setText(typed);
        const date = parseDateField(typed, locale);
        if (date !== undefined) onChange(date);
      }}
      onBlur={(event) => {
        if (parsed) setText(dateToField(parsed, locale));
        onBlur?.(event);
      }}
    />
  );
}
