// The reminders section of an issued invoice: the reminders recorded, each printed or mailed,
// and the next level once the deadline before it has passed with something still open.
import { useState } from "react";
import { today as localToday } from "../core/dates";
import { apiRequest } from "../core/api";
import { DateInput } from "../core/DateInput";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { formatDate } from "../core/format";
import { saveFile } from "../core/saveFile";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { invoicesPaths } from "../records/paths";
import type { Contact, Invoice, Logo, Reminder } from "../records/types";
import { documentFailure, documentTenantOf } from "./invoiceDocuments";
import { buildReminderPdf } from "./invoicePdf";
import { InvoiceMailComposer } from "./InvoiceMailComposer";
import {
  isValidReminder,
  lastReminderPassed,
  newReminderForm,
  nextReminderLevel,
  type ReminderForm,
} from "./reminders";

export interface InvoiceRemindersProps {
  inv: Invoice;
  /** What the invoice's payments that were not cancelled add up to. */
  paid: number;
  contact: Contact | null | undefined;
  logo: Logo | null | undefined;
  loc: string;
  /** A reminder was recorded or mailed: the caller reloads the invoice and the payments. */
  onChanged: () => void;
}

type Done = "pdf" | "mail";

export function InvoiceReminders({ inv, paid, contact, logo, loc, onChanged }: InvoiceRemindersProps) {
  const t = useText();
  const me = useMe();
  const { busy, error, submit } = useSubmit();
  const [form, setForm] = useState<ReminderForm>();
  const [pdfLevel, setPdfLevel] = useState<number>();
  const [pdfError, setPdfError] = useState<unknown>();
  const [mailLevel, setMailLevel] = useState<number>();
  const [done, setDone] = useState<Record<number, Done[]>>({});

  const today = localToday();
  const reminders = inv.reminders ?? [];
  const next = nextReminderLevel(inv, today, paid);
  if (reminders.length === 0 && next === undefined) return null;

  const markDone = (level: number, what: Done) =>
    setDone((shown) => ({ ...shown, [level]: [...new Set([...(shown[level] ?? []), what])] }));
  const savePdf = async (level: number) => {
    setPdfLevel(level);
    setPdfError(undefined);
    try {
      const file = await buildReminderPdf(inv, documentTenantOf(me?.tenant), logo, level, paid);
      if (await saveFile(file.name, file.bytes)) markDone(level, "pdf");
    } catch (failure) {
      setPdfError(documentFailure(failure));
    } finally {
      setPdfLevel(undefined);
    }
  };
  const record = (entered: ReminderForm) =>
    void submit(
      () => apiRequest("POST", invoicesPaths.reminders(inv.id), entered),
      () => {
        setForm(undefined);
        onChanged();
      },
    );
  const valid = form !== undefined && isValidReminder(inv, today, form.date, form.dueDate);

  return (
    <section aria-label={t("billing.reminder.section")} className="space-y-3">
      <h2 className="font-semibold">{t("billing.reminder.section")}</h2>
      {reminders.length > 0 && (
        <ul className="space-y-2 text-sm">
          {reminders.map((reminder) => (
            <ReminderRow
              key={reminder.level}
              reminder={reminder}
              loc={loc}
              done={done[reminder.level] ?? []}
              pdfBusy={pdfLevel !== undefined}
              onPdf={() => void savePdf(reminder.level)}
              onMail={() => setMailLevel(reminder.level)}
            />
          ))}
        </ul>
      )}
      <ErrorNotice error={pdfError} />
      {mailLevel !== undefined && (
        <InvoiceMailComposer
          key={mailLevel}
          inv={inv}
          contact={contact}
          credited={undefined}
          logo={logo}
          reminder={{ level: mailLevel, paid }}
          onSent={() => {
            markDone(mailLevel, "mail");
            setMailLevel(undefined);
            onChanged();
          }}
          onClose={() => setMailLevel(undefined)}
        />
      )}
      {next !== undefined && !form && (
        <button type="button" className={secondaryButton} onClick={() => setForm(newReminderForm(today))}>
          {t("billing.reminder.create", { level: next })}
        </button>
      )}
      {next !== undefined && form && (
        <form
          className="space-y-3 rounded border border-slate-200 p-3"
          onKeyDown={enterSubmitsNothing}
          onSubmit={(event) => {
            event.preventDefault();
            if (valid) record(form);
          }}
        >
          <p className="text-sm">{t("billing.reminder.explain", { level: next })}</p>
          <div className="grid grid-cols-2 gap-3">
            <Field label={t("billing.reminder.date")}>
              <DateInput className={inputClass} value={form.date} onChange={(date) => setForm({ ...form, date })} />
            </Field>
            <Field label={t("billing.reminder.dueDate")}>
              <DateInput
                className={inputClass}
                value={form.dueDate}
                onChange={(dueDate) => setForm({ ...form, dueDate })}
              />
            </Field>
          </div>
          {!valid && (
            <p role="status" className="text-sm text-amber-800">
              {t("errors.billing.reminderInvalid")}
            </p>
          )}
          <div className="flex gap-2">
            <button type="submit" className={primaryButton} disabled={busy || !valid}>
              {t("billing.reminder.confirm", { level: next })}
            </button>
            <button type="button" className={secondaryButton} disabled={busy} onClick={() => setForm(undefined)}>
              {t("common.cancel")}
            </button>
          </div>
          <ErrorNotice error={error} />
        </form>
      )}
      {lastReminderPassed(inv, today, paid) && (
        <p role="status" className="rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900">
          {t("billing.reminder.lastPassed")}
        </p>
      )}
    </section>
  );
}

interface ReminderRowProps {
  reminder: Reminder;
  loc: string;
  done: readonly Done[];
  pdfBusy: boolean;
  onPdf: () => void;
  onMail: () => void;
}

function ReminderRow({ reminder, loc, done, pdfBusy, onPdf, onMail }: ReminderRowProps) {
  const t = useText();
  return (
    <li data-testid={`reminder-${reminder.level}`} className="flex flex-wrap items-center gap-2">
      <strong>{t("billing.reminder.name", { level: reminder.level })}</strong>
      <span>
        {t("billing.reminder.line", {
          date: formatDate(reminder.date, loc),
          dueDate: formatDate(reminder.dueDate, loc),
        })}
      </span>
      <button type="button" className={secondaryButton} disabled={pdfBusy} onClick={onPdf}>
        {t("billing.pdf.button")}
      </button>
      <button type="button" className={secondaryButton} onClick={onMail}>
        {t("billing.mail.button")}
      </button>
      {done.includes("pdf") && <span className="text-green-700">{t("billing.pdfSaved")}</span>}
      {done.includes("mail") && <span className="text-green-700">{t("billing.mail.done")}</span>}
    </li>
  );
}
