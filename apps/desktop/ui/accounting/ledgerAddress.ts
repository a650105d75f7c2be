// The addresses around an account's ledger: its unit parameter and the report it was opened from.
import { balanceSheetPagePath, incomeStatementPagePath, trialBalancePagePath } from "../screenPaths/accounting";

/** The `unit` parameter of a ledger: left out for the accounting currency, the default. */
export function ledgerUnitParam(unit: string, accountingCurrency: string): string | undefined {
  return unit === accountingCurrency ? undefined : unit;
}

export interface LedgerPeriodQuery {
  from?: string;
  to?: string;
}

export interface BackLink {
  to: string;
  /** The catalogue key of the link's text. */
  label: string;
}

/** The report that the ledger was opened from, named by `back`, over the ledger's period. */
export function ledgerBackLink(back: string | null, { from, to }: LedgerPeriodQuery): BackLink {
  switch (back) {
    case "balance-sheet":
      return { to: balanceSheetPagePath(to), label: "accounting.nav.balanceSheet" };
    case "income-statement":
      return { to: incomeStatementPagePath(from, to), label: "accounting.nav.incomeStatement" };
    default:
      return { to: trialBalancePagePath(from, to), label: "accounting.nav.trialBalance" };
  }
}
