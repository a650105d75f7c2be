// The words of the books: account types, automatic-posting roles and VAT codes, each list in the
// order in which the screens offer it.
import type { AccountType } from "./types";

export type { AccountType };

export const accountTypes: readonly AccountType[] = ["asset", "liability", "equity", "income", "expense", "closing"];

export type AccountRole =
  | "bank"
  | "debtors"
  | "creditors"
  | "vatDue"
  | "vatInputMaterial"
  | "vatInputInvestment"
  | "vatSettlement"
  | "defaultIncome"
  | "defaultExpense"
  | "roundingDifferences"
  | "exchange"
  | "profitAndLoss"
  | "openingBalance"
  | "closingBalance"
  | "annualResult";

export const accountRoles: readonly AccountRole[] = [
  "bank",
  "debtors",
  "creditors",
  "vatDue",
  "vatInputMaterial",
  "vatInputInvestment",
  "vatSettlement",
  "defaultIncome",
  "defaultExpense",
  "roundingDifferences",
  "exchange",
  "profitAndLoss",
  "openingBalance",
  "closingBalance",
  "annualResult",
];

/** The roles that only a VAT-registered company needs. */
export const vatRoles: readonly AccountRole[] = ["vatDue", "vatInputMaterial", "vatInputInvestment", "vatSettlement"];

export type VatCode =
  | "standard"
  | "reduced"
  | "accommodation"
  | "exempt"
  | "abroad"
  | "excluded"
  | "inputMaterial"
  | "inputInvestment"
  | "outside";

/** The codes that carry a rate. */
export const ratedVatCodes: readonly VatCode[] = ["standard", "reduced", "accommodation"];

/** The turnover codes, offered on a manual-entry line. */
export const turnoverVatCodes: readonly VatCode[] = [...ratedVatCodes, "exempt", "abroad", "excluded"];

/** Every code, offered on an account. */
export const allVatCodes: readonly VatCode[] = [...turnoverVatCodes, "inputMaterial", "inputInvestment", "outside"];
