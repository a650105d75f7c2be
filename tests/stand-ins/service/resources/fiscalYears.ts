// Fiscal years: the first of up to 24 months, each next one adjacent to the last; closed from the
// earliest open one on, reopened from the latest closed one back, with a reason. A closing keeps
// a fingerprint of the year's entries that can be checked against the journal later.
import { createHash } from "node:crypto";
import { now, type StoredRecord } from "../collection";
import {
  noContent,
  notFound,
  objectBody,
  ok,
  ServiceError,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import { requireAdmin } from "../rights";
import type { TenantData } from "../store";
import { accounting, entriesOf, fiscalYearsOf, isBlank, isDate, tenantOf } from "./books";

const MAX_MONTHS = 24;

function yearsOf(tenant: TenantData): StoredRecord[] {
  return fiscalYearsOf(tenant)
    .all()
    .sort((a, b) => String(a.start).localeCompare(String(b.start)));
}

const shown = ({ id: _key, closing: _closing, ...year }: StoredRecord): JsonObject => year;

function dayAfter(date: string): string {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() + 1);
  return day.toISOString().slice(0, 10);
}

function monthsLater(date: string, months: number): string {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCMonth(day.getUTCMonth() + months);
  return day.toISOString().slice(0, 10);
}

function checkSpan(start: string, end: unknown): asserts end is string {
  if (!isDate(end as never) || (end as string) < start || (end as string) >= monthsLater(start, MAX_MONTHS)) {
    throw new ServiceError(400, "accounting.fiscalYearInvalid");
  }
}

/** The refusal of a closed year names its first and last day, as its text does. */
const yearClosed = (year: StoredRecord) =>
  new ServiceError(409, "accounting.yearClosed", { start: String(year.start), end: String(year.end) });

/** The year that holds a date, once years exist: an entry must be dated in an open one. */
export function checkEntryDate(tenant: TenantData, date: string): void {
  const years = yearsOf(tenant);
  if (years.length === 0) return;
  const year = years.find((y) => String(y.start) <= date && date <= String(y.end));
  if (!year) throw new ServiceError(400, "accounting.noFiscalYear", { date });
  if (year.status === "closed") throw yearClosed(year);
}

function fingerprintOf(tenant: TenantData, year: StoredRecord): { entryCount: number; fingerprint: string } {
  const entries = entriesOf(tenant)
    .all()
    .filter((entry) => String(entry.date) >= String(year.start) && String(entry.date) <= String(year.end))
    .sort((a, b) => Number(a.number) - Number(b.number));
  const content = JSON.stringify(entries.map(({ id, number, date, postings }) => ({ id, number, date, postings })));
  return { entryCount: entries.length, fingerprint: createHash("sha256").update(content).digest("hex") };
}

function yearAt(tenant: TenantData, start: string): StoredRecord {
  const year = yearsOf(tenant).find((y) => y.start === start);
  if (!year) throw new ServiceError(404, "accounting.fiscalYearUnknown", { start });
  return year;
}

function addYear(c: RouteContext) {
  requireAdmin(c.session);
  const body = objectBody(c);
  const years = yearsOf(tenantOf(c));
  const last = years.at(-1);
  const start = last ? dayAfter(String(last.end)) : body.start;
  if (last && body.start !== undefined && body.start !== start)
    throw new ServiceError(400, "accounting.fiscalYearNotAdjacent", { start });
  if (!isDate(start)) throw new ServiceError(400, "accounting.fiscalYearInvalid");
  checkSpan(start, body.end);
  fiscalYearsOf(tenantOf(c)).seed({ id: start, start, end: body.end, status: "open", history: [], closings: 0 });
  return noContent();
}

function closeYear(c: RouteContext) {
  requireAdmin(c.session);
  const tenant = tenantOf(c);
  const year = yearAt(tenant, c.params.start);
  if (year.status === "closed") throw yearClosed(year);
  const earlierOpen = yearsOf(tenant).some((y) => String(y.start) < c.params.start && y.status === "open");
  if (earlierOpen) throw new ServiceError(409, "accounting.previousYearOpen");
  const at = now();
  year.status = "closed";
  year.closings = Number(year.closings ?? 0) + 1;
  year.history = [...((year.history as JsonObject[]) ?? []), { action: "closed", at, by: c.session.user.userId }];
  year.closing = { closedAt: at, closedBy: c.session.user.userId, ...fingerprintOf(tenant, year) };
  return noContent();
}

function reopenYear(c: RouteContext) {
  requireAdmin(c.session);
  const tenant = tenantOf(c);
  const { reason } = objectBody(c);
  const year = yearAt(tenant, c.params.start);
  if (isBlank(reason)) throw new ServiceError(400, "accounting.reasonMissing");
  if (year.status !== "closed") throw new ServiceError(409, "accounting.yearNotClosed");
  const laterClosed = yearsOf(tenant).some((y) => String(y.start) > c.params.start && y.status === "closed");
  if (laterClosed) throw new ServiceError(409, "accounting.laterYearClosed");
  year.status = "open";
  year.history = [
    ...((year.history as JsonObject[]) ?? []),
    { action: "reopened", at: now(), by: c.session.user.userId, reason: reason as string },
  ];
  return noContent();
}

function closingCheck(c: RouteContext) {
  const tenant = tenantOf(c);
  const year = yearAt(tenant, c.params.start);
  const closing = year.closing as JsonObject | undefined;
  if (!closing) throw notFound();
  return ok({
    closed: year.status === "closed",
    matches: fingerprintOf(tenant, year).fingerprint === closing.fingerprint,
    closing,
  });
}

export function fiscalYearRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/accounting/fiscal-years",
      handler: accounting((c) => ok(yearsOf(tenantOf(c)).map(shown))),
    },
    { method: "POST", pattern: "/accounting/fiscal-years", handler: accounting(addYear) },
    { method: "POST", pattern: "/accounting/fiscal-years/:start/close", handler: accounting(closeYear) },
    { method: "POST", pattern: "/accounting/fiscal-years/:start/reopen", handler: accounting(reopenYear) },
    { method: "GET", pattern: "/accounting/fiscal-years/:start/closing", handler: accounting(closingCheck) },
  ];
}
