// The Swiss VAT return, effective method on agreed consideration: the figures of a calendar period
// from its entries (turnover from each line's VAT code, else its account's; input VAT from the
// input VAT accounts), submission with its settlement entry and the lock on the period's VAT,
// and reopening the latest return, which reverses its settlement.
import { asObjectList, now, type StoredRecord } from "../collection";
import { noContent, objectBody, ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import { requireAdmin } from "../rights";
import type { TenantData } from "../store";
import { accounting, accountingCurrency, accountsOf, entriesOf, isBlank, isDate, tenantOf, todayDate } from "./books";
import { checkEntryDate } from "./fiscalYears";
import { Books } from "./reports";

/** Each taxed rate with its days and the form figure it is declared under. */
const RATES = [
  { code: "standard", rate: 770, from: "2018-01-01", to: "2023-12-31", figure: "302" },
  { code: "standard", rate: 810, from: "2024-01-01", to: "9999-12-31", figure: "303" },
  { code: "reduced", rate: 250, from: "2018-01-01", to: "2023-12-31", figure: "312" },
  { code: "reduced", rate: 260, from: "2024-01-01", to: "9999-12-31", figure: "313" },
  { code: "accommodation", rate: 370, from: "2018-01-01", to: "2023-12-31", figure: "342" },
  { code: "accommodation", rate: 380, from: "2024-01-01", to: "9999-12-31", figure: "343" },
];
const RATED = ["standard", "reduced", "accommodation"];

/** The rated VAT code whose rate on the day is this one, as an invoice line names only its rate. */
export const ratedCodeOf = (rate: number, date: string): string | undefined =>
  RATES.find((row) => row.rate === rate && row.from <= date && date <= row.to)?.code;
/** The untaxed turnover codes and their figures. */
const UNTAXED_FIGURES: Record<string, string> = { exempt: "220", abroad: "221", excluded: "230" };
const TURNOVER = [...RATED, ...Object.keys(UNTAXED_FIGURES)];
/** The roles of the input VAT accounts, whose movements are the input VAT of figures 400 and 405. */
const INPUT_ROLES = ["vatInputMaterial", "vatInputInvestment"] as const;
const VAT_ROLES = ["vatDue", "vatInputMaterial", "vatInputInvestment", "vatSettlement"];
const PERIOD_MONTHS = [1, 3, 6, 12];
/** Settlements and their reversals carry this source; the return's figures leave them out. */
const SETTLEMENT_SOURCE = "vat:return:";

interface Period {
  from: string;
  to: string;
}

const returnsOf = (tenant: TenantData) => tenant.collection("vatReturns", { prefix: "vat", revisioned: false });

function lastDayOfMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** A month, quarter, semester or year of the calendar, or a refusal. */
function checkPeriod(from: unknown, to: unknown): Period {
  const invalid = new ServiceError(400, "accounting.vatPeriodInvalid");
  if (!isDate(from as never) || !isDate(to as never)) throw invalid;
  const [fromYear, fromMonth, fromDay] = (from as string).split("-").map(Number);
  const [toYear, toMonth, toDay] = (to as string).split("-").map(Number);
  const months = toMonth - fromMonth + 1;
  const whole = fromDay === 1 && toDay === lastDayOfMonth(toYear, toMonth);
  if (fromYear !== toYear || !whole || !PERIOD_MONTHS.includes(months) || (fromMonth - 1) % months !== 0) throw invalid;
  return { from: from as string, to: to as string };
}

/** A VAT-registered Swiss company keeping its books in francs. */
function checkCompany(tenant: TenantData): void {
  if (tenant.tenant.vatRegistered === false) throw new ServiceError(409, "accounting.vatNotRegistered");
  if ((tenant.tenant.country ?? "CH") !== "CH" || accountingCurrency(tenant) !== "CHF")
    throw new ServiceError(409, "accounting.vatReturnUnavailable");
}

const inPeriod = (date: unknown, period: Period) => String(date) >= period.from && String(date) <= period.to;

/** The return in force for a period's first day. */
const returnInForce = (tenant: TenantData, from: string): StoredRecord | undefined =>
  returnsOf(tenant)
    .all()
    .find((vatReturn) => vatReturn.from === from && vatReturn.status === "submitted");

/** A booked line as the return reads it: its VAT code, the rate in force, its worth in francs (credit positive). */
interface VatLine {
  account: string;
  code?: string;
  rate?: number;
  amount: number;
}

function vatLines(tenant: TenantData, period: Period): { lines: VatLine[]; entryCount: number } {
  const books = new Books(tenant);
  const accounts = accountsOf(tenant).all();
  const entries = entriesOf(tenant)
    .all()
    .filter((entry) => inPeriod(entry.date, period) && !String(entry.source ?? "").startsWith(SETTLEMENT_SOURCE));
  const lines = entries.flatMap((entry) =>
    asObjectList(entry.postings).map((posting): VatLine => {
      const account = String(posting.account);
      const vat = posting.vat as JsonObject | undefined;
      const code =
        typeof vat?.code === "string"
          ? vat.code
          : (accounts.find((a) => a.number === account)?.vatCode as string | undefined);
      const given = typeof vat?.rate === "number" ? vat.rate : undefined;
      const rate = RATED.includes(code ?? "")
        ? (given ?? RATES.find((r) => r.code === code && inPeriod(entry.date, r))?.rate)
        : undefined;
      const quantity = Number(posting.debit ?? 0) - Number(posting.credit ?? 0);
      const worth = books.worth(quantity, String(posting.unit ?? books.currency), posting.rate) ?? 0;
      return { account, code, rate, amount: -worth };
    }),
  );
  return { lines, entryCount: entries.length };
}

const sumOf = (lines: readonly { amount: number }[]) => lines.reduce((sum, line) => sum + line.amount, 0);

const tax = (base: number, rate: number) => Math.round((base * rate) / 10000);

/** The turnover per code and rate, in the order of the codes, then of the rates. */
function turnoverLines(lines: readonly VatLine[]): JsonObject[] {
  const groups = new Map<string, { code: string; rate?: number; base: number }>();
  for (const line of lines.filter((l) => TURNOVER.includes(l.code ?? ""))) {
    const key = `${line.code} ${line.rate ?? ""}`;
    const group = groups.get(key) ?? { code: line.code!, rate: line.rate, base: 0 };
    group.base += line.amount;
    groups.set(key, group);
  }
  return [...groups.values()]
    .sort((a, b) => TURNOVER.indexOf(a.code) - TURNOVER.indexOf(b.code) || (a.rate ?? 0) - (b.rate ?? 0))
    .map(({ code, rate, base }) => {
      const figure =
        rate === undefined ? UNTAXED_FIGURES[code] : RATES.find((r) => r.code === code && r.rate === rate)?.figure;
      return {
        code,
        ...(rate === undefined ? {} : { rate }),
        ...(figure ? { figure } : {}),
        base,
        tax: rate === undefined ? 0 : tax(base, rate),
      };
    });
}

/** Income accounts whose turnover carries no VAT code at all. */
function untagged(tenant: TenantData, lines: readonly VatLine[]): JsonObject[] {
  const chart = new Books(tenant).chart;
  const amounts = new Map<string, number>();
  for (const line of lines) {
    if (line.code !== undefined || !chart.isOfType(line.account, ["income"])) continue;
    amounts.set(line.account, (amounts.get(line.account) ?? 0) + line.amount);
  }
  return [...amounts].filter(([, amount]) => amount !== 0).map(([account, amount]) => ({ account, amount }));
}

function roleAccount(tenant: TenantData, role: string): string | undefined {
  return accountsOf(tenant)
    .list()
    .find((account) => account.role === role)?.number as string | undefined;
}

/** The lines booked on the account of a role; none when no account has the role. */
function linesOnRole(tenant: TenantData, lines: readonly VatLine[], role: string): VatLine[] {
  const account = roleAccount(tenant, role);
  return account === undefined ? [] : lines.filter((line) => line.account === account);
}

/** The form's figures and the checks of a period, as GET answers them. */
function computeFigures(tenant: TenantData, period: Period) {
  const { lines, entryCount } = vatLines(tenant, period);
  const turnover = turnoverLines(lines);
  const untaxed = (code: string) =>
    turnover.filter((line) => line.code === code).reduce((sum, line) => sum + Number(line.base), 0);
  const total = turnover.reduce((sum, line) => sum + Number(line.base), 0);
  const deductions = untaxed("exempt") + untaxed("abroad") + untaxed("excluded");
  const due = turnover.reduce((sum, line) => sum + Number(line.tax), 0);
  const input = (role: string) => -sumOf(linesOnRole(tenant, lines, role));
  const inputTotal = input("vatInputMaterial") + input("vatInputInvestment");
  const dueAccount = roleAccount(tenant, "vatDue");
  const bookedDue = sumOf(lines.filter((line) => line.account === dueAccount));
  const figures = {
    "200": total,
    "220": untaxed("exempt"),
    "221": untaxed("abroad"),
    "230": untaxed("excluded"),
    "289": deductions,
    "299": total - deductions,
    "399": due,
    "400": input("vatInputMaterial"),
    "405": input("vatInputInvestment"),
    "479": inputTotal,
    "500": Math.max(due - inputTotal, 0),
    "510": Math.max(inputTotal - due, 0),
  };
  return {
    lines,
    figures,
    turnover,
    entryCount,
    untagged: untagged(tenant, lines),
    bookedDue,
    difference: bookedDue - due,
  };
}

const shownReturn = ({ id: _id, settlementId: _settlement, createdAt: _at, ...vatReturn }: StoredRecord): JsonObject =>
  vatReturn;

function vatFigures(c: RouteContext) {
  const tenant = tenantOf(c);
  checkCompany(tenant);
  const period = checkPeriod(c.query.get("from"), c.query.get("to"));
  const {
    figures,
    turnover,
    entryCount,
    untagged: untaggedIncome,
    bookedDue,
    difference,
  } = computeFigures(tenant, period);
  const submitted = returnInForce(tenant, period.from);
  return ok({
    ...period,
    figures,
    lines: turnover,
    entryCount,
    untagged: untaggedIncome,
    bookedDue,
    difference,
    ...(submitted && submitted.to === period.to ? { submitted: shownReturn(submitted) } : {}),
  });
}

function requiredRole(tenant: TenantData, role: string): string {
  const account = roleAccount(tenant, role);
  if (account === undefined) throw new ServiceError(409, "accounting.roleMissing", { role });
  return account;
}

/**
 * The settlement on the period's last day: the VAT due and the input VAT booked move into the VAT
 * settlement account, the invoices' rounding (booked less computed) to rounding differences.
 */
function settlementPostings(
  tenant: TenantData,
  computed: ReturnType<typeof computeFigures>,
  payable: number,
): JsonObject[] {
  const currency = accountingCurrency(tenant);
  const line = (account: string, amount: number): JsonObject =>
    amount >= 0
      ? { account, unit: currency, debit: amount, credit: 0 }
      : { account, unit: currency, debit: 0, credit: -amount };
  const inputByAccount = INPUT_ROLES.map(
    (role) => [roleAccount(tenant, role), sumOf(linesOnRole(tenant, computed.lines, role))] as const,
  );
  const postings = [
    ...(computed.bookedDue !== 0 ? [line(requiredRole(tenant, "vatDue"), computed.bookedDue)] : []),
    ...inputByAccount.filter(([, amount]) => amount !== 0).map(([account, amount]) => line(account!, amount)),
    ...(payable !== 0 ? [line(requiredRole(tenant, "vatSettlement"), -payable)] : []),
    ...(computed.difference !== 0 ? [line(requiredRole(tenant, "roundingDifferences"), -computed.difference)] : []),
  ];
  return postings;
}

function bookSettlement(
  c: RouteContext,
  date: string,
  description: string,
  source: string,
  postings: JsonObject[],
  reversalOf?: string,
): string | undefined {
  if (postings.length < 2) return undefined;
  const entries = entriesOf(tenantOf(c));
  const number = entries.all().reduce((highest, e) => Math.max(highest, Number(e.number) || 0), 0) + 1;
  const entry = { date, description, postings, source, ...(reversalOf ? { reversalOf } : {}) };
  return entries.create(entry, c.session.user.userId, { number }).id;
}

function submitReturn(c: RouteContext) {
  requireAdmin(c.session);
  const tenant = tenantOf(c);
  checkCompany(tenant);
  const body = objectBody(c);
  const period = checkPeriod(body.from, body.to);
  if (period.to >= todayDate()) throw new ServiceError(409, "accounting.vatPeriodNotOver");
  if (returnInForce(tenant, period.from)) throw new ServiceError(409, "accounting.vatPeriodLocked", { ...period });
  const computed = computeFigures(tenant, period);
  const payable = computed.figures["500"] - computed.figures["510"];
  if (body.payable !== payable) throw new ServiceError(409, "accounting.vatReturnChanged");
  checkEntryDate(tenant, period.to);
  const returns = returnsOf(tenant);
  const number = returns.all().length + 1;
  const postings = settlementPostings(tenant, computed, payable);
  const settlementId = bookSettlement(
    c,
    period.to,
    `VAT return ${number}`,
    `${SETTLEMENT_SOURCE}${period.from}:${number}`,
    postings,
  );
  returns.create(
    {
      ...period,
      number,
      status: "submitted",
      figures: computed.figures,
      payable,
      submittedAt: now(),
      submittedBy: c.session.user.userId,
      ...(settlementId ? { settlementId } : {}),
    },
    c.session.user.userId,
  );
  return noContent();
}

function reopenReturn(c: RouteContext) {
  requireAdmin(c.session);
  const tenant = tenantOf(c);
  const { reason } = objectBody(c);
  if (isBlank(reason)) throw new ServiceError(400, "accounting.reasonMissing");
  const vatReturn = returnInForce(tenant, c.params.from);
  if (!vatReturn) throw new ServiceError(404, "accounting.vatReturnUnknown");
  const later = returnsOf(tenant)
    .all()
    .some((other) => other.status === "submitted" && String(other.from) > c.params.from);
  if (later) throw new ServiceError(409, "accounting.vatReturnNotLatest");
  const settlement = entriesOf(tenant)
    .all()
    .find((entry) => entry.id === vatReturn.settlementId);
  if (settlement) {
    checkEntryDate(tenant, String(settlement.date));
    const reversed = asObjectList(settlement.postings).map((posting) => ({
      ...posting,
      debit: posting.credit,
      credit: posting.debit,
    }));
    bookSettlement(
      c,
      String(settlement.date),
      String(settlement.description),
      `${settlement.source}:reversal`,
      reversed,
      settlement.id,
    );
  }
  Object.assign(vatReturn, {
    status: "reopened",
    reason: (reason as string).trim(),
    reopenedAt: now(),
    reopenedBy: c.session.user.userId,
  });
  return noContent();
}

/** Whether a line moves VAT: it carries a VAT code, or its account has one (other than outside) or a VAT role. */
function touchesVat(tenant: TenantData, posting: JsonObject): boolean {
  if (posting.vat != null) return true;
  const account = accountsOf(tenant)
    .all()
    .find((a) => a.number === posting.account);
  const code = account?.vatCode;
  return (typeof code === "string" && code !== "outside") || VAT_ROLES.includes(String(account?.role));
}

/** Entries dated in a submitted period may not touch VAT until the return is reopened. */
export function checkVatLock(tenant: TenantData, date: string, postings: readonly JsonObject[]): void {
  const locked = returnsOf(tenant)
    .all()
    .find(
      (vatReturn) =>
        vatReturn.status === "submitted" && inPeriod(date, { from: String(vatReturn.from), to: String(vatReturn.to) }),
    );
  if (locked && postings.some((posting) => touchesVat(tenant, posting))) {
    throw new ServiceError(409, "accounting.vatPeriodLocked", { from: String(locked.from), to: String(locked.to) });
  }
}

/** A settlement is undone only by reopening its return. */
export function checkNotSettlement(entry: StoredRecord): void {
  if (String(entry.source ?? "").startsWith(SETTLEMENT_SOURCE)) throw new ServiceError(409, "accounting.vatSettlement");
}

export function vatRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/accounting/vat/return", handler: accounting(vatFigures) },
    {
      method: "GET",
      pattern: "/accounting/vat/returns",
      handler: accounting((c) => {
        const returns = returnsOf(tenantOf(c)).all();
        return ok(
          returns
            .sort((a, b) => String(a.from).localeCompare(String(b.from)) || Number(a.number) - Number(b.number))
            .map(shownReturn),
        );
      }),
    },
    { method: "POST", pattern: "/accounting/vat/returns", handler: accounting(submitReturn) },
    { method: "POST", pattern: "/accounting/vat/returns/:from/reopen", handler: accounting(reopenReturn) },
  ];
}
