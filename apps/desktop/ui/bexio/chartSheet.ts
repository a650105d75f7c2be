// bexio's chart of accounts written as the rows of its chart export, with the system codes that
// bexio's API doesn't give derived from its bank accounts, VAT rates and standard numbers; and
// the reading of such a sheet into the accounts of a chart import, with its checks.
import { accountRoles, type AccountRole, type AccountType } from "../records/vocabulary";
import type { BexioRecord } from "./bexioRead";

export const chartSheetColumns = {
  number: "Numéro*",
  name: "Name*",
  group: "Groupe*",
  type: "Type de compte*",
  systemCode: "Compte système",
} as const;

type SheetColumn = keyof typeof chartSheetColumns;
const requiredColumns: readonly SheetColumn[] = ["number", "name", "group", "type"];

const GROUP_WORD = "Groupe";

/** Each type word: a group, or an account of that type. */
export const chartTypeWords: Record<string, "group" | AccountType> = {
  Groupe: "group",
  Actif: "asset",
  Passif: "liability",
  Revenus: "income",
  Charge: "expense",
  Complet: "closing",
};

const bexioTypeWords: Record<number, string> = { 1: "Revenus", 2: "Charge", 3: "Actif", 4: "Passif", 5: "Complet" };

export const bexioSystemCodes: Record<string, AccountRole> = {
  BANK: "bank",
  DEBTOR: "debtors",
  CREDITOR: "creditors",
  TAX_SALES: "vatDue",
  TAX_PRE_MATERIAL: "vatInputMaterial",
  TAX_PRE_INVESTMENT: "vatInputInvestment",
  DEFAULT_INCOME: "defaultIncome",
  DEFAULT_EXPENSE: "defaultExpense",
  TAX_ROUNDING_DIFFS: "roundingDifferences",
  PROFIT_AND_LOSS: "profitAndLoss",
  OPENING_BALANCE_SHEET: "openingBalance",
  CLOSING_BALANCE_SHEET: "closingBalance",
  ANNUAL_PROFIT: "annualResult",
};

const bexioStandardAccounts: readonly { number: string; type: number; code: string }[] = [
  { number: "1100", type: 3, code: "DEBTOR" },
  { number: "2000", type: 4, code: "CREDITOR" },
  { number: "9000", type: 5, code: "PROFIT_AND_LOSS" },
  { number: "9100", type: 5, code: "OPENING_BALANCE_SHEET" },
  { number: "9101", type: 5, code: "CLOSING_BALANCE_SHEET" },
  { number: "9200", type: 5, code: "ANNUAL_PROFIT" },
];

const taxCodes: readonly { taxType: string; code: string }[] = [
  { taxType: "sales_tax", code: "TAX_SALES" },
  { taxType: "pre_tax_material", code: "TAX_PRE_MATERIAL" },
  { taxType: "pre_tax_investment", code: "TAX_PRE_INVESTMENT" },
];

const text = (value: unknown) => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");
const hasId = (value: unknown): value is number | string =>
  typeof value === "number" || (typeof value === "string" && value !== "");

/** The account id that most of the taxes post to, the lowest on a tie. */
function mostUsedAccount(taxes: readonly BexioRecord[]): number | string | undefined {
  const uses = new Map<number | string, number>();
  for (const tax of taxes) if (hasId(tax.account_id)) uses.set(tax.account_id, (uses.get(tax.account_id) ?? 0) + 1);
  let best: { id: number | string; uses: number } | undefined;
  for (const [id, count] of uses) {
    if (!best || count > best.uses || (count === best.uses && Number(id) < Number(best.id))) best = { id, uses: count };
  }
  return best?.id;
}

/** bexio account id → system code; an account keeps the first code that reaches it. */
export function bexioAccountRoles(
  accounts: readonly BexioRecord[],
  taxes: readonly BexioRecord[],
  banks: readonly BexioRecord[],
): Map<string, string> {
  const ids = new Set(accounts.map((account) => String(account.id)));
  const codes = new Map<string, string>();
  const assign = (id: unknown, code: string) => {
    if (hasId(id) && ids.has(String(id)) && !codes.has(String(id))) codes.set(String(id), code);
  };
  const bank = [...banks]
    .sort((a, b) => Number(a.id) - Number(b.id))
    .find((record) => record.type === "bank" && hasId(record.account_id));
  if (bank) assign(bank.account_id, "BANK");
  for (const { taxType, code } of taxCodes) assign(mostUsedAccount(taxes.filter((tax) => tax.type === taxType)), code);
  for (const standard of bexioStandardAccounts) {
    const account = accounts.find(
      (record) => text(record.account_no) === standard.number && record.account_type === standard.type,
    );
    if (account) assign(account.id, standard.code);
  }
  return codes;
}

/** The sheet that bexio's chart export would give: titles, then the groups, then the accounts. */
export function bexioChartSheet(
  accounts: readonly BexioRecord[],
  groups: readonly BexioRecord[],
  taxes: readonly BexioRecord[],
  banks: readonly BexioRecord[],
): string[][] {
  const groupNumber = (id: unknown) =>
    hasId(id) ? text(groups.find((group) => String(group.id) === String(id))?.account_no) : "";
  const codes = bexioAccountRoles(accounts, taxes, banks);
  const typeWord = (type: unknown) => bexioTypeWords[type as number] ?? text(type);
  return [
    Object.values(chartSheetColumns),
    ...groups.map((group) => [
      text(group.account_no),
      text(group.name),
      groupNumber(group.parent_fibu_account_group_id),
      GROUP_WORD,
      "",
    ]),
    ...accounts.map((account) => [
      text(account.account_no),
      text(account.name),
      groupNumber(account.fibu_account_group_id),
      typeWord(account.account_type),
      codes.get(String(account.id)) ?? "",
    ]),
  ];
}

/** An account of POST "/accounting/accounts/import". */
export type ChartImportAccount = { number: string; name: string; parentNumber?: string; role?: AccountRole } & (
  { group: true } | { type: AccountType }
);

export type ChartProblemCode =
  "columnMissing" | "numberInvalid" | "numberTwice" | "nameMissing" | "typeUnknown" | "parentMissing";

export interface ChartProblem {
  code: ChartProblemCode;
  /** The sheet row, the first data row being 2; absent for the titles and the tree. */
  row?: number;
  value: string;
}

export interface ChartSheetReading {
  accounts: ChartImportAccount[];
  roles: Map<AccountRole, string>;
  missingRoles: AccountRole[];
  problems: ChartProblem[];
}

const ACCOUNT_NUMBER = /^\d{1,12}(\.\d{1,12})?$/;
const EQUITY_PREFIXES = ["28", "29"];

/** "1020.0" as "1020"; other decimals stay. */
const withoutZeroDecimals = (number: string) => number.replace(/^(\d+)\.0+$/, "$1");

/** A liability under a number of 28 or 29, its own or a group's above it, is equity. */
function isEquity(account: ChartImportAccount, byNumber: Map<string, ChartImportAccount>): boolean {
  const visited = new Set<string>();
  for (
    let current: ChartImportAccount | undefined = account;
    current && !visited.has(current.number);
    current = byNumber.get(current.parentNumber ?? "")
  ) {
    visited.add(current.number);
    if (EQUITY_PREFIXES.some((prefix) => current!.number.startsWith(prefix))) return true;
  }
  return false;
}

function readRow(
  cell: (column: SheetColumn) => string,
  row: number,
  met: Set<string>,
  result: ChartSheetReading,
): ChartImportAccount | undefined {
  const number = withoutZeroDecimals(cell("number"));
  const problem = (code: ChartProblemCode, value: string) => result.problems.push({ code, row, value });
  if (!ACCOUNT_NUMBER.test(number)) return void problem("numberInvalid", number);
  if (met.has(number)) return void problem("numberTwice", number);
  met.add(number);
  const name = cell("name");
  if (name === "") problem("nameMissing", number);
  const kind = Object.hasOwn(chartTypeWords, cell("type")) ? chartTypeWords[cell("type")] : undefined;
  if (!kind) return void problem("typeUnknown", cell("type"));
  const parentNumber = withoutZeroDecimals(cell("group"));
  const account: ChartImportAccount = {
    number,
    name,
    ...(kind === "group" ? { group: true as const } : { type: kind }),
    ...(parentNumber !== "" ? { parentNumber } : {}),
  };
  const code = cell("systemCode");
  const role = kind !== "group" && Object.hasOwn(bexioSystemCodes, code) ? bexioSystemCodes[code] : undefined;
  if (role) {
    account.role = role;
    result.roles.set(role, number);
  }
  return account;
}

/** The accounts of a chart sheet in row order, the roles found and missing, and the problems. */
export function parseChartSheet(rows: readonly (readonly string[])[]): ChartSheetReading {
  const result: ChartSheetReading = { accounts: [], roles: new Map(), missingRoles: [], problems: [] };
  const [titles = [], ...data] = rows;
  const columnOf = Object.fromEntries(
    (Object.keys(chartSheetColumns) as SheetColumn[]).map((column) => [
      column,
      titles.indexOf(chartSheetColumns[column]),
    ]),
  ) as Record<SheetColumn, number>;
  for (const column of requiredColumns) {
    if (columnOf[column] < 0) result.problems.push({ code: "columnMissing", value: chartSheetColumns[column] });
  }
  if (result.problems.length > 0) return result;
  const met = new Set<string>();
  data.forEach((cells, index) => {
    if (cells.every((value) => (value ?? "").trim() === "")) return;
    const cell = (column: SheetColumn) => (columnOf[column] < 0 ? "" : (cells[columnOf[column]] ?? "").trim());
    const account = readRow(cell, index + 2, met, result);
    if (account) result.accounts.push(account);
  });
  const byNumber = new Map(result.accounts.map((account) => [account.number, account]));
  for (const account of result.accounts) {
    if (account.parentNumber !== undefined && !byNumber.has(account.parentNumber))
      result.problems.push({ code: "parentMissing", value: account.number });
    if ("type" in account && account.type === "liability" && isEquity(account, byNumber)) account.type = "equity";
  }
  result.missingRoles = accountRoles.filter((role) => !result.roles.has(role));
  return result;
}
