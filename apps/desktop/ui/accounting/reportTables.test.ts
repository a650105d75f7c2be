import { describe, expect, it } from "vitest";
import type { BalanceSheet, IncomeStatement, ReportGroup } from "../records/types";
import {
  balanceSheetTables,
  incomeStatementIsEmpty,
  incomeStatementTables,
  mergeReportTrees,
  reportRows,
  resultRow,
  unvaluedNotes,
} from "./reportTables";

const account = (number: string, value: number): ReportGroup => ({
  id: `a-${number}`,
  number,
  name: `Account ${number}`,
  group: false,
  value,
  children: [],
});
const group = (number: string, children: ReportGroup[]): ReportGroup => ({
  id: `g-${number}`,
  number,
  name: `Group ${number}`,
  group: true,
  value: children.reduce((sum, child) => sum + child.value, 0),
  children,
});
/** The key itself stands for the text. */
const texts = (key: string) => key;
/** Rows as [label, values] pairs, easy to read in a table of cases. */
const shape = (rows: ReturnType<typeof reportRows>) => rows.map((row) => [row.label, row.values]);

describe("mergeReportTrees and reportRows", () => {
  it("keeps the current column's order and lists what only the comparison holds after it, by number", () => {
    const current = [group("1", [account("1020", 500), account("1000", 20)]), account("2000", -70)];
    const comparison = [
      account("1500", 30),
      group("1", [account("1021", 7), account("1020", 400)]),
      account("1100", 9),
    ];
    const rows = reportRows(mergeReportTrees([current, comparison]), 1);
    expect(rows.map((row) => [row.kind, row.depth, row.number, row.values, row.first])).toEqual([
      ["group", 0, "1", [520, 407], true],
      ["account", 1, "1020", [500, 400], false],
      ["account", 1, "1000", [20, undefined], false],
      ["account", 1, "1021", [undefined, 7], false],
      ["account", 0, "2000", [-70, undefined], false],
      ["account", 0, "1100", [undefined, 9], false],
      ["account", 0, "1500", [undefined, 30], false],
    ]);
  });

  it("signs the values, a 0 staying 0", () => {
    const rows = reportRows(mergeReportTrees([[account("3000", -1200), account("3100", 0)]]), -1);
    expect(rows.map((row) => row.values)).toEqual([[1200], [0]]);
    expect(Object.is(rows[1].values[0], 0)).toBe(true);
  });

  it("counts a node as a group when any column has it as one", () => {
    const asAccount = { ...account("1", 5), id: "n-1" };
    const asGroup = { ...group("1", [account("1020", 5)]), id: "n-1" };
    const [merged] = mergeReportTrees([[asAccount], [asGroup]]);
    expect([merged.group, merged.children.map((child) => child.number)]).toEqual([true, ["1020"]]);
  });
});

describe("resultRow", () => {
  it.each<[string, number[], "line" | "total", string, number[]]>([
    ["a profit in both columns", [-200, -100], "line", "accounting.result.profit", [200, 100]],
    ["a loss in both columns, among the liabilities", [300, 50], "line", "accounting.result.loss", [-300, -50]],
    ["a loss total, shown positive", [300, 50], "total", "accounting.result.loss", [300, 50]],
    ["a profit and a loss", [-200, 50], "total", "accounting.result.result", [200, -50]],
    ["0 everywhere", [0, 0], "total", "accounting.result.profit", [0, 0]],
    ["a loss and 0", [300, 0], "line", "accounting.result.loss", [-300, 0]],
  ])("%s", (_case, results, kind, label, values) => {
    expect(resultRow(results, texts, kind)).toEqual({ kind, depth: 0, first: false, label, values });
  });
});

const sheet = (fields: Partial<BalanceSheet>): BalanceSheet => ({
  at: "2025-12-31",
  valuedIn: "CHF",
  assets: [],
  liabilities: [],
  result: 0,
  priorResult: 0,
  priorResultAccount: null,
  totalAssets: 0,
  totalLiabilities: 0,
  unvalued: [],
  ...fields,
});

describe("balanceSheetTables", () => {
  it("shows assets and liabilities positive, the unallocated earlier results and the year's result before the totals", () => {
    const current = sheet({
      assets: [account("1020", 1345)],
      liabilities: [account("2800", -1000)],
      result: -145,
      priorResult: -200,
      totalAssets: 1345,
      totalLiabilities: -1345,
    });
    // the comparison's earlier results sit on an account: its line reads 0
    const before = sheet({
      at: "2024-12-31",
      assets: [account("1020", 1300)],
      liabilities: [account("2800", -1000), account("2970", -100)],
      result: -200,
      priorResult: -100,
      priorResultAccount: "2970",
      totalAssets: 1300,
      totalLiabilities: -1300,
    });
    const [assets, liabilities] = balanceSheetTables([current, before], texts);
    expect([assets.heading, shape(assets.rows)]).toEqual([
      "accounting.balanceSheet.assets",
      [
        ["Account 1020", [1345, 1300]],
        ["accounting.balanceSheet.totalAssets", [1345, 1300]],
      ],
    ]);
    expect([liabilities.heading, shape(liabilities.rows)]).toEqual([
      "accounting.balanceSheet.liabilities",
      [
        ["Account 2800", [1000, 1000]],
        ["Account 2970", [undefined, 100]],
        ["accounting.balanceSheet.priorResult", [200, 0]],
        ["accounting.result.profit", [145, 200]],
        ["accounting.balanceSheet.totalLiabilities", [1345, 1300]],
      ],
    ]);
    expect(liabilities.rows.slice(-3).map((row) => row.kind)).toEqual(["line", "line", "total"]);
  });

  it("leaves out the result line when every result is 0, and a prior result booked on an account", () => {
    const [, liabilities] = balanceSheetTables([sheet({ priorResult: -50, priorResultAccount: "2970" })], texts);
    expect(shape(liabilities.rows)).toEqual([["accounting.balanceSheet.totalLiabilities", [0]]]);
  });
});

const statement = (fields: Partial<IncomeStatement>): IncomeStatement => ({
  from: "2025-01-01",
  at: "2025-12-31",
  valuedIn: "CHF",
  income: [],
  expenses: [],
  exchangeResult: 0,
  result: 0,
  unvalued: [],
  ...fields,
});

describe("incomeStatementTables", () => {
  it("shows income and expenses positive, the exchange result always, and the result as the total", () => {
    const current = statement({
      income: [account("3200", -1000)],
      expenses: [account("6000", 1200)],
      exchangeResult: -50,
      result: 150,
    });
    const before = statement({ income: [account("3200", -800)], expenses: [account("6000", 900)], result: 100 });
    const [income, expenses] = incomeStatementTables([current, before], texts);
    expect(shape(income.rows)).toEqual([["Account 3200", [1000, 800]]]);
    expect(shape(expenses.rows)).toEqual([
      ["Account 6000", [1200, 900]],
      ["accounting.incomeStatement.exchangeResult", [50, 0]],
      ["accounting.result.loss", [150, 100]],
    ]);
    expect(expenses.rows.map((row) => row.kind)).toEqual(["account", "line", "total"]);
  });

  it("is empty only without income, expenses and exchange result in every column", () => {
    expect(incomeStatementIsEmpty([statement({}), statement({})])).toBe(true);
    expect(incomeStatementIsEmpty([statement({}), statement({ exchangeResult: 3 })])).toBe(false);
    expect(incomeStatementIsEmpty([statement({ expenses: [account("6000", 0)] })])).toBe(false);
  });
});

describe("unvaluedNotes", () => {
  it("names the day of each column that left holdings without a price", () => {
    const answers = [
      statement({ at: "2025-12-31", unvalued: [{ account: "1400", unit: "GOLD", quantity: 5 }] }),
      statement({ at: "2024-12-31" }),
      statement({ at: "2023-12-31", unvalued: null }),
    ];
    expect(unvaluedNotes(answers, (date) => `no price on ${date}`, "de-CH")).toEqual(["no price on 31.12.2025"]);
  });
});
