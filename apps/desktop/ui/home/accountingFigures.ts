// The money in bank and cash from the trial balance, and the profit or loss of the year so far.
import type { Account, IncomeStatement, TrialBalanceLine } from "../records/types";

/** The numbers of every account (not a group) somewhere below the group. */
function accountsBelow(accounts: readonly Account[], groupId: string): string[] {
  return accounts
    .filter((account) => account.parentId === groupId)
    .flatMap((account) => (account.group ? accountsBelow(accounts, account.id) : [account.number]));
}

/**
 * The ledger accounts of the bank accounts, archived or not, with the live account of role "bank"
 * and the live accounts of its group and the groups below it.
 */
export function cashAccountNumbers(accounts: readonly Account[], bankLedgerNumbers: readonly string[]): Set<string> {
  const numbers = new Set(bankLedgerNumbers);
  const live = accounts.filter((account) => !account.deletedAt);
  const bank = live.find((account) => account.role === "bank");
  if (!bank) return numbers;
  numbers.add(bank.number);
  if (bank.parentId) for (const number of accountsBelow(live, bank.parentId)) numbers.add(number);
  return numbers;
}

/** The sum of the accounts' valued lines; unknown as soon as one of their lines has no value. */
export function cashTotal(lines: readonly TrialBalanceLine[], numbers: ReadonlySet<string>): number | undefined {
  let total = 0;
  for (const line of lines) {
    if (!numbers.has(line.accountNo)) continue;
    if (line.value === undefined || line.value === null) return undefined;
    total += line.value;
  }
  return total;
}

export type YearResultTone = "good" | "bad" | undefined;

export interface YearResult {
  labelKey: "home.profit" | "home.loss";
  /** What is shown: the size of the profit or loss. */
  amount: number;
  tone: YearResultTone;
}

/** The statement's result is debit positive: a credit (negative) result is a profit. */
export function yearResult(statement: Pick<IncomeStatement, "result">): YearResult {
  const figure = -statement.result;
  return {
    labelKey: figure < 0 ? "home.loss" : "home.profit",
    amount: Math.abs(figure),
    tone: figure > 0 ? "good" : figure < 0 ? "bad" : undefined,
  };
}
