// bexio's journal lines (one debit, one credit, one amount each) made into the service's entries:
// one entry per bexio document, the first year's opening as it stands and a later year's only for
// what it changes, revaluations marked. Each entry's source holds its smallest bexio line id, so a
// second run finds every entry booked and books nothing.
import { accountTree } from "../records/accounts";
import type { Account, AccountType } from "../records/types";
import { readJournalAccount, readJournalAmount, readJournalDate } from "./journalRead";

export interface JournalRow {
  line: number;
  id: string;
  date: string;
  reference: string;
  debit: string;
  credit: string;
  description: string;
  amount: string;
  currency: string;
  baseAmount?: string;
  group?: string;
}

export type JournalProblemCode =
  | "columnMissing"
  | "idInvalid"
  | "dateInvalid"
  | "accountInvalid"
  | "amountInvalid"
  | "currencyUnknown"
  | "accountUnknown"
  | "accountIsGroup"
  | "accountArchived";

export interface JournalProblem {
  code: JournalProblemCode;
  row?: number;
  value: string;
}

export interface ImportPosting {
  account: string;
  unit: string;
  debit?: number;
  credit?: number;
  value?: number;
}

export type JournalEntryKind = "document" | "opening" | "openingDifference";

export interface JournalImportEntry {
  date: string;
  description: string;
  source: string;
  postings: ImportPosting[];
  rows: number[];
  ids: number[];
  kind: JournalEntryKind;
  revaluation?: true;
}

export interface JournalImportResult {
  entries: JournalImportEntry[];
  zeroRows: number[];
  openingAccount?: string;
  rowCount: number;
  problems: JournalProblem[];
}

/** Decimals of a currency or unit; undefined when the service knows no such code. */
export type ImportScaleOf = (code: string) => number | undefined;

export interface BuildOptions {
  prefix: string;
  openingLabel?: string;
  rounding?: boolean;
  exchangeAccounts?: ReadonlySet<string>;
}

export const exchangeAccountPattern = /chang|cours|kurs|cambi|exchange|devis|währung|valut/i;

/** A row that passed every check, as the grouping uses it. */
interface KeptRow {
  line: number;
  id: number;
  date: string;
  reference: string;
  group: string;
  description: string;
  debit: string;
  credit: string;
  amount: number;
  unit: string;
  base?: number;
}

interface ChartAccount {
  account: Account;
  type?: AccountType;
}

type Side = "debit" | "credit";

const ID = /^\d{1,15}$/;
const ORDER_SEPARATOR = "\u0000";

function chartByNumber(accounts: readonly Account[]): Map<string, ChartAccount> {
  return new Map(
    accountTree(accounts).map((row) => [row.account.number, { account: row.account, type: row.type ?? undefined }]),
  );
}

function accountProblem(cell: string, chart: Map<string, ChartAccount>): JournalProblem | string {
  const number = readJournalAccount(cell);
  if (number === undefined) return { code: "accountInvalid", value: cell };
  const found = chart.get(number);
  if (!found) return { code: "accountUnknown", value: number };
  if (found.account.group) return { code: "accountIsGroup", value: number };
  if (found.account.deletedAt) return { code: "accountArchived", value: number };
  return number;
}

/** A reading kept per distinct text: a journal repeats its days, accounts and amounts many times over. */
function remembered<T>(read: (text: string) => T): (text: string) => T {
  const known = new Map<string, T>();
  return (text) => {
    if (known.has(text)) return known.get(text) as T;
    const value = read(text);
    known.set(text, value);
    return value;
  };
}

/** The readings of one build's cells, each text read once. */
interface CellReaders {
  date: (text: string) => string | undefined;
  account: (text: string) => JournalProblem | string;
  amount: (text: string, scale: number) => number | undefined;
}

function cellReaders(chart: Map<string, ChartAccount>, rounding: boolean): CellReaders {
  const amountsByScale = new Map<number, (text: string) => number | undefined>();
  return {
    date: remembered(readJournalDate),
    account: remembered((cell) => accountProblem(cell, chart)),
    amount: (text, scale) => {
      let read = amountsByScale.get(scale);
      if (!read) {
        read = remembered((cell) => readJournalAmount(cell, scale, rounding));
        amountsByScale.set(scale, read);
      }
      return read(text);
    },
  };
}

/** One row checked: the kept row, or the problems it raised (all of them, for the list). */
function checkRow(
  row: JournalRow,
  read: CellReaders,
  scaleOf: ImportScaleOf,
  currency: string,
): KeptRow | JournalProblem[] {
  const problems: JournalProblem[] = [];
  const raise = (problem: JournalProblem) => problems.push({ ...problem, row: row.line });
  const id = row.id.trim();
  if (!ID.test(id)) raise({ code: "idInvalid", value: row.id });
  const date = read.date(row.date);
  if (date === undefined) raise({ code: "dateInvalid", value: row.date });
  const unit = row.currency.trim() || currency;
  const scale = scaleOf(unit);
  let amount: number | undefined;
  if (scale === undefined) raise({ code: "currencyUnknown", value: unit });
  else {
    amount = read.amount(row.amount, scale);
    if (amount === undefined) raise({ code: "amountInvalid", value: row.amount });
  }
  const accountOf = (cell: string) => {
    const checked = read.account(cell);
    if (typeof checked === "string") return checked;
    raise(checked);
    return "";
  };
  const debit = accountOf(row.debit);
  const credit = accountOf(row.credit);
  let base: number | undefined;
  const baseScale = scaleOf(currency);
  if (unit !== currency && row.baseAmount !== undefined && row.baseAmount.trim() !== "" && baseScale !== undefined) {
    base = read.amount(row.baseAmount, baseScale);
    if (base === undefined) raise({ code: "amountInvalid", value: row.baseAmount });
  }
  if (problems.length > 0 || amount === undefined || date === undefined) return problems;
  const negative = amount < 0;
  const reference = row.reference.trim();
  return {
    line: row.line,
    id: Number(id),
    date,
    reference,
    group: row.group ?? reference,
    description: row.description.trim(),
    debit: negative ? credit : debit,
    credit: negative ? debit : credit,
    amount: Math.abs(amount),
    unit,
    base: base === undefined ? undefined : Math.abs(base),
  };
}

class AmountOverflow extends Error {
  constructor(readonly row: KeptRow) {
    super("a sum of amounts beyond the exact range of numbers");
  }
}

const safeSum = (sum: number, add: number, row: KeptRow) => {
  const total = sum + add;
  if (!Number.isSafeInteger(total)) throw new AmountOverflow(row);
  return total;
};

interface PostingSum {
  account: string;
  unit: string;
  side: Side;
  amount: number;
  value?: number;
  valueKnown: boolean;
}

// A document has few sums: looking along them costs less than a key made for every row.
function addToSums(sums: PostingSum[], row: KeptRow, account: string, side: Side): void {
  let sum: PostingSum | undefined;
  for (const one of sums) {
    if (one.account === account && one.unit === row.unit && one.side === side) {
      sum = one;
      break;
    }
  }
  if (!sum) {
    sum = { account, unit: row.unit, side, amount: 0, value: 0, valueKnown: true };
    sums.push(sum);
  }
  sum.amount = safeSum(sum.amount, row.amount, row);
  if (row.base === undefined) sum.valueKnown = false;
  else sum.value = safeSum(sum.value ?? 0, row.base, row);
}

/** Postings summed per account, unit and side, in the order in which each first appeared. */
function summedPostings(rows: readonly KeptRow[], currency: string): ImportPosting[] {
  const sums: PostingSum[] = [];
  for (const row of rows) {
    addToSums(sums, row, row.debit, "debit");
    addToSums(sums, row, row.credit, "credit");
  }
  const postings: ImportPosting[] = [];
  for (const sum of sums) {
    const posting: ImportPosting = { account: sum.account, unit: sum.unit };
    posting[sum.side] = sum.amount;
    if (sum.unit !== currency && sum.valueKnown) posting.value = sum.value;
    postings.push(posting);
  }
  return postings;
}

const ascending = (a: number, b: number) => a - b;

function entryOf(
  rows: readonly KeptRow[],
  kind: JournalEntryKind,
  description: string,
  prefix: string,
  currency: string,
): JournalImportEntry {
  const ids = rows.map((row) => row.id).sort(ascending);
  return {
    date: rows[0].date,
    description,
    source: `${prefix}${ids[0]}`,
    postings: summedPostings(rows, currency),
    rows: rows.map((row) => row.line).sort(ascending),
    ids,
    kind,
  };
}

/** The reference, then each distinct description once, in the order of the rows. */
function documentDescription(rows: readonly KeptRow[]): string {
  const reference = rows[0].reference;
  const descriptions = new Set<string>();
  for (const row of rows) if (row.description !== "") descriptions.add(row.description);
  const described = [...descriptions].join(" · ");
  if (reference === "") return described || "—";
  return described === "" ? reference : `${reference}: ${described}`;
}

function isRevaluation(
  rows: readonly KeptRow[],
  currency: string,
  foreign: ReadonlySet<string>,
  exchange: ReadonlySet<string>,
): boolean {
  const foreignOnly = (account: string) => foreign.has(account) && !exchange.has(account);
  return rows.every(
    (row) =>
      row.unit === currency &&
      ((exchange.has(row.debit) && foreignOnly(row.credit)) || (exchange.has(row.credit) && foreignOnly(row.debit))),
  );
}

/** A balance per account and unit, with its worth in the accounting currency while every part has one. */
interface Balance {
  account: string;
  unit: string;
  amount: number;
  value?: number;
}

function addBalance(
  balances: Map<string, Balance>,
  account: string,
  unit: string,
  amount: number,
  value: number | undefined,
): void {
  const key = `${account}${ORDER_SEPARATOR}${unit}`;
  const balance = balances.get(key) ?? { account, unit, amount: 0, value: 0 };
  balance.amount += amount;
  balance.value = balance.value === undefined || value === undefined ? undefined : balance.value + value;
  balances.set(key, balance);
}

function balancesOfEntries(entries: readonly JournalImportEntry[]): Map<string, Balance> {
  const balances = new Map<string, Balance>();
  for (const entry of entries) {
    for (const posting of entry.postings) {
      const sign = posting.debit !== undefined ? 1 : -1;
      const amount = posting.debit ?? posting.credit ?? 0;
      addBalance(
        balances,
        posting.account,
        posting.unit,
        sign * amount,
        posting.value === undefined ? undefined : sign * posting.value,
      );
    }
  }
  return balances;
}

function balancesOfOpening(rows: readonly KeptRow[], openingAccount: string, currency: string): Map<string, Balance> {
  const balances = new Map<string, Balance>();
  for (const row of rows) {
    const value = row.unit === currency ? 0 : row.base;
    if (row.debit !== openingAccount) addBalance(balances, row.debit, row.unit, row.amount, value);
    if (row.credit !== openingAccount)
      addBalance(balances, row.credit, row.unit, -row.amount, value === undefined ? undefined : -value);
  }
  return balances;
}

/** A posting of a signed amount: a debit when positive; its value only when known and of the same sign. */
function signedPosting(
  account: string,
  unit: string,
  amount: number,
  value: number | undefined,
  currency: string,
): ImportPosting {
  const side: Side = amount > 0 ? "debit" : "credit";
  const sameSign = value !== undefined && Math.sign(value) === Math.sign(amount);
  return {
    account,
    unit,
    [side]: Math.abs(amount),
    ...(unit !== currency && sameSign ? { value: Math.abs(value) } : {}),
  };
}

const BALANCE_SHEET_TYPES: ReadonlySet<AccountType | undefined> = new Set<AccountType | undefined>([
  "asset",
  "liability",
  "equity",
]);

interface OpeningContext {
  chart: Map<string, ChartAccount>;
  openingAccount: string;
  currency: string;
  prefix: string;
}

/** The postings that take the books laid out so far to what bexio's opening says, balanced on the opening account. */
function openingDifference(
  rows: readonly KeptRow[],
  laidOut: readonly JournalImportEntry[],
  description: string,
  context: OpeningContext,
): JournalImportEntry | undefined {
  const { chart, openingAccount, currency } = context;
  const soFar = balancesOfEntries(laidOut);
  const opening = balancesOfOpening(rows, openingAccount, currency);
  const keys = new Set(opening.keys());
  for (const [key, balance] of soFar) if (BALANCE_SHEET_TYPES.has(chart.get(balance.account)?.type)) keys.add(key);
  const postings: ImportPosting[] = [];
  const totals = new Map<string, { amount: number; value?: number }>();
  for (const key of [...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))) {
    const wanted = opening.get(key);
    const held = soFar.get(key);
    const { account, unit } = (wanted ?? held)!;
    const difference = (wanted?.amount ?? 0) - (held?.amount ?? 0);
    if (difference === 0) continue;
    const wantedValue = wanted ? wanted.value : 0;
    const heldValue = held ? held.value : 0;
    const valueDifference = wantedValue === undefined || heldValue === undefined ? undefined : wantedValue - heldValue;
    postings.push(signedPosting(account, unit, difference, valueDifference, currency));
    const total = totals.get(unit) ?? { amount: 0, value: 0 };
    total.amount += difference;
    total.value =
      total.value === undefined || valueDifference === undefined ? undefined : total.value + valueDifference;
    totals.set(unit, total);
  }
  if (postings.length === 0) return undefined;
  for (const [unit, total] of totals) {
    if (total.amount === 0) continue;
    postings.push(
      signedPosting(
        openingAccount,
        unit,
        -total.amount,
        total.value === undefined ? undefined : -total.value,
        currency,
      ),
    );
  }
  return { ...entryOf(rows, "openingDifference", description, context.prefix, currency), postings };
}

function openingDescription(rows: readonly KeptRow[], year: string, label: string | undefined): string {
  const stem = rows[0].reference.replace(/[ \d]+$/, "");
  return `${stem || label || "Opening"} ${year}`;
}

interface Document {
  date: string;
  rows: KeptRow[];
}

/** Entries in booking order: documents by date, each year's opening on its first day. */
function layOut(
  kept: readonly KeptRow[],
  chart: Map<string, ChartAccount>,
  currency: string,
  options: BuildOptions,
  openingAccount?: string,
): JournalImportEntry[] {
  const openings = new Map<string, KeptRow[]>();
  const documents = new Map<string, Document>();
  for (const row of kept) {
    const year = row.date.slice(0, 4);
    const isOpening =
      openingAccount !== undefined &&
      row.date === `${year}-01-01` &&
      (row.debit === openingAccount || row.credit === openingAccount);
    if (isOpening) {
      openings.set(year, [...(openings.get(year) ?? []), row]);
      continue;
    }
    const key = `${row.date}${ORDER_SEPARATOR}${row.group}`;
    const document = documents.get(key) ?? { date: row.date, rows: [] };
    document.rows.push(row);
    documents.set(key, document);
  }
  const foreign = new Set<string>();
  for (const row of kept) {
    if (row.unit === currency) continue;
    foreign.add(row.debit);
    foreign.add(row.credit);
  }
  const exchange = options.exchangeAccounts ?? new Set<string>();
  const ordered = [...documents.values()].sort((a, b) =>
    a.date < b.date ? -1 : a.date > b.date ? 1 : a.rows[0].line - b.rows[0].line,
  );
  const documentEntry = (document: Document): JournalImportEntry => {
    const entry = entryOf(document.rows, "document", documentDescription(document.rows), options.prefix, currency);
    return exchange.size > 0 && isRevaluation(document.rows, currency, foreign, exchange)
      ? { ...entry, revaluation: true }
      : entry;
  };

  const entries: JournalImportEntry[] = [];
  let next = 0;
  const layDocumentsBefore = (day: string) => {
    while (next < ordered.length && ordered[next].date < day) entries.push(documentEntry(ordered[next++]));
  };
  for (const year of [...openings.keys()].sort()) {
    const day = `${year}-01-01`;
    layDocumentsBefore(day);
    const rows = openings.get(year)!;
    const description = openingDescription(rows, year, options.openingLabel);
    const firstYear = !kept.some((row) => row.date < day);
    if (firstYear) entries.push(entryOf(rows, "opening", description, options.prefix, currency));
    else {
      const difference = openingDifference(rows, entries, description, {
        chart,
        openingAccount: openingAccount!,
        currency,
        prefix: options.prefix,
      });
      if (difference) entries.push(difference);
    }
  }
  layDocumentsBefore("\uffff");
  return entries;
}

export function buildJournalEntries(
  rows: readonly JournalRow[],
  accounts: readonly Account[],
  scaleOf: ImportScaleOf,
  currency: string,
  options: BuildOptions,
): JournalImportResult {
  const chart = chartByNumber(accounts);
  const openingAccount = accounts.find((account) => account.role === "openingBalance" && !account.deletedAt)?.number;
  const problems: JournalProblem[] = [];
  const kept: KeptRow[] = [];
  const zeroRows: number[] = [];
  const read = cellReaders(chart, options.rounding ?? false);
  for (const row of rows) {
    const checked = checkRow(row, read, scaleOf, currency);
    if (Array.isArray(checked)) problems.push(...checked);
    else if (checked.amount === 0) zeroRows.push(checked.line);
    else kept.push(checked);
  }
  const failed = (found: JournalProblem[]): JournalImportResult => ({
    entries: [],
    zeroRows,
    openingAccount,
    rowCount: rows.length,
    problems: found,
  });
  if (problems.length > 0) return failed(problems);
  try {
    const entries = layOut(kept, chart, currency, options, openingAccount);
    return { entries, zeroRows, openingAccount, rowCount: kept.length + zeroRows.length, problems: [] };
  } catch (error) {
    if (!(error instanceof AmountOverflow)) throw error;
    const source = rows.find((row) => row.line === error.row.line);
    return failed([{ code: "amountInvalid", row: error.row.line, value: source?.amount ?? String(error.row.amount) }]);
  }
}

/** The accounts whose postings are more than half in a unit other than the accounting currency. */
export function mostlyForeignAccounts(postings: readonly ImportPosting[], currency: string): Set<string> {
  const counts = new Map<string, { foreign: number; all: number }>();
  for (const posting of postings) {
    const count = counts.get(posting.account) ?? { foreign: 0, all: 0 };
    count.all += 1;
    if (posting.unit !== currency) count.foreign += 1;
    counts.set(posting.account, count);
  }
  return new Set([...counts].filter(([, count]) => count.foreign * 2 > count.all).map(([account]) => account));
}

export interface ExchangeAccountSuggestion {
  number: string;
  name: string;
  entries: number;
  suggested: boolean;
}

/**
 * The income and expense accounts that bexio's year-end revaluations may have used: those booked
 * in accounting-currency entries against foreign-currency accounts, kept when their role or name
 * says exchange, or when they face an account that moves mostly in another currency.
 */
export function exchangeAccountSuggestions(
  result: JournalImportResult,
  accounts: readonly Account[],
  currency: string,
): ExchangeAccountSuggestion[] {
  const chart = chartByNumber(accounts);
  const postings = result.entries.flatMap((entry) => entry.postings);
  const foreign = new Set(postings.filter((posting) => posting.unit !== currency).map((posting) => posting.account));
  const mostlyForeign = mostlyForeignAccounts(postings, currency);
  const counted = new Map<string, { entries: number; marked: boolean }>();
  for (const entry of result.entries) {
    if (!entry.postings.every((posting) => posting.unit === currency)) continue;
    if (!entry.postings.some((posting) => foreign.has(posting.account))) continue;
    const marked = entry.postings.some((posting) => mostlyForeign.has(posting.account));
    const facing = new Set(
      entry.postings
        .map((posting) => posting.account)
        .filter((account) => !foreign.has(account) && ["income", "expense"].includes(chart.get(account)?.type ?? "")),
    );
    for (const account of facing) {
      const count = counted.get(account) ?? { entries: 0, marked: false };
      counted.set(account, { entries: count.entries + 1, marked: count.marked || marked });
    }
  }
  return [...counted]
    .map(([number, count]) => {
      const account = chart.get(number)?.account;
      const name = account?.name ?? "";
      return {
        number,
        name,
        entries: count.entries,
        suggested: account?.role === "exchange" || exchangeAccountPattern.test(name),
        marked: count.marked,
      };
    })
    .filter((suggestion) => suggestion.suggested || suggestion.marked)
    .sort((a, b) => (a.number < b.number ? -1 : a.number > b.number ? 1 : 0))
    .map(({ marked: _marked, ...suggestion }) => suggestion);
}

const SHEET_SOURCE = /^import:bexio:\d+$/;

/** Whether the books hold entries booked from bexio's journal export (their sources are tied to its ids). */
export function hasSheetImport(entries: readonly { source?: string | null }[]): boolean {
  return entries.some((entry) => SHEET_SOURCE.test(entry.source ?? ""));
}

export interface ProblemGroup {
  code: JournalProblem["code"];
  value: string;
  lines: number[];
}

/** One line per problem, with the journal lines it stands in: an account missing from the chart is one fault. */
export function problemGroups(problems: readonly JournalProblem[]): ProblemGroup[] {
  const groups = new Map<string, ProblemGroup>();
  for (const problem of problems) {
    const key = `${problem.code}\u0000${problem.value}`;
    const group = groups.get(key) ?? { code: problem.code, value: problem.value, lines: [] };
    if (problem.row !== undefined && !group.lines.includes(problem.row)) group.lines.push(problem.row);
    groups.set(key, group);
  }
  return [...groups.values()];
}
