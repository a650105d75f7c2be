// The trial balance's sortable columns. A line without a value (no price) ends the list whichever
// way the value column sorts.
import type { TrialBalanceLine } from "../records/types";
import type { SortAccessors, SortDirection, SortState } from "./sortState";

export const trialBalanceInitialSort: SortState = { key: "account", dir: "asc" };

export function trialBalanceAccessors(
  nameOf: (number: string) => string | undefined,
  dir: SortDirection,
): SortAccessors<TrialBalanceLine> {
  const noValue = dir === "asc" ? Number.MAX_VALUE : -Number.MAX_VALUE;
  return {
    account: (line) => line.accountNo,
    name: (line) => nameOf(line.accountNo) ?? "",
    unit: (line) => line.unit,
    debit: (line) => line.debitTotal,
    credit: (line) => line.creditTotal,
    balance: (line) => line.balance,
    value: (line) => line.value ?? noValue,
  };
}
