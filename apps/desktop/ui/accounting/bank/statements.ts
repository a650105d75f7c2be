// What the bank screen tells about statements: which of those just read are new, where days or
// money are missing between them, the latest per account and the accounts a bank may be booked in.
import { formatDate } from "../../core/format";
import type { Translate } from "../../i18n";
import type { Account, AccountType, BankAccount, BankStatement } from "../../records/types";
import { compareAccountNumbers } from "../../records/accounts";

export type StatementImportState =
  "new" | "already" | "duplicate" | "overlaps" | "unlinked" | "currency" | "pageMissing";

export interface ClassifiedStatement {
  statement: BankStatement;
  state: StatementImportState;
}

export interface StatementGap {
  iban: string;
  after: BankStatement;
  before: BankStatement;
  /** The first and last sequence numbers missing. */
  missing?: [number, number];
  /** The later opening minus the earlier closing, in minor units. */
  difference?: number;
}

const hasValue = <T>(value: T | null | undefined): value is T => value !== undefined && value !== null;

/** The same period of the same account, told apart by the sequence, else the id, else the closing. */
export function sameStatement(a: BankStatement, b: BankStatement): boolean {
  if (a.iban !== b.iban || a.from !== b.from || a.to !== b.to) return false;
  if (hasValue(a.sequence)) return a.sequence === b.sequence;
  if (hasValue(a.statementId)) return a.statementId === b.statementId;
  return a.closing === b.closing;
}

export function statementsOverlap(a: BankStatement, b: BankStatement): boolean {
  return a.iban === b.iban && a.from <= b.to && a.to >= b.from;
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const byAccountAndPeriod = (a: BankStatement, b: BankStatement) =>
  compareText(a.iban, b.iban) || compareText(a.from, b.from) || compareText(a.to, b.to);

/** Against one list: "same" when one that overlaps is the same statement, "other" for any other overlap. */
function overlapIn(statement: BankStatement, list: readonly BankStatement[]): "same" | "other" | undefined {
  const overlapping = list.filter((other) => statementsOverlap(other, statement));
  if (overlapping.length === 0) return undefined;
  return overlapping.some((other) => sameStatement(other, statement)) ? "same" : "other";
}

/** A page of a stored statement: within its days, of its number (else of its id). */
function isPageOf(page: BankStatement, stored: BankStatement): boolean {
  if (!statementsOverlap(stored, page)) return false;
  if (hasValue(page.sequence)) return page.sequence === stored.sequence;
  return hasValue(page.statementId) && page.statementId === stored.statementId;
}

/**
 * The state of each statement read. Unlinked ones and those in another currency than the link are
 * not imported but still count against later ones of the same choice. A page whose other pages
 * were not chosen is imported already with its statement, or waits for them.
 */
export function classifyStatements(
  parsed: readonly BankStatement[],
  stored: readonly BankStatement[],
  links: readonly BankAccount[],
  lonePages: readonly BankStatement[] = [],
): ClassifiedStatement[] {
  const accepted: BankStatement[] = [];
  const lone = new Set(lonePages);
  return [...parsed, ...lonePages].sort(byAccountAndPeriod).map((statement) => {
    if (lone.has(statement))
      return { statement, state: stored.some((one) => isPageOf(statement, one)) ? "already" : "pageMissing" };
    const state = stateOf(statement, stored, accepted, links);
    if (state === "new" || state === "unlinked" || state === "currency") accepted.push(statement);
    return { statement, state };
  });
}

function stateOf(
  statement: BankStatement,
  stored: readonly BankStatement[],
  accepted: readonly BankStatement[],
  links: readonly BankAccount[],
): StatementImportState {
  const inStore = overlapIn(statement, stored);
  if (inStore) return inStore === "same" ? "already" : "overlaps";
  const inChoice = overlapIn(statement, accepted);
  if (inChoice) return inChoice === "same" ? "duplicate" : "overlaps";
  const link = links.find((candidate) => candidate.iban === statement.iban);
  if (!link) return "unlinked";
  return link.currency === statement.currency ? "new" : "currency";
}

function groupByIban(statements: readonly BankStatement[]): Map<string, BankStatement[]> {
  const groups = new Map<string, BankStatement[]>();
  for (const statement of statements) groups.set(statement.iban, [...(groups.get(statement.iban) ?? []), statement]);
  return groups;
}

/** Neighbours of one account with sequence numbers skipped or an opening unlike the closing before. */
export function statementGaps(statements: readonly BankStatement[]): StatementGap[] {
  const gaps: StatementGap[] = [];
  for (const [iban, group] of groupByIban(statements)) {
    const sorted = [...group].sort((a, b) => compareText(a.from, b.from) || compareText(a.to, b.to));
    for (let index = 1; index < sorted.length; index += 1) {
      const after = sorted[index - 1];
      const before = sorted[index];
      const gap: StatementGap = { iban, after, before };
      if (hasValue(after.sequence) && hasValue(before.sequence) && before.sequence - after.sequence > 1) {
        gap.missing = [after.sequence + 1, before.sequence - 1];
      }
      const difference = before.opening - after.closing;
      if (difference !== 0) gap.difference = difference;
      if (gap.missing || gap.difference !== undefined) gaps.push(gap);
    }
  }
  return gaps;
}

/** Per IBAN the statement that ends last (the first of those ending the same day). */
export function latestStatements(statements: readonly BankStatement[]): Map<string, BankStatement> {
  const latest = new Map<string, BankStatement>();
  for (const statement of statements) {
    const known = latest.get(statement.iban);
    if (!known || statement.to > known.to) latest.set(statement.iban, statement);
  }
  return latest;
}

export function statementPeriodLabel(statement: Pick<BankStatement, "from" | "to">, locale: string): string {
  const from = formatDate(statement.from, locale);
  return statement.from === statement.to ? from : `${from} – ${formatDate(statement.to, locale)}`;
}

/** A label followed by the statement's number, when the bank gave it one. */
export function withStatementNumber(label: string, statement: Pick<BankStatement, "sequence">, t: Translate): string {
  return typeof statement.sequence === "number"
    ? `${label} · ${t("accounting.bank.number", { n: statement.sequence })}`
    : label;
}

/** The account's own type, else the nearest group's above it that has one; a loop of parents ends the search. */
function effectiveType(account: Account, byId: ReadonlyMap<string, Account>): AccountType | undefined {
  const seen = new Set<string>();
  let current: Account | undefined = account;
  while (current && !seen.has(current.id)) {
    if (current.type) return current.type;
    seen.add(current.id);
    current = current.parentId ? byId.get(current.parentId) : undefined;
  }
  return undefined;
}

/** Live asset and liability accounts that are no group, by number. */
export function bankLedgerOptions(accounts: readonly Account[]): Account[] {
  const byId = new Map(accounts.map((account) => [account.id, account]));
  return accounts
    .filter((account) => !account.group && !account.deletedAt)
    .filter((account) => {
      const type = effectiveType(account, byId);
      return type === "asset" || type === "liability";
    })
    .sort((a, b) => compareAccountNumbers(a.number, b.number));
}
