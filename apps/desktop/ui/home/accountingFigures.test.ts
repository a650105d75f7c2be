import { describe, expect, it } from "vitest";
import type { Account, TrialBalanceLine } from "../records/types";
import { cashAccountNumbers, cashTotal, yearResult } from "./accountingFigures";

const account = (number: string, changes: Partial<Account> = {}): Account => ({
  id: `a-${number}`,
  number,
  name: number,
  revision: 1,
  ...changes,
});

// 1020 (bank) in group 102 beside 1021 and a sub-group 1024 holding 1025; 1000 elsewhere.
const chart: Account[] = [
  account("10", { group: true }),
  account("1000", { parentId: "a-10" }),
  account("102", { group: true, parentId: "a-10" }),
  account("1020", { parentId: "a-102", role: "bank" }),
  account("1021", { parentId: "a-102" }),
  account("1024", { group: true, parentId: "a-102" }),
  account("1025", { parentId: "a-1024" }),
];

describe("cashAccountNumbers", () => {
  it.each<[string, Account[], string[], string[]]>([
    ["no bank role and no bank account: none", [account("1000"), account("1100")], [], []],
    ["the bank accounts' ledger accounts alone", [account("1000")], ["1030", "1031"], ["1030", "1031"]],
    ["the bank account without a group", [account("1020", { role: "bank" }), account("1021")], [], ["1020"]],
    ["its group and the groups below it", chart, [], ["1020", "1021", "1025"]],
    ["with the bank accounts' ledger accounts", chart, ["1030"], ["1030", "1020", "1021", "1025"]],
    [
      "archived accounts are left out of the walk",
      chart.map((a) => (a.number === "1021" ? { ...a, deletedAt: "2025-01-01T00:00:00Z" } : a)),
      [],
      ["1020", "1025"],
    ],
    [
      "an archived bank account gives way to the next live one of the role",
      [account("1020", { role: "bank", deletedAt: "2025-01-01T00:00:00Z" }), account("1022", { role: "bank" })],
      [],
      ["1022"],
    ],
    [
      "a bank account's archived ledger account still counts",
      [account("1030", { deletedAt: "2025-01-01T00:00:00Z" })],
      ["1030"],
      ["1030"],
    ],
  ])("%s", (_, accounts, bankNumbers, expected) => {
    expect([...cashAccountNumbers(accounts, bankNumbers)]).toEqual(expected);
  });
});

describe("cashTotal", () => {
  const line = (accountNo: string, unit: string, value?: number): TrialBalanceLine => ({
    accountNo,
    unit,
    debitTotal: 0,
    creditTotal: 0,
    balance: 0,
    value,
  });
  const numbers = new Set(["1020", "1021"]);

  it.each<[string, TrialBalanceLine[], number | undefined]>([
    ["no line", [], 0],
    [
      "the set's lines summed, others left out",
      [line("1020", "CHF", 150000), line("1021", "EUR", 80000), line("1100", "CHF", 999)],
      230000,
    ],
    ["a negative balance lowers the sum", [line("1020", "CHF", 150000), line("1021", "CHF", -200000)], -50000],
    [
      "a line of the set without a value makes it unknown",
      [line("1020", "CHF", 150000), line("1021", "EUR")],
      undefined,
    ],
    [
      "a line outside the set without a value does not matter",
      [line("1020", "CHF", 150000), line("1400", "GOLD")],
      150000,
    ],
  ])("%s", (_, lines, expected) => {
    expect(cashTotal(lines, numbers)).toBe(expected);
  });
});

describe("yearResult", () => {
  it.each([
    [-1200000, { labelKey: "home.profit", amount: 1200000, tone: "good" }],
    [50000, { labelKey: "home.loss", amount: 50000, tone: "bad" }],
    [0, { labelKey: "home.profit", amount: 0, tone: undefined }],
  ])("a result of %i", (result, expected) => {
    expect(yearResult({ result })).toEqual(expected);
  });
});
