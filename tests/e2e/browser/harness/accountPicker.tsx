// The account picker over a small chart: the field's value and how often it got the focus.
import { useState } from "react";
import { AccountPicker } from "../../../../apps/desktop/ui/core/AccountPicker";
import type { Account } from "../../../../apps/desktop/ui/records/types";

const account = (number: string, name: string, group = false): Account => ({
  id: `a-${number}`,
  number,
  name,
  group,
  revision: 1,
});

const chart = [
  account("1", "Aktiven", true),
  account("1000", "Kasse"),
  account("1020", "Bank"),
  account("1100", "Forderungen"),
  account("6940", "Bankspesen"),
];

export function AccountPickerProbe() {
  const [value, setValue] = useState("");
  const [focused, setFocused] = useState(0);
  return (
    <div className="flex flex-col gap-2">
      <AccountPicker
        label="Account, line 1"
        value={value}
        accounts={chart}
        onChange={setValue}
        onFocus={() => setFocused((n) => n + 1)}
      />
      <input aria-label="next field" />
      <p data-testid="picked">{value}</p>
      <p data-testid="focused">{focused}</p>
    </div>
  );
}
