// The trial balance and the two reports, valued as the service values them.
import type { ScaleOf } from "../accounting/scale";
import { accountingCurrency } from "../records/helpers";
import { balanceSheetPath, incomeStatementPath, trialBalancePath } from "../records/paths";
import type { BalanceSheet, IncomeStatement, Me, TrialBalance, UnvaluedQuantity } from "../records/types";
import { assistantGet } from "./assistantGet";
import { optionalDateArg } from "./toolArguments";
import { loadChartForTools, loadScaleOf } from "./toolReads";
import { amount, listOf, reportGroupTree } from "./toolShapes";

export async function trialBalanceTool(args: unknown, me: Me) {
  const currency = accountingCurrency(me.tenant);
  const path = trialBalancePath({
    from: optionalDateArg(args, "from"),
    to: optionalDateArg(args, "to"),
    valuedIn: currency,
  });
  const [balance, chart, scaleOf] = await Promise.all([
    assistantGet<TrialBalance>(path),
    loadChartForTools(),
    loadScaleOf(),
  ]);
  const valued = balance.valuedIn ?? currency;
  return {
    valuedIn: valued,
    at: balance.at ?? undefined,
    unvalued: balance.unvalued ?? [],
    accounts: listOf(balance.lines, "trial balance lines").map((line) => {
      const scale = scaleOf(line.unit);
      return {
        account: line.accountNo,
        name: chart.nameOf(line.accountNo),
        unit: line.unit,
        debit: amount(line.debitTotal, scale),
        credit: amount(line.creditTotal, scale),
        balance: amount(line.balance, scale),
        // a line in the valuation currency is its own value
        value: line.unit === valued ? undefined : amount(line.value, scaleOf(valued)),
      };
    }),
  };
}

function unvaluedQuantities(quantities: readonly UnvaluedQuantity[] | null | undefined, scaleOf: ScaleOf) {
  return listOf(quantities, "unvalued quantities").map((held) => ({
    account: held.account,
    unit: held.unit,
    quantity: amount(held.quantity, scaleOf(held.unit)),
  }));
}

export async function balanceSheetTool(args: unknown) {
  const path = balanceSheetPath({ at: optionalDateArg(args, "at") });
  const [sheet, scaleOf] = await Promise.all([assistantGet<BalanceSheet>(path), loadScaleOf()]);
  const scale = scaleOf(sheet.valuedIn);
  return {
    at: sheet.at,
    valuedIn: sheet.valuedIn,
    assets: reportGroupTree(sheet.assets, scale),
    liabilitiesAndEquity: reportGroupTree(sheet.liabilities, scale),
    resultOfTheYear: amount(sheet.result, scale),
    priorResultNotAllocated: amount(sheet.priorResult, scale),
    totalAssets: amount(sheet.totalAssets, scale),
    totalLiabilitiesAndEquity: amount(sheet.totalLiabilities, scale),
    unvalued: unvaluedQuantities(sheet.unvalued, scaleOf),
  };
}

/** The period's defaults are the service's: only the given ends are sent. */
export async function incomeStatementTool(args: unknown) {
  const path = incomeStatementPath({ from: optionalDateArg(args, "from"), to: optionalDateArg(args, "to") });
  const [statement, scaleOf] = await Promise.all([assistantGet<IncomeStatement>(path), loadScaleOf()]);
  const scale = scaleOf(statement.valuedIn);
  return {
    from: statement.from,
    to: statement.at,
    valuedIn: statement.valuedIn,
    income: reportGroupTree(statement.income, scale),
    expenses: reportGroupTree(statement.expenses, scale),
    exchangeResult: amount(statement.exchangeResult, scale),
    result: amount(statement.result, scale),
    unvalued: unvaluedQuantities(statement.unvalued, scaleOf),
  };
}
