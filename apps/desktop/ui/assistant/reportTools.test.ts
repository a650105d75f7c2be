import { beforeEach, describe, expect, it, vi } from "vitest";
import type { BalanceSheet, IncomeStatement, ReportGroup, TrialBalance } from "../records/types";
import { assistantGet } from "./assistantGet";
import { balanceSheetTool, incomeStatementTool, trialBalanceTool } from "./reportTools";
import { admin, asSent, books, readFrom, type ServiceAnswers } from "../../../../tests/support/toolFixture";

vi.mock("./assistantGet", () => ({ assistantGet: vi.fn() }));
const read = vi.mocked(assistantGet);
const serve = (answers: ServiceAnswers) => read.mockImplementation(readFrom({ ...books, ...answers }));

beforeEach(() => {
  read.mockReset();
});

const group = (number: string, name: string, value: number, children: ReportGroup[] = []): ReportGroup => ({
  id: `a-${number}`,
  number,
  name,
  group: children.length > 0,
  value,
  children,
});

const assets = [
  group("1", "Aktiven", 1250050, [group("10", "Umlaufvermögen", 1250050, [group("1020", "Bank UBS", 1250050)])]),
];
const assetsTree = [
  {
    number: "1",
    name: "Aktiven",
    value: "12500.50",
    children: [
      {
        number: "10",
        name: "Umlaufvermögen",
        value: "12500.50",
        children: [{ number: "1020", name: "Bank UBS", value: "12500.50" }],
      },
    ],
  },
];

describe("trial_balance", () => {
  const balance: TrialBalance = {
    valuedIn: "CHF",
    at: "2026-03-31",
    lines: [
      { accountNo: "1020", unit: "CHF", debitTotal: 150000, creditTotal: 450000, balance: -300000, value: -300000 },
      { accountNo: "1020", unit: "STK", debitTotal: 12, creditTotal: 0, balance: 12, value: 3600 },
    ],
  };

  it("sends only the given dates, always valued in the accounting currency", async () => {
    serve({ "/accounting/trial-balance?from=2026-01-01&valuedIn=CHF": balance });
    await trialBalanceTool({ from: "2026-01-01" }, admin);
    expect(read.mock.calls.map(([path]) => path)).toContain("/accounting/trial-balance?from=2026-01-01&valuedIn=CHF");
  });

  it("answers each line in its unit's decimals, a value only for a line outside the valuation currency", async () => {
    serve({ "/accounting/trial-balance?valuedIn=CHF": balance });
    expect(asSent(await trialBalanceTool({}, admin))).toEqual({
      valuedIn: "CHF",
      at: "2026-03-31",
      unvalued: [],
      accounts: [
        { account: "1020", name: "Bank UBS", unit: "CHF", debit: "1500.00", credit: "4500.00", balance: "-3000.00" },
        { account: "1020", name: "Bank UBS", unit: "STK", debit: "12", credit: "0", balance: "12", value: "36.00" },
      ],
    });
  });
});

describe("balance_sheet", () => {
  const sheet: BalanceSheet = {
    at: "2026-03-31",
    valuedIn: "CHF",
    assets,
    liabilities: [group("2800", "Stammkapital", -1000000)],
    result: -250050,
    priorResult: 0,
    priorResultAccount: null,
    totalAssets: 1250050,
    totalLiabilities: -1250050,
    unvalued: [{ account: "1020", unit: "STK", quantity: 12 }],
  };

  it("answers the trees and totals in the valuation currency and the unvalued quantities in their units", async () => {
    serve({ "/accounting/reports/balance-sheet?at=2026-03-31": sheet });
    expect(asSent(await balanceSheetTool({ at: "2026-03-31" }))).toEqual({
      at: "2026-03-31",
      valuedIn: "CHF",
      assets: assetsTree,
      liabilitiesAndEquity: [{ number: "2800", name: "Stammkapital", value: "-10000.00" }],
      resultOfTheYear: "-2500.50",
      priorResultNotAllocated: "0.00",
      totalAssets: "12500.50",
      totalLiabilitiesAndEquity: "-12500.50",
      unvalued: [{ account: "1020", unit: "STK", quantity: "12" }],
    });
  });

  it("fails as unexpected when the service leaves out a list it walks", async () => {
    serve({ "/accounting/reports/balance-sheet": { ...sheet, unvalued: undefined } });
    await expect(balanceSheetTool({})).rejects.toThrow("the service's answer has no unvalued quantities");
  });
});

describe("income_statement", () => {
  const statement: IncomeStatement = {
    from: "2026-01-01",
    at: "2026-12-16",
    valuedIn: "CHF",
    income: [group("3200", "Handelserlöse", -500)],
    expenses: [group("6000", "Raumaufwand", 450000)],
    exchangeResult: 0,
    result: 449500,
    unvalued: [],
  };

  it.each([
    ["no period: the service's defaults", {}, "/accounting/reports/income-statement"],
    ["only a start", { from: "2026-01-01" }, "/accounting/reports/income-statement?from=2026-01-01"],
  ])("asks with %s and names the answer's end as to", async (_case, args, path) => {
    serve({ [path]: statement });
    expect(asSent(await incomeStatementTool(args))).toEqual({
      from: "2026-01-01",
      to: "2026-12-16",
      valuedIn: "CHF",
      income: [{ number: "3200", name: "Handelserlöse", value: "-5.00" }],
      expenses: [{ number: "6000", name: "Raumaufwand", value: "4500.00" }],
      exchangeResult: "0.00",
      result: "4495.00",
      unvalued: [],
    });
  });
});
