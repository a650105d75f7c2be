// Recurring invoices: templates of a customer's invoice with a schedule (a first date, every so
// many months, an optional last date), the dates due without their draft yet, and the drafts made
// from them on request, a batch per call, each date once.
import type { StoredRecord } from "../collection";
import {
  isObject,
  noContent,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import { isDate, todayDate } from "./books";
import { billing, derived, invoicesOf } from "./invoices";

/** The drafts one generate call makes at most; the answer's `more` asks for the rest. */
export const GENERATE_BATCH = 12;
const PAYMENT_DAYS_MAX = 365;
const EVERY_MAX = 12;
const WRITABLE = [
  "customerId",
  "name",
  "startDate",
  "every",
  "endDate",
  "paymentDays",
  "language",
  "notes",
  "lines",
  "revision",
];
/** Kept on the template, never answered: the last date whose draft was made. */
const MADE_THROUGH = "madeThrough";

const recurringOf = (c: RouteContext) => c.session.tenant.collection("recurring", { prefix: "rec", revisioned: true });
const refuse = (code: string, status = 400) => new ServiceError(status, code);

export interface Schedule {
  startDate: string;
  every: number;
  endDate?: string;
  madeThrough?: string;
}

/**
 * The n-th date of a schedule: the start moved by n × every months, on the start's day or, in a
 * shorter month, on its last day (a start on 31 January falls on 28 or 29 February, then 31 March).
 */
export function scheduleDate(startDate: string, every: number, n: number): string {
  const [year, month, day] = startDate.split("-").map(Number);
  const monthIndex = year * 12 + (month - 1) + n * every;
  const targetYear = Math.floor(monthIndex / 12);
  const targetMonth = monthIndex % 12;
  const lastDay = new Date(Date.UTC(targetYear, targetMonth + 1, 0)).getUTCDate();
  const pad = (value: number, width = 2) => String(value).padStart(width, "0");
  return `${pad(targetYear, 4)}-${pad(targetMonth + 1)}-${pad(Math.min(day, lastDay))}`;
}

/** The dates up to today whose draft is still to be made, and the first date after today. */
export function dueDates(schedule: Schedule, today: string): { due: string[]; next?: string } {
  const due: string[] = [];
  for (let n = 0; ; n++) {
    const date = scheduleDate(schedule.startDate, schedule.every, n);
    if (schedule.endDate !== undefined && date > schedule.endDate) return { due };
    if (date > today) return { due, next: date };
    if (schedule.madeThrough === undefined || date > schedule.madeThrough) due.push(date);
  }
}

/** The months a date's invoice stands for: 12.2026, or 10.2026–12.2026 every 3 months. */
export function periodLabel(every: number, date: string): string {
  const [year, month] = date.split("-").map(Number);
  const index = year * 12 + (month - 1);
  const label = (offset: number) =>
    `${String(((index + offset) % 12) + 1).padStart(2, "0")}.${Math.floor((index + offset) / 12)}`;
  return every <= 1 ? label(0) : `${label(0)}–${label(every - 1)}`;
}

function addDays(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);
}

const isInteger = (value: Json | undefined): value is number =>
  typeof value === "number" && Number.isSafeInteger(value);

/** The schedule of a template as it would be stored; the lines, customer and notes are the invoice's checks. */
function checkSchedule(template: JsonObject): void {
  const { name, startDate, every, endDate, paymentDays } = template;
  const scheduled =
    isDate(startDate) &&
    isInteger(every) &&
    every >= 1 &&
    every <= EVERY_MAX &&
    (endDate === undefined || (isDate(endDate) && endDate >= startDate)) &&
    isInteger(paymentDays) &&
    paymentDays >= 0 &&
    paymentDays <= PAYMENT_DAYS_MAX;
  if (!scheduled) throw refuse("billing.recurringInvalid");
  if (name !== undefined && typeof name !== "string") throw refuse("common.invalidBody");
}

/** The template with its checked lines and totals. */
function checked(c: RouteContext, template: JsonObject): JsonObject {
  checkSchedule(template);
  const { lines, totals } = derived(c, template);
  return { lines, totals };
}

function writable(body: JsonObject): JsonObject {
  return Object.fromEntries(Object.entries(body).filter(([key]) => WRITABLE.includes(key)));
}

function answered(template: StoredRecord): JsonObject {
  const { [MADE_THROUGH]: _kept, ...shown } = template;
  return shown;
}

function scheduleOf(template: StoredRecord): Schedule {
  return {
    startDate: String(template.startDate),
    every: Number(template.every),
    ...(typeof template.endDate === "string" ? { endDate: template.endDate } : {}),
    ...(typeof template[MADE_THROUGH] === "string" ? { madeThrough: template[MADE_THROUGH] as string } : {}),
  };
}

const withPeriod = (text: string, period: string) => text.split("{period}").join(period);

/** The draft invoice of one date, "{period}" filled in its line descriptions and notes. */
function draftOf(template: StoredRecord, date: string): JsonObject {
  const period = periodLabel(Number(template.every), date);
  const lines = (template.lines as Json[])
    .filter(isObject)
    .map(({ net: _net, ...line }) => ({ ...line, description: withPeriod(String(line.description), period) }));
  return {
    customerId: template.customerId,
    date,
    dueDate: addDays(date, Number(template.paymentDays)),
    lines,
    ...(typeof template.language === "string" ? { language: template.language } : {}),
    ...(typeof template.notes === "string" ? { notes: withPeriod(template.notes, period) } : {}),
  };
}

/** Makes the drafts of the due dates in date order, up to a batch; each made date is kept at once. */
function generate(c: RouteContext, template: StoredRecord): JsonObject {
  if (template.deletedAt !== undefined) throw refuse("common.deleted", 409);
  const { due } = dueDates(scheduleOf(template), todayDate());
  const made: Json[] = [];
  for (const date of due.slice(0, GENERATE_BATCH)) {
    const invoice = draftOf(template, date);
    made.push(invoicesOf(c).create({ ...invoice, ...derived(c, invoice) }, c.session.user.userId, { status: "draft" }));
    template[MADE_THROUGH] = date;
  }
  return { invoices: made, more: due.length > GENERATE_BATCH };
}

export function recurringRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/billing/recurring",
      handler: billing((c) =>
        ok(
          recurringOf(c)
            .list(c.query.get("deleted") === "true")
            .map(answered),
        ),
      ),
    },
    {
      method: "GET",
      pattern: "/billing/recurring/due",
      handler: billing((c) =>
        ok(
          recurringOf(c)
            .list()
            .map((template) => ({ id: template.id, ...dueDates(scheduleOf(template), todayDate()) })),
        ),
      ),
    },
    {
      method: "POST",
      pattern: "/billing/recurring",
      handler: billing((c) => {
        const template = Object.fromEntries(
          Object.entries(writable(objectBody(c))).filter(([, value]) => value !== null),
        );
        return ok(
          answered(recurringOf(c).create({ name: "", ...template, ...checked(c, template) }, c.session.user.userId)),
        );
      }),
    },
    {
      method: "GET",
      pattern: "/billing/recurring/:id",
      handler: billing((c) => ok(answered(recurringOf(c).get(c.params.id)))),
    },
    {
      method: "PUT",
      pattern: "/billing/recurring/:id",
      handler: billing((c) => {
        const templates = recurringOf(c);
        const body = writable(objectBody(c));
        const changed = answered(templates.get(c.params.id));
        for (const [key, value] of Object.entries(body)) {
          if (value === null) delete changed[key];
          else changed[key] = value;
        }
        return ok(answered(templates.update(c.params.id, { ...body, ...checked(c, changed) }, c.session.user.userId)));
      }),
    },
    {
      method: "DELETE",
      pattern: "/billing/recurring/:id",
      handler: billing((c) => {
        recurringOf(c).softDelete(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/billing/recurring/:id/restore",
      handler: billing((c) => {
        recurringOf(c).restore(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/billing/recurring/:id/generate",
      handler: billing((c) => ok(generate(c, recurringOf(c).get(c.params.id)))),
    },
  ];
}
