import { describe, expect, it } from "vitest";
import type { TrialBalanceLine } from "../records/types";
import { sortRows, type SortState } from "./sortState";
import { trialBalanceAccessors } from "./trialBalance";

const line = (accountNo: string, unit: string, balance: number, value?: number): TrialBalanceLine => ({
  accountNo,
  unit,
  debitTotal: Math.max(balance, 0),
  creditTotal: Math.max(-balance, 0),
  balance,
  ...(value === undefined ? {} : { value }),
});

const lines = [
  line("1020", "CHF", 500, 500),
  line("1400", "GOLD", 750),
  line("1021", "EUR", 100, 94),
  line("10200", "CHF", -20, -20),
];
const names: Record<string, string> = { "1020": "Bank", "1021": "Bank EUR", "1400": "Gold" };
const sorted = (sort: SortState) =>
  sortRows(
    lines,
    sort,
    trialBalanceAccessors((number) => names[number], sort.dir),
  ).map((l) => l.accountNo);

describe("the trial balance's order", () => {
  it.each<[SortState, string[]]>([
    [{ key: "account", dir: "asc" }, ["1020", "1021", "1400", "10200"]],
    [{ key: "value", dir: "asc" }, ["10200", "1021", "1020", "1400"]],
    [{ key: "value", dir: "desc" }, ["1020", "1021", "10200", "1400"]],
    // an account without a name sorts as the empty text
    [{ key: "name", dir: "asc" }, ["10200", "1020", "1021", "1400"]],
    [{ key: "balance", dir: "desc" }, ["1400", "1020", "1021", "10200"]],
  ])("by %j: %j", (sort, order) => {
    expect(sorted(sort)).toEqual(order);
  });
});
