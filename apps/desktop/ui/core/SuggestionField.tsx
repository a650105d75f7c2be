// A text field with a list of suggestions under it: the list opens on focus and typing, arrows move
// the active suggestion, Enter (and Tab, where asked) picks it once something is typed or the arrows
// chose it, a mouse press picks one before the field's blur closes the list. A bare Enter in a field
// left as it was is the form's (it moves on in a line), so it never books the list's first entry.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { inputClass } from "../kit";

const CLOSE_DELAY_MS = 150;

export interface SuggestionFieldProps<T> {
  label: string;
  placeholder?: string;
  value: string;
  suggestions: readonly T[];
  keyOf: (item: T) => string;
  render: (item: T) => ReactNode;
  onType: (text: string) => void;
  onPick: (item: T) => void;
  onFocus?: () => void;
  /** Tab without Shift picks the active suggestion while something is typed (the focus moves on). */
  tabPicks?: boolean;
  /** The list's height limit, a Tailwind class. */
  listHeight?: string;
}

export function SuggestionField<T>({
  label,
  placeholder,
  value,
  suggestions,
  keyOf,
  render,
  onType,
  onPick,
  onFocus,
  tabPicks = false,
  listHeight = "max-h-64",
}: SuggestionFieldProps<T>) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  // The arrows moved through the list since it opened: Enter then picks even with nothing typed.
  const [browsed, setBrowsed] = useState(false);
  const closing = useRef<ReturnType<typeof setTimeout>>(undefined);
  const listId = useId();
  const shown = open && suggestions.length > 0;

  useEffect(() => () => clearTimeout(closing.current), []);

  const pick = (item: T) => {
    clearTimeout(closing.current);
    onPick(item);
    setOpen(false);
    setBrowsed(false);
  };
  const typed = value.trim() !== "";

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!shown) return;
    const current = suggestions[Math.min(active, suggestions.length - 1)];
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive(Math.max(0, Math.min(suggestions.length - 1, active + step)));
      setBrowsed(true);
    } else if (event.key === "Enter" && (typed || browsed)) {
      event.preventDefault();
      pick(current);
    } else if (event.key === "Tab" && tabPicks && !event.shiftKey && typed) {
      pick(current);
    } else if (event.key === "Escape") {
      setOpen(false);
      setBrowsed(false);
    }
  };

  return (
    <div className="relative">
      <input
        className={inputClass}
        aria-label={label}
        placeholder={placeholder}
        role="combobox"
        aria-expanded={shown}
        aria-controls={listId}
        aria-autocomplete="list"
        value={value}
        onFocus={() => {
          clearTimeout(closing.current);
          setOpen(true);
          setBrowsed(false);
          onFocus?.();
        }}
        onChange={(event) => {
          onType(event.target.value);
          setOpen(true);
          setActive(0);
        }}
        onBlur={() => {
          closing.current = setTimeout(() => {
            setOpen(false);
            setBrowsed(false);
          }, CLOSE_DELAY_MS);
        }}
        onKeyDown={onKeyDown}
      />
      {shown && (
        // As wide as its entries need (at least the field's width), so that long names show whole.
        <ul
          id={listId}
          role="listbox"
          className={`absolute z-20 mt-1 ${listHeight} w-max min-w-full max-w-[36rem] overflow-y-auto rounded border border-slate-200 bg-white shadow`}
        >
          {suggestions.map((item, index) => (
            <li
              key={keyOf(item)}
              role="option"
              aria-selected={index === active}
              className={`cursor-pointer px-2 py-1 ${index === active ? "bg-slate-100" : ""}`}
              onMouseDown={(event) => {
                event.preventDefault();
                pick(item);
              }}
            >
              {render(item)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
