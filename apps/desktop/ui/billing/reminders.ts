// Reminder rules: each of the three levels comes once the deadline before it has passed with
// something still open, and sets a new deadline of its own.
import type { DateString, Invoice } from "../records/types";
import { addDays } from "../core/dates";
import { openAmount } from "../records/receivables";

export const maxReminders = 3;
export const reminderDefaultDays = 10;
export const reminderMaxDays = 60;

export interface ReminderForm {
  date: DateString;
  dueDate: DateString;
}

type RemindedInvoice = Pick<
  Invoice,
  "status" | "creditFor" | "totals" | "credited" | "deletedAt" | "dueDate" | "reminders"
>;

/** The deadline now running: the last reminder's, else the invoice's due date. */
export function currentDeadline(invoice: Pick<Invoice, "dueDate" | "reminders">): DateString | undefined {
  const reminders = invoice.reminders ?? [];
  return (reminders.length > 0 ? reminders[reminders.length - 1].dueDate : invoice.dueDate) ?? undefined;
}

/** The level of the reminder the invoice may get today, or undefined. */
export function nextReminderLevel(invoice: RemindedInvoice, today: DateString, paid: number): number | undefined {
  const level = (invoice.reminders ?? []).length + 1;
  const deadline = currentDeadline(invoice);
  const due =
    invoice.status === "issued" &&
    !invoice.deletedAt &&
    !invoice.creditFor &&
    level <= maxReminders &&
    !!deadline &&
    deadline < today &&
    openAmount(invoice, paid) > 0;
  return due ? level : undefined;
}

/** The third deadline has passed with something still open: nothing follows in this app. */
export function lastReminderPassed(invoice: RemindedInvoice, today: DateString, paid: number): boolean {
  const deadline = currentDeadline(invoice);
  return (
    (invoice.reminders ?? []).length >= maxReminders && !!deadline && deadline < today && openAmount(invoice, paid) > 0
  );
}

export function newReminderForm(today: DateString): ReminderForm {
  return { date: today, dueDate: addDays(today, reminderDefaultDays) };
}

/** Dated today at the latest, after the deadline it follows, with a new deadline within 60 days. */
export function isValidReminder(
  invoice: Pick<Invoice, "dueDate" | "reminders">,
  today: DateString,
  date: DateString,
  dueDate: DateString,
): boolean {
  if (!date || !dueDate) return false;
  const deadline = currentDeadline(invoice);
  return (
    date <= today && dueDate >= date && dueDate <= addDays(date, reminderMaxDays) && (!deadline || date > deadline)
  );
}
