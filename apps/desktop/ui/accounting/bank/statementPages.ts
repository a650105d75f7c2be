// Entries get their ids once the statement they belong to is whole, and a statement that the bank
// wrote over several pages (each a message of its own, numbered, the last one marked) is joined
// again from its pages: the first page's opening, the last one's closing, the entries in page order.
import type { BankStatement, BankTransaction } from "../../records/types";

/** An entry as read, before its id is known. */
export interface ReadEntry {
  /** `AcctSvcrRef`: the bank's own reference. */
  servicerRef?: string;
  /** `NtryRef`: banks number entries 1, 2, … afresh in every statement. */
  entryRef?: string;
  /** Its place among all `Ntry` of the statement, from 1, entries not booked included. */
  position: number;
  transaction: Omit<BankTransaction, "id">;
}

/**
 * The bank's own reference, else the entry's reference with the statement's first day (statements
 * of one account never overlap, so the day tells them apart), else the first day and the position;
 * an id taken already gets "#" and the position again.
 */
export function transactionsWithIds(entries: readonly ReadEntry[], from: string): BankTransaction[] {
  const steps = transactionsWithIdsInSteps(entries, from);
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** As `transactionsWithIds`, a step per entry, so that a statement of many thousand entries gets its ids between the page's frames. */
export function* transactionsWithIdsInSteps(
  entries: readonly ReadEntry[],
  from: string,
): Generator<"id", BankTransaction[]> {
  const taken = new Set<string>();
  const transactions: BankTransaction[] = [];
  for (const { servicerRef, entryRef, position, transaction } of entries) {
    let id = servicerRef ?? (entryRef !== undefined ? `${from}:${entryRef}` : `${from}#${position}`);
    while (taken.has(id)) id += `#${position}`;
    taken.add(id);
    transactions.push({ id, ...transaction });
    yield "id";
  }
  return transactions;
}

/** One page of a statement written over several. */
export interface StatementPage {
  number: number;
  last: boolean;
  /** The page on its own: its balances as opening and closing (interim ones between pages), its entries alone. */
  statement: BankStatement;
  entries: ReadEntry[];
  /** Every `Ntry` of the page: the next page's positions follow them. */
  entryCount: number;
}

/** The pages of one statement share the account, the currency and the sequence number, else the statement id. */
function statementKey({ statement }: StatementPage): string | undefined {
  const { iban, currency, sequence, statementId } = statement;
  if (typeof sequence === "number") return `${iban} ${currency} #${sequence}`;
  return statementId ? `${iban} ${currency} id ${statementId}` : undefined;
}

/** Pages 1 to n, the last of them marked as such and no other. */
function isWhole(pages: readonly StatementPage[]): boolean {
  return pages.every((page, index) => page.number === index + 1 && page.last === (index === pages.length - 1));
}

function joined(pages: readonly StatementPage[]): BankStatement {
  const first = pages[0].statement;
  const last = pages[pages.length - 1].statement;
  let before = 0;
  const entries = pages.flatMap((page) => {
    const shifted = page.entries.map((entry) => ({ ...entry, position: entry.position + before }));
    before += page.entryCount;
    return shifted;
  });
  const { transactions: _entries, opening, closing: _interim, ...head } = first;
  return {
    ...head,
    to: last.to,
    opening,
    closing: last.closing,
    transactions: transactionsWithIds(entries, first.from),
  };
}

export interface JoinedPages {
  /** The statements whose pages were all there, one each. */
  statements: BankStatement[];
  /** The pages of statements of which a page is missing, each on its own. */
  lonePages: BankStatement[];
}

/** Joins the pages of each statement; a page chosen twice counts once. */
export function joinPages(pages: readonly StatementPage[]): JoinedPages {
  const groups = new Map<string, StatementPage[]>();
  const lone: StatementPage[] = [];
  for (const page of pages) {
    const key = statementKey(page);
    if (key === undefined) lone.push(page);
    else groups.set(key, [...(groups.get(key) ?? []), page]);
  }
  const statements: BankStatement[] = [];
  for (const group of groups.values()) {
    const byNumber = [...new Map(group.map((page) => [page.number, page] as const)).values()].sort(
      (a, b) => a.number - b.number,
    );
    if (isWhole(byNumber)) statements.push(joined(byNumber));
    else lone.push(...byNumber);
  }
  return { statements, lonePages: lone.map((page) => page.statement) };
}

/** What files read give: whole statements, and pages of statements written over several. */
interface ReadFile {
  name: string;
  statements?: readonly BankStatement[];
  pages?: readonly StatementPage[];
}

/** The statements of a choice of files, pages joined across files, and the pages whose partners are missing. */
export function statementsOfChoice(results: readonly ReadFile[]): JoinedPages {
  const { statements, lonePages } = joinPages(results.flatMap((result) => result.pages ?? []));
  return { statements: [...results.flatMap((result) => result.statements ?? []), ...statements], lonePages };
}
