// The trial balance over a period, the income statement over a period and the balance sheet at a
// day, from the journal and the chart. Debit positive. Valued "booked", a line counts at its worth
// in the accounting currency (its rate for another unit); valued "closing", the foreign holdings
// of asset and liability accounts count at the price of the report's day, revaluation entries are
// left out, and the difference is the exchange result. A line without a worth is left out and
// listed as unvalued. Values are then turned into the asked currency at its price of that day.
import { asObjectList, type StoredRecord } from "../collection";
import { ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import type { TenantData } from "../store";
import {
  accounting,
  accountingCurrency,
  accountsOf,
  entriesOf,
  fiscalYearsOf,
  isDate,
  pricesOf,
  tenantOf,
  todayDate,
  unitsOf,
} from "./books";
import { currenciesOf } from "./units";

const ASSETS = ["asset"];
const LIABILITIES = ["liability", "equity"];
const HOLDINGS = [...ASSETS, ...LIABILITIES];
const INCOME = ["income"];
const EXPENSES = ["expense"];
const RESULT = [...INCOME, ...EXPENSES];

type Basis = "booked" | "closing";

interface Valuation {
  basis: Basis;
  /** The currency of the answer's values. */
  valuedIn: string;
}

/** A posting of one account in one unit, with its booked worth in the accounting currency when known. */
interface Line {
  account: string;
  unit: string;
  debit: number;
  credit: number;
  quantity: number;
  booked?: number;
  revaluation: boolean;
}

interface Period {
  /** The first day, none for everything before `to`. */
  from?: string;
  to: string;
}

/** Reads the chart: each account's own type, else that of the nearest group above with one. */
export class Chart {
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

  private byNumber(number: string): StoredRecord | undefined {
    return this.accounts.find((candidate) => candidate.number === number);
  }

  isOfType(number: string, types: readonly string[]): boolean {
    const account = this.byNumber(number);
    return account !== undefined && account.group !== true && types.includes(this.typeOf(account) ?? "");
  }

  /** An income or expense account that takes the exchange differences: its movement is the exchange result. */
  isExchange(number: string): boolean {
    return this.byNumber(number)?.role === "exchange" && this.isOfType(number, RESULT);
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

/** The company's books read for one report. */
export class Books {
  readonly currency: string;
  readonly chart: Chart;

  constructor(private readonly tenant: TenantData) {
    this.currency = accountingCurrency(tenant);
    this.chart = new Chart(tenant);
  }

  scaleOf(code: string): number {
    const known = [...currenciesOf(this.tenant), ...unitsOf(this.tenant).all()].find((item) => item.code === code);
    return known ? Number(known.scale) : 0;
  }

  /** A unit's worth in the accounting currency times the scales' difference, none without a rate. */
  worth(quantity: number, unit: string, rate: unknown): number | undefined {
    if (unit === this.currency) return quantity;
    if (typeof rate !== "string") return undefined;
    return Math.round(quantity * Number(rate) * 10 ** (this.scaleOf(this.currency) - this.scaleOf(unit)));
  }

  /** The latest price on or before the day. */
  priceOn(unit: string, day: string): string | undefined {
    if (unit === this.currency) return "1";
    const prices = pricesOf(this.tenant)
      .list()
      .filter((price) => price.unit === unit && String(price.date) <= day)
      .sort((a, b) => String(b.date).localeCompare(String(a.date)));
    return prices.length > 0 ? String(prices[0].price) : undefined;
  }

  lines({ from, to }: Period): Line[] {
    return entriesOf(this.tenant)
      .all()
      .filter((entry) => (from === undefined || String(entry.date) >= from) && String(entry.date) <= to)
      .flatMap((entry) =>
        asObjectList(entry.postings).map((posting) => {
          const debit = Number(posting.debit ?? 0);
          const credit = Number(posting.credit ?? 0);
          const unit = String(posting.unit ?? this.currency);
          const quantity = debit - credit;
          return {
            account: String(posting.account),
            unit,
            debit,
            credit,
            quantity,
            booked: this.worth(quantity, unit, posting.rate),
            revaluation: entry.revaluation === true,
          };
        }),
      );
  }

  /** The lines that count under the basis: the closing valuation revalues by itself. */
  counted(period: Period, basis: Basis): Line[] {
    const lines = this.lines(period);
    return basis === "closing" ? lines.filter((line) => !line.revaluation) : lines;
  }

  /** A line's worth under the basis on the day. */
  valueOf(line: Line, basis: Basis, day: string): number | undefined {
    if (basis === "booked" || line.unit === this.currency || !this.chart.isOfType(line.account, HOLDINGS))
      return line.booked;
    return this.worth(line.quantity, line.unit, this.priceOn(line.unit, day));
  }

  /**
   * What valuing the holdings up to the day at its prices adds to their booked worth, as the
   * counterpart the result takes (a gain negative). 0 for the booked basis.
   */
  unrealised(day: string, basis: Basis): number {
    if (basis === "booked") return 0;
    let difference = 0;
    for (const line of this.counted({ to: day }, basis)) {
      const closing = this.valueOf(line, basis, day);
      if (this.chart.isOfType(line.account, HOLDINGS) && line.booked !== undefined && closing !== undefined)
        difference += closing - line.booked;
    }
    return -difference;
  }

  /** The booked result of the income and expense accounts. */
  bookedResult(period: Period, basis: Basis): number {
    return this.counted(period, basis)
      .filter((line) => line.booked !== undefined && this.chart.isOfType(line.account, RESULT))
      .reduce((sum, line) => sum + line.booked!, 0);
  }

  /** A value in the accounting currency turned into the asked one at its price of the day. */
  converter(valuedIn: string, day: string): (value: number) => number {
    if (valuedIn === this.currency) return (value) => value;
    const price = this.priceOn(valuedIn, day);
    if (price === undefined) throw new ServiceError(400, "accounting.priceMissing", { unit: valuedIn, date: day });
    const shift = 10 ** (this.scaleOf(valuedIn) - this.scaleOf(this.currency));
    return (value) => Math.round((value * shift) / Number(price)) || 0;
  }
}

const sumOf = (nodes: readonly JsonObject[]) => nodes.reduce((sum, node) => sum + Number(node.value), 0);

/** The worth of the accepted lines summed per account number, in the asked currency. */
function valuesByAccount(
  books: Books,
  lines: readonly Line[],
  valuation: Valuation,
  day: string,
  accept: (account: string) => boolean,
): Map<string, number> {
  const values = new Map<string, number>();
  for (const line of lines) {
    const value = books.valueOf(line, valuation.basis, day);
    if (value === undefined || !accept(line.account)) continue;
    values.set(line.account, (values.get(line.account) ?? 0) + value);
  }
  const convert = books.converter(valuation.valuedIn, day);
  return new Map([...values].map(([account, value]) => [account, convert(value)]));
}

/** The held quantities without a worth, per account and unit, of the given types. */
function unvalued(
  books: Books,
  lines: readonly Line[],
  valuation: Valuation,
  day: string,
  types: readonly string[],
): JsonObject[] {
  const quantities = new Map<string, { account: string; unit: string; quantity: number }>();
  for (const line of lines) {
    if (books.valueOf(line, valuation.basis, day) !== undefined || !books.chart.isOfType(line.account, types)) continue;
    const key = `${line.account} ${line.unit}`;
    const held = quantities.get(key) ?? { account: line.account, unit: line.unit, quantity: 0 };
    quantities.set(key, { ...held, quantity: held.quantity + line.quantity });
  }
  return [...quantities.values()].filter((held) => held.quantity !== 0);
}

function dateQuery(c: RouteContext, name: string, fallback?: string): string | undefined {
  const value = c.query.get(name) ?? fallback;
  if (value !== undefined && !isDate(value)) throw new ServiceError(400, "common.invalidDate", { [name]: value });
  return value;
}

/** The asked currency and basis; the statements value in the accounting currency when none is asked. */
function valuationQuery(c: RouteContext, fallbackCurrency: string | undefined): Valuation | undefined {
  const tenant = tenantOf(c);
  const valuedIn = c.query.get("valuedIn") ?? fallbackCurrency;
  if (valuedIn === undefined) return undefined;
  if (!currenciesOf(tenant).some((currency) => currency.code === valuedIn))
    throw new ServiceError(400, "accounting.unitUnknown", { unit: valuedIn });
  const basis = c.query.get("valuation") ?? "booked";
  if (basis !== "booked" && basis !== "closing")
    throw new ServiceError(400, "accounting.valuationUnknown", { valuation: basis });
  return { basis, valuedIn };
}

function dayBefore(date: string): string {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() - 1);
  return day.toISOString().slice(0, 10);
}

function trialBalance(c: RouteContext) {
  const books = new Books(tenantOf(c));
  const from = dateQuery(c, "from");
  const at = dateQuery(c, "to", todayDate())!;
  const valuation = valuationQuery(c, undefined);
  const convert = valuation && books.converter(valuation.valuedIn, at);
  const byAccountAndUnit = new Map<string, Line[]>();
  for (const line of books.lines({ from, to: at })) {
    const key = `${line.account} ${line.unit}`;
    byAccountAndUnit.set(key, [...(byAccountAndUnit.get(key) ?? []), line]);
  }
  const unvaluedUnits = new Set<string>();
  const lines = [...byAccountAndUnit.values()].map((held) => {
    const { account, unit } = held[0];
    const debitTotal = held.reduce((sum, line) => sum + line.debit, 0);
    const creditTotal = held.reduce((sum, line) => sum + line.credit, 0);
    const answer: JsonObject = { accountNo: account, unit, debitTotal, creditTotal, balance: debitTotal - creditTotal };
    if (!valuation || !convert) return answer;
    const counted = valuation.basis === "closing" ? held.filter((line) => !line.revaluation) : held;
    const values = counted.map((line) => books.valueOf(line, valuation.basis, at));
    if (values.some((value) => value === undefined)) unvaluedUnits.add(unit);
    else answer.value = convert(values.reduce((sum: number, value) => sum + value!, 0));
    return answer;
  });
  lines.sort(
    (a, b) =>
      String(a.accountNo).localeCompare(String(b.accountNo), "en", { numeric: true }) ||
      String(a.unit).localeCompare(String(b.unit)),
  );
  return ok({ ...(valuation ? { valuedIn: valuation.valuedIn } : {}), at, unvalued: [...unvaluedUnits].sort(), lines });
}

function incomeStatement(c: RouteContext) {
  const books = new Books(tenantOf(c));
  const to = dateQuery(c, "to", todayDate())!;
  const from = dateQuery(c, "from", `${to.slice(0, 4)}-01-01`)!;
  const valuation = valuationQuery(c, books.currency)!;
  const { chart } = books;
  const lines = books.counted({ from, to }, valuation.basis);
  const valuesOf = (types: readonly string[]) =>
    valuesByAccount(
      books,
      lines,
      valuation,
      to,
      (account) => chart.isOfType(account, types) && !chart.isExchange(account),
    );
  const income = chart.tree(valuesOf(INCOME));
  const expenses = chart.tree(valuesOf(EXPENSES));
  const exchangeBooked = [
    ...valuesByAccount(books, lines, valuation, to, (account) => chart.isExchange(account)).values(),
  ].reduce((sum, value) => sum + value, 0);
  const convert = books.converter(valuation.valuedIn, to);
  const exchangeResult =
    exchangeBooked +
    convert(books.unrealised(to, valuation.basis) - books.unrealised(dayBefore(from), valuation.basis));
  return ok({
    from,
    at: to,
    valuedIn: valuation.valuedIn,
    income,
    expenses,
    exchangeResult,
    result: sumOf(income) + sumOf(expenses) + exchangeResult,
    unvalued: unvalued(books, lines, valuation, to, RESULT),
  });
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
  const books = new Books(tenant);
  const at = dateQuery(c, "at", todayDate())!;
  const valuation = valuationQuery(c, books.currency)!;
  const { chart } = books;
  const convert = books.converter(valuation.valuedIn, at);
  const yearStart = yearStartOf(tenant, at);
  const lines = books.counted({ to: at }, valuation.basis);
  const priorUnrealised = books.unrealised(dayBefore(yearStart), valuation.basis);
  const result = convert(
    books.bookedResult({ from: yearStart, to: at }, valuation.basis) +
      books.unrealised(at, valuation.basis) -
      priorUnrealised,
  );
  const priorResult = convert(books.bookedResult({ to: dayBefore(yearStart) }, valuation.basis) + priorUnrealised);
  const priorResultAccount = annualResultAccount(chart, tenant);
  const liabilityValues = valuesByAccount(books, lines, valuation, at, (account) =>
    chart.isOfType(account, LIABILITIES),
  );
  if (priorResultAccount !== undefined && priorResult !== 0) {
    liabilityValues.set(priorResultAccount, (liabilityValues.get(priorResultAccount) ?? 0) + priorResult);
  }
  const assets = chart.tree(valuesByAccount(books, lines, valuation, at, (account) => chart.isOfType(account, ASSETS)));
  const liabilities = chart.tree(liabilityValues);
  return ok({
    at,
    valuedIn: valuation.valuedIn,
    assets,
    liabilities,
    result,
    priorResult,
    priorResultAccount: priorResultAccount ?? null,
    totalAssets: sumOf(assets),
    totalLiabilities: sumOf(liabilities) + result + (priorResultAccount === undefined ? priorResult : 0),
    unvalued: unvalued(books, lines, valuation, at, HOLDINGS),
  });
}

export function reportRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/accounting/trial-balance", handler: accounting(trialBalance) },
    { method: "GET", pattern: "/accounting/reports/income-statement", handler: accounting(incomeStatement) },
    { method: "GET", pattern: "/accounting/reports/balance-sheet", handler: accounting(balanceSheet) },
  ];
}
