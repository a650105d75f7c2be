// A text field for an account with suggestions from the chart: typed by number or name, picked by
// keyboard or mouse; what it reports is the number, a blank and the name.
import { SuggestionField } from "./SuggestionField";
import type { Account } from "../records/types";

const MAX_SUGGESTIONS = 12;

/** Bookable accounts in the given order: numbers starting with the query first, then the rest that hold it. */
export function accountSuggestions(accounts: readonly Account[], value: string): Account[] {
  const bookable = accounts.filter((account) => account.group !== true);
  const query = value.trim().toLowerCase();
  if (query === "") return bookable.slice(0, MAX_SUGGESTIONS);
  const byNumber = bookable.filter((account) => account.number.toLowerCase().startsWith(query));
  const byText = bookable.filter(
    (account) => !byNumber.includes(account) && `${account.number} ${account.name}`.toLowerCase().includes(query),
  );
  return [...byNumber, ...byText].slice(0, MAX_SUGGESTIONS);
}

export const accountLabel = (account: Account) => `${account.number} ${account.name}`;

export interface AccountPickerProps {
  value: string;
  accounts: readonly Account[];
  onChange: (value: string) => void;
  onFocus?: () => void;
  label: string;
  placeholder?: string;
}

export function AccountPicker({ value, accounts, onChange, onFocus, label, placeholder }: AccountPickerProps) {
  return (
    <SuggestionField
      label={label}
      placeholder={placeholder}
      value={value}
      suggestions={accountSuggestions(accounts, value)}
      keyOf={(account) => account.id}
      render={(account) => (
        <>
          <span className="mr-2 text-slate-500">{account.number}</span>
          {account.name}
        </>
      )}
      onType={onChange}
      onPick={(account) => onChange(accountLabel(account))}
      onFocus={onFocus}
      tabPicks
    />
  );
}
