// A text field for an account with suggestions from the chart: typed by number or name, picked by
// keyboard or mouse; what it reports is the number, a blank and the name.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { inputClass } from "../kit";
import type { Account } from "../records/types";

const MAX_SUGGESTIONS = 12;
const CLOSE_DELAY_MS = 150;

/** Bookable accounts in the given order: numbers starting with the query first, then the rest that hold it. */
export function accountSuggestions(accounts: readonly Account[], value: string): Account[] {
  const bookable = accounts.filter((account) => account.group !== true);
  const query = value.trim().toLowerCase();
  if (query === "") return bookable.slice(0, MAX_SUGGESTIONS);
  const byNumber = bookable.filter((account) => account.number.toLowerCase().startsWith(query));
  const byText = bookable.filter((account) => !byNumber.includes(account) && `${account.number} ${account.name}`.toLowerCase().includes(query));
  return [...byNumber, ...byText].slice(0, MAX_SUGGESTIONS);
}

export const accountLabel = (account: Account) => `${account.number} ${account.name}`;

export interface AccountPickerProps {
  value: string;
  accounts: readonly Account[];
  onChange: (value: string) => void;
  onFocus?: () => void;
  label: string;
}

export function AccountPicker({ value, accounts, onChange, onFocus, label }: AccountPickerProps) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const closing = useRef<ReturnType<typeof setTimeout>>(undefined);
  const listId = useId();
  const suggestions = accountSuggestions(accounts, value);
  const shown = open && suggestions.length > 0;

  useEffect(() => () => clearTimeout(closing.current), []);

  const pick = (account: Account) => {
    onChange(accountLabel(account));
    setOpen(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!shown) return;
    const current = suggestions[Math.min(active, suggestions.length - 1)];
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive(Math.max(0, Math.min(suggestions.length - 1, active + step)));
    } else if (event.key === "Enter") {
      event.preventDefault();
      pick(current);
    } else if (event.key === "Tab" && !event.shiftKey && value.trim() !== "") {
      pick(current);
    } else if (event.key === "Escape") {
      setOpen(false);
    }
  };

  return (
    <div className="relative">
      <input
        className={inputClass}
        aria-label={label}
        role="combobox"
        aria-expanded={shown}
        aria-controls={listId}
        aria-autocomplete="list"
        value={value}
        onFocus={() => {
          clearTimeout(closing.current);
          setOpen(true);
          onFocus?.();
        }}
        onChange={(event) => {
          onChange(event.target.value);
          setOpen(true);
          setActive(0);
        }}
        onBlur={() => {
          closing.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
        }}
        onKeyDown={onKeyDown}
      />
      {shown && (
        <ul id={listId} role="listbox" className="absolute z-20 mt-1 max-h-64 w-full overflow-y-auto rounded border border-slate-200 bg-white shadow">
          {suggestions.map((account, index) => (
            <li
              key={account.id}
              role="option"
              aria-selected={index === active}
              className={`cursor-pointer px-2 py-1 ${index === active ? "bg-slate-100" : ""}`}
              onMouseDown={(event) => {
                event.preventDefault();
                clearTimeout(closing.current);
                pick(account);
              }}
            >
              <span className="mr-2 text-slate-500">{account.number}</span>
              {account.name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
