// A recurring invoice as its editor holds it: the schedule and the invoice's customer, lines and
// notes in typed text; the request body, the months that "{period}" stands for, and the next
// draft the service is expected to make.
import type { Translate } from "../i18n";
import type { RecurringInvoice } from "../records/types";
import { addDays } from "../core/dates";
import { defaultPaymentDays } from "./calc";
import {
  emptyInvoiceLine,
  linesToForm,
  refusalStands,
  validateInvoiceDraft,
  type DraftSettings,
  type InvoiceBody,
  type InvoiceForm,
  type InvoiceLineForm,
  type Refusal,
} from "./invoiceForm";

/** The intervals offered under "Every", in months. */
export const recurringIntervals = [1, 3, 6, 12] as const;
const paymentDaysMax = 365;

export interface RecurringForm {
  customerId: string;
  name: string;
  startDate: string;
  every: number;
  endDate: string;
  paymentDays: string;
  language: string;
  notes: string;
  lines: InvoiceLineForm[];
}

export type RecurringBody = Omit<InvoiceBody, "date" | "dueDate" | "creditFor"> & {
  name: string;
  startDate: string;
  every: number;
  endDate?: string;
  paymentDays: number;
};

export type RecurringCheck = { body: RecurringBody } | { error: string; line?: number };

export const recurringDraftKey = (id: string | undefined) => `recurring:${id ?? "new"}`;

/** The first day of the month after the date's month. */
export function firstOfNextMonth(date: string): string {
  const [year, month] = date.split("-").map(Number);
  const next = month === 12 ? { year: year + 1, month: 1 } : { year, month: month + 1 };
  return `${String(next.year).padStart(4, "0")}-${String(next.month).padStart(2, "0")}-01`;
}

export function newRecurringDraft(today: string, defaultVat: string): RecurringForm {
  return {
    customerId: "",
    name: "",
    startDate: firstOfNextMonth(today),
    every: 1,
    endDate: "",
    paymentDays: String(defaultPaymentDays),
    language: "",
    notes: "",
    lines: [emptyInvoiceLine(defaultVat)],
  };
}

export function recurringToDraft(template: RecurringInvoice, scale: number): RecurringForm {
  return {
    customerId: template.customerId,
    name: template.name ?? "",
    startDate: template.startDate,
    every: template.every,
    endDate: template.endDate ?? "",
    paymentDays: String(template.paymentDays ?? defaultPaymentDays),
    language: template.language ?? "",
    notes: template.notes ?? "",
    lines: linesToForm(template.lines, scale),
  };
}

/** The request body, or the first problem: the invoice's checks first, then the schedule's. */
const invoicePart = (form: RecurringForm): InvoiceForm => ({
  customerId: form.customerId,
  date: "",
  dueDate: "",
  language: form.language,
  lines: form.lines,
  notes: form.notes,
});

/** The schedule's own refusals, each while its field is wrong. */
const scheduleRefusals: Record<string, (form: RecurringForm) => boolean> = {
  "billing.recurringStartMissing": (form) => !form.startDate,
  "billing.recurringEndBeforeStart": (form) => Boolean(form.endDate && form.startDate && form.endDate < form.startDate),
  "billing.paymentDaysInvalid": (form) => readPaymentDays(form.paymentDays) === undefined,
};

export function validateRecurringDraft(form: RecurringForm, settings: DraftSettings): RecurringCheck {
  const invoice = validateInvoiceDraft(invoicePart(form), settings);
  if ("error" in invoice) return invoice;
  for (const [error, stands] of Object.entries(scheduleRefusals)) if (stands(form)) return { error };
  const paymentDays = readPaymentDays(form.paymentDays)!;
  return {
    body: {
      ...invoice.body,
      name: form.name.trim(),
      startDate: form.startDate,
      every: form.every,
      ...(form.endDate ? { endDate: form.endDate } : {}),
      paymentDays,
    },
  };
}

/** Whether what the check refused is still wrong: it goes once its field is valid. */
export function recurringRefusalStands(form: RecurringForm, refusal: Refusal, settings: DraftSettings): boolean {
  const schedule = scheduleRefusals[refusal.error];
  return schedule ? schedule(form) : refusalStands(invoicePart(form), refusal, settings);
}

function readPaymentDays(text: string): number | undefined {
  const trimmed = text.trim();
  if (!/^[0-9]{1,3}$/.test(trimmed)) return undefined;
  const days = Number(trimmed);
  return days <= paymentDaysMax ? days : undefined;
}

export type RecurringChange = Omit<RecurringBody, "endDate" | "language" | "notes"> & {
  endDate: string | null;
  language: string | null;
  notes: string | null;
  revision: number | undefined;
};

/** A changed template clears what the user emptied: the optional fields go as null unless filled. */
export function recurringChange(body: RecurringBody, revision: number | undefined): RecurringChange {
  return { endDate: null, language: null, notes: null, ...body, revision };
}

/** The months a date's invoice stands for: 12.2026, or 10.2026–12.2026 every 3 months. */
export function periodLabel(every: number, date: string): string {
  const [year, month] = date.split("-").map(Number);
  const index = 12 * year + (month - 1);
  const label = (offset: number) =>
    `${String(((index + offset) % 12) + 1).padStart(2, "0")}.${Math.floor((index + offset) / 12)}`;
  return every <= 1 ? label(0) : `${label(0)}–${label(every - 1)}`;
}

export interface NextDraft {
  date: string;
  /** The due date, absent when the days to pay give none. */
  due?: string;
  /** The first described line with "{period}" filled, when it has one. */
  line?: string;
}

/** The next draft as the editor expects the service to make it from the given date. */
export function nextDraft(form: RecurringForm, date: string): NextDraft {
  const days =
    form.paymentDays.trim() === ""
      ? 0
      : /^[0-9]+$/.test(form.paymentDays.trim())
        ? Number(form.paymentDays.trim())
        : undefined;
  const due = days === undefined ? undefined : laterDate(date, days);
  const description = form.lines.map((line) => line.description).find((text) => text.trim() !== "");
  const line = description?.includes("{period}")
    ? description.split("{period}").join(periodLabel(form.every, date))
    : undefined;
  return { date, ...(due ? { due } : {}), ...(line !== undefined ? { line } : {}) };
}

/** The date some days later, or none when that is no calendar date any more. */
function laterDate(date: string, days: number): string | undefined {
  try {
    return addDays(date, days);
  } catch {
    return undefined;
  }
}

/** The words of an interval: its own text for the offered ones, else the number of months. */
export function everyLabel(every: number, t: Translate): string {
  return (recurringIntervals as readonly number[]).includes(every)
    ? t(`billing.recurring.everyOptions.${every}`)
    : t("billing.recurring.everyMonths", {}, every);
}
