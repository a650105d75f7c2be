// The order of account numbers and the chart as a tree of groups and accounts.
import type { Account, AccountType } from "./types";
import type { AccountRole } from "./vocabulary";

const DIGITS = /^[0-9]+$/;

/** Two digit texts by their value, exactly, however long they are. */
function compareDigits(a: string, b: string): number {
  const x = a.replace(/^0+(?=.)/, "");
  const y = b.replace(/^0+(?=.)/, "");
  if (x.length !== y.length) return x.length - y.length;
  return x < y ? -1 : x > y ? 1 : 0;
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Digit parts by value; a part with other signs sorts after every digit part, as text. */
function compareParts(a: string, b: string): number {
  const aDigits = DIGITS.test(a);
  const bDigits = DIGITS.test(b);
  if (aDigits && bDigits) return compareDigits(a, b);
  if (aDigits !== bDigits) return aDigits ? -1 : 1;
  return compareText(a, b);
}

/**
 * Account numbers part by part at ".": 999 before 1000, 1000 before 1000.1, 1020.9 before
 * 1020.10. Numbers equal in value ("01000", "1000") fall back to their text, so the order is total.
 */
export function compareAccountNumbers(a: string, b: string): number {
  const aParts = a.split(".");
  const bParts = b.split(".");
  for (let index = 0; index < Math.min(aParts.length, bParts.length); index += 1) {
    const order = compareParts(aParts[index], bParts[index]);
    if (order !== 0) return order;
  }
  return aParts.length - bParts.length || compareText(a, b);
}

export interface AccountTreeRow {
  account: Account;
  /** 0 at the top. */
  depth: number;
  /** The account's own type, else the one of its nearest typed group. */
  type?: AccountType;
  /** The type comes from a group above. */
  inherited: boolean;
}

/**
 * The chart depth first, siblings by number. An account whose parent is not in the list stands
 * at the top; accounts in a loop of parents never reach the top and are left out.
 */
export function accountTree(accounts: readonly Account[]): AccountTreeRow[] {
  const ids = new Set(accounts.map((account) => account.id));
  const children = new Map<string | undefined, Account[]>();
  for (const account of accounts) {
    const parent = account.parentId && ids.has(account.parentId) ? account.parentId : undefined;
    children.set(parent, [...(children.get(parent) ?? []), account]);
  }
  const rows: AccountTreeRow[] = [];
  const visited = new Set<Account>();
  const descend = (parent: string | undefined, depth: number, inheritedType: AccountType | undefined) => {
    const siblings = [...(children.get(parent) ?? [])].sort((a, b) => compareAccountNumbers(a.number, b.number));
    for (const account of siblings) {
      if (visited.has(account)) continue;
      visited.add(account);
      const type = account.type ?? inheritedType;
      rows.push({ account, depth, type, inherited: !account.type && inheritedType !== undefined });
      descend(account.id, depth + 1, type);
    }
  };
  descend(undefined, 0, undefined);
  return rows;
}

/** Roles whose accounts invoice lines and products never post to. */
const NOT_FOR_INVOICES: ReadonlySet<string> = new Set<AccountRole>([
  "bank",
  "debtors",
  "creditors",
  "vatDue",
  "vatInputMaterial",
  "vatInputInvestment",
  "vatSettlement",
  "roundingDifferences",
  "exchange",
  "profitAndLoss",
  "openingBalance",
  "closingBalance",
  "annualResult",
]);

/** The live accounts that invoice lines may post to, groups kept in tree order for the picker. */
export function invoiceIncomeAccounts(accounts: readonly Account[]): AccountTreeRow[] {
  return accountTree(accounts.filter((account) => !account.deletedAt)).filter(
    (row) => row.type !== "closing" && !(row.account.role && NOT_FOR_INVOICES.has(row.account.role)),
  );
}
