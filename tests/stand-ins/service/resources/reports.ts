// The income statement over a period and the balance sheet at a day, from the journal and the
// chart. Every line counts at its worth in the accounting currency (its rate for another unit);
// a line without one is left out and listed as unvalued. Values are debit positive.
import { asObjectList, type StoredRecord } from "../collection";
import { ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import type { TenantData } from "../store";
import { accounting, accountingCurrency, accountsOf, entriesOf, fiscalYearsOf, isDate, tenantOf, todayDate, unitsOf } from "./books";
import { currenciesOf } from "./units";

const ASSETS = ["asset"];
const LIABILITIES = ["liability", "equity"];
const INCOME = ["income"];
const EXPENSES = ["expense"];
const RESULT = [...INCOME, ...EXPENSES];

/** A movement of one account in one unit, with its worth in the accounting currency when known. */
interface Line {
  account: string;
  unit: string;
  quantity: number;
  value?: number;
}

interface Period {
  /** The first day, none for everything before `to`. */
  from?: string;
  to: string;
}

function scaleOf(tenant: TenantData, code: string): number {
  const known = [...currenciesOf(tenant), ...unitsOf(tenant).all()].find((item) => item.code === code);
  return known ? Number(known.scale) : 0;
}

function lineValue(tenant: TenantData, posting: JsonObject, quantity: number): number | undefined {
  const currency = accountingCurrency(tenant);
  const unit = String(posting.unit ?? currency);
  if (unit === currency) return quantity;
  if (typeof posting.rate !== "string") return undefined;
  return Math.round(quantity * Number(posting.rate) * 10 ** (scaleOf(tenant, currency) - scaleOf(tenant, unit)));
}

function linesIn(tenant: TenantData, { from, to }: Period): Line[] {
  return entriesOf(tenant)
    .all()
    .filter((entry) => (from === undefined || String(entry.date) >= from) && String(entry.date) <= to)
    .flatMap((entry) => asObjectList(entry.postings))
    .map((posting) => {
      const quantity = Number(posting.debit ?? 0) - Number(posting.credit ?? 0);
      const unit = String(posting.unit ?? accountingCurrency(tenant));
      return { account: String(posting.account), unit, quantity, value: lineValue(tenant, posting, quantity) };
    });
}

/** Reads the chart: each account's own type, else that of the nearest group above with one. */
class Chart {
  private readonly accounts: StoredRecord[];

  constructor(tenant: TenantData) {
    // archived accounts still name the lines booked on them
    this.accounts = accountsOf(tenant)
      .all()
      .sort((a, b) => String(a.number).localeCompare(String(b.number), "en", { numeric: true }));
  }

  typeOf(account: StoredRecord): string | undefined {
    for (let at: StoredRecord | undefined = account; at; at = this.accounts.find((a) => a.id === at!.parentId)) {
      if (typeof at.type === "string") return at.type;
    }
    return undefined;
  }

  isOfType(number: string, types: readonly string[]): boolean {
    const account = this.accounts.find((candidate) => candidate.number === number);
    return account !== undefined && account.group !== true && types.includes(this.typeOf(account) ?? "");
  }

  /** The groups and accounts under a parent that hold an account with a value; groups sum theirs. */
  tree(values: ReadonlyMap<string, number>, parentId?: string): JsonObject[] {
    return this.accounts
      .filter((account) => account.parentId === parentId)
      .flatMap((account): JsonObject[] => {
        const node = { id: account.id, number: String(account.number), name: String(account.name ?? "") };
        if (account.group === true) {
          const children = this.tree(values, account.id);
          const value = children.reduce((sum, child) => sum + Number(child.value), 0);
          return children.length > 0 ? [{ ...node, group: true, value, children }] : [];
        }
        const value = values.get(String(account.number));
        return value === undefined ? [] : [{ ...node, group: false, value, children: [] }];
      });
  }
}

const sumOf = (nodes: readonly JsonObject[]) => nodes.reduce((sum, node) => sum + Number(node.value), 0);

/** The valued lines of the given types summed per account number. */
function valuesByAccount(chart: Chart, lines: readonly Line[], types: readonly string[]): Map<string, number> {
  const values = new Map<string, number>();
  for (const line of lines) {
    if (line.value === undefined || !chart.isOfType(line.account, types)) continue;
    values.set(line.account, (values.get(line.account) ?? 0) + line.value);
  }
  return values;
}

/** The held quantities without a worth, per account and unit, of the given types. */
function unvalued(chart: Chart, lines: readonly Line[], types: readonly string[]): JsonObject[] {
  const quantities = new Map<string, { account: string; unit: string; quantity: number }>();
  for (const line of lines) {
    if (line.value !== undefined || !chart.isOfType(line.account, types)) continue;
    const key = `${line.account} ${line.unit}`;
    const held = quantities.get(key) ?? { account: line.account, unit: line.unit, quantity: 0 };
    quantities.set(key, { ...held, quantity: held.quantity + line.quantity });
  }
  return [...quantities.values()].filter((held) => held.quantity !== 0);
}

const resultOf = (chart: Chart, lines: readonly Line[]) => [...valuesByAccount(chart, lines, RESULT).values()].reduce((sum, value) => sum + value, 0);

function dateQuery(c: RouteContext, name: string, fallback: string | undefined): string | undefined {
  const value = c.query.get(name) ?? fallback;
  if (value !== undefined && !isDate(value)) throw new ServiceError(400, "common.invalidDate", { [name]: value });
  return value;
}

function incomeStatement(c: RouteContext) {
  const tenant = tenantOf(c);
  const to = dateQuery(c, "to", todayDate())!;
  const from = dateQuery(c, "from", `${to.slice(0, 4)}-01-01`)!;
  const chart = new Chart(tenant);
  const lines = linesIn(tenant, { from, to });
  const income = chart.tree(valuesByAccount(chart, lines, INCOME));
  const expenses = chart.tree(valuesByAccount(chart, lines, EXPENSES));
  return ok({
    from,
    at: to,
    valuedIn: accountingCurrency(tenant),
    income,
    expenses,
    exchangeResult: 0,
    result: sumOf(income) + sumOf(expenses),
    unvalued: unvalued(chart, lines, RESULT),
  });
}

function dayBefore(date: string): string {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() - 1);
  return day.toISOString().slice(0, 10);
}

/** The start of the fiscal year that holds the day, else 1 January of its year. */
function yearStartOf(tenant: TenantData, at: string): string {
  const year = fiscalYearsOf(tenant)
    .all()
    .find((y) => String(y.start) <= at && at <= String(y.end));
  return year ? String(year.start) : `${at.slice(0, 4)}-01-01`;
}

/** The live equity or liability account that carries the results of earlier years, if any. */
function annualResultAccount(chart: Chart, tenant: TenantData): string | undefined {
  const account = accountsOf(tenant)
    .list()
    .find((a) => a.role === "annualResult");
  const number = account && String(account.number);
  return number !== undefined && chart.isOfType(number, LIABILITIES) ? number : undefined;
}

function balanceSheet(c: RouteContext) {
  const tenant = tenantOf(c);
  const at = dateQuery(c, "at", todayDate())!;
  const chart = new Chart(tenant);
  const yearStart = yearStartOf(tenant, at);
  const lines = linesIn(tenant, { to: at });
  const result = resultOf(chart, linesIn(tenant, { from: yearStart, to: at }));
  const priorResult = resultOf(chart, linesIn(tenant, { to: dayBefore(yearStart) }));
  const priorResultAccount = annualResultAccount(chart, tenant);
  const liabilityValues = valuesByAccount(chart, lines, LIABILITIES);
  if (priorResultAccount !== undefined && priorResult !== 0) {
    liabilityValues.set(priorResultAccount, (liabilityValues.get(priorResultAccount) ?? 0) + priorResult);
  }
  const assets = chart.tree(valuesByAccount(chart, lines, ASSETS));
  const liabilities = chart.tree(liabilityValues);
  return ok({
    at,
    valuedIn: accountingCurrency(tenant),
    assets,
    liabilities,
    result,
    priorResult,
    priorResultAccount: priorResultAccount ?? null,
    totalAssets: sumOf(assets),
    totalLiabilities: sumOf(liabilities) + result + (priorResultAccount === undefined ? priorResult : 0),
    unvalued: unvalued(chart, lines, [...ASSETS, ...LIABILITIES]),
  });
}

export function reportRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/accounting/reports/income-statement", handler: accounting(incomeStatement) },
    { method: "GET", pattern: "/accounting/reports/balance-sheet", handler: accounting(balanceSheet) },
  ];
}
