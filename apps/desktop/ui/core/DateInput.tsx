import { useEffect, useRef, useState, type InputHTMLAttributes } from "react";
import { useText } from "../i18n";
import { dateFieldOrder, dateToField, parseDateField } from "./format";
import { useFormatLocale } from "./session";

export interface DateInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> {
  /** A stored date "YYYY-MM-DD", or "" for none. */
  value: string;
  /** Called with every parsed value; never with a text that is no date. */
  onChange: (value: string) => void;
}

/**
 * Whether every date field inside the element holds a date or nothing. Otherwise the first one
 * that does not shows its error and takes the focus, and the caller saves nothing: a text that
 * is no date must never be saved as if the field were empty or still held its last date.
 * Forms that save on submit need not ask: the browser refuses to submit them.
 */
export function datesReadable(within: HTMLElement | null): boolean {
  const unreadable = within?.querySelector<HTMLInputElement>("input[data-date-field]:invalid");
  if (!unreadable) return true;
  unreadable.reportValidity();
  return false;
}

/**
 * The shared date field: typed in the locale's order, reported as a stored date. A text that is
 * no date makes the field invalid for its form too (its custom validity), so a save is refused
 * there and then, with the field's error shown beneath it, and the typed text stays.
 */
export function DateInput({ value, onChange, className = "", onBlur, ...attributes }: DateInputProps) {
  const t = useText();
  const locale = useFormatLocale();
  const field = useRef<HTMLInputElement>(null);
  const [text, setText] = useState(() => dateToField(value, locale));
  // Set once a save was refused because of this field, until it holds a date again.
  const [refused, setRefused] = useState(false);

  // A new value from outside (or a new locale) replaces the text unless the text already says it.
  useEffect(() => {
    setText((typed) => (parseDateField(typed, locale) === value ? typed : dateToField(value, locale)));
  }, [value, locale]);

  const parsed = parseDateField(text, locale);
  const invalid = parsed === undefined;
  const error = t("common.date.invalid");
  useEffect(() => {
    field.current?.setCustomValidity(invalid ? error : "");
    if (!invalid) setRefused(false);
  }, [invalid, error]);
  const { order, separator } = dateFieldOrder(locale);
  const placeholder = order.map((part) => t(`common.date.${part}`)).join(separator);

  return (
    <>
      <input
        {...attributes}
        ref={field}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder={placeholder}
        value={text}
        data-date-field=""
        aria-invalid={invalid || undefined}
        title={invalid ? error : attributes.title}
        // Important, so the red beats the grey border and text colour the screen passes in.
        className={`${className} ${invalid ? "border-red-600! text-red-700!" : ""}`.trim()}
        onInvalid={() => setRefused(true)}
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
      {refused && invalid && (
        <span role="alert" className="mt-1 block text-xs text-red-700">
          {error}
        </span>
      )}
    </>
  );
}
