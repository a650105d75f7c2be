// The editor of a recurring invoice: its name, customer and schedule beside the invoice's lines
// and notes, with a preview of the next draft. What is typed is kept as a draft until it is
// saved or given up; templates have no edit lock.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Link, useNavigate, useParams } from "react-router";
import { today } from "../core/dates";
import { apiRequest } from "../core/api";
import { DateInput, datesReadable } from "../core/DateInput";
import { useRecordDraft } from "../core/drafts";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatMoney } from "../core/format";
import { KeptNotice } from "../core/KeptNotice";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { dangerButton, Field, inputClass, primaryButton, secondaryButton, Section } from "../kit";
import { canUseModule } from "../modules";
import { accountsPaths, contactsPaths, productsPaths, recurringPaths } from "../records/paths";
import type { Account, Contact, Product, RecurringDue, RecurringInvoice } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { billingTenant } from "./billingTenant";
import { CustomerChoice } from "./CustomerPicker";
import { InternalNotesField } from "./InternalNotesField";
import { EditorErrorNotice, LanguageField, linesContext, type EditorError } from "./InvoiceEditor";
import { withCustomer } from "./invoiceEditor";
import { customerDiscountText, draftTotals } from "./invoiceForm";
import { InvoiceLinesEditor } from "./InvoiceLinesEditor";
import { InvoiceTotalsBlock } from "./InvoiceTotalsBlock";
import {
  everyLabel,
  newRecurringDraft,
  nextDraft,
  recurringChange,
  recurringDraftKey,
  recurringIntervals,
  recurringRefusalStands,
  recurringToDraft,
  validateRecurringDraft,
  type RecurringForm,
} from "./recurringForm";
import { recurringListPath } from "../screenPaths/billing";

type Edit = (changes: Partial<RecurringForm> | ((form: RecurringForm) => RecurringForm)) => void;

export function RecurringEditor() {
  const t = useText();
  const { id } = useParams();
  const navigate = useNavigate();
  const me = useMe();
  const locale = useFormatLocale();
  const facts = useMemo(() => billingTenant(me?.tenant), [me?.tenant]);
  // The same function from one keystroke to the next, so that the totals are drawn again only when they change.
  const money = useCallback((amount: number) => formatMoney(amount, facts.currency, locale), [facts.currency, locale]);
  const withContacts = canUseModule(me, "crm");
  const withAccounts = canUseModule(me, "accounting");

  const template = useApiGet<RecurringInvoice>(id ? recurringPaths.one(id) : null);
  const due = useApiGet<RecurringDue[]>(id ? recurringPaths.due() : null);
  const contacts = useApiGet<Contact[]>(withContacts ? contactsPaths.list() : null);
  const products = useApiGet<Product[]>(productsPaths.list());
  const accounts = useApiGet<Account[]>(withAccounts ? accountsPaths.list() : null);
  const editor = useRef<HTMLDivElement>(null);
  const form = useRecordDraft<RecurringForm, RecurringInvoice>(
    recurringDraftKey(id),
    template.data,
    (loaded) => recurringToDraft(loaded, facts.scale),
    t(id ? "billing.recurring.edit" : "billing.recurring.new"),
  );
  const { draft, start } = form;
  const { busy, error: failure, setError: setFailure, submit } = useSubmit();
  const [refusal, setRefusal] = useState<Extract<EditorError, { check: string }>>();
  const [confirmingArchive, setConfirmingArchive] = useState(false);

  useEffect(() => {
    if (!id && draft === undefined) start(newRecurringDraft(today(), facts.defaultVat));
  }, [id, draft, start, facts.defaultVat]);

  if (template.error)
    return (
      <div className="p-6">
        <ErrorNotice error={template.error} />
      </div>
    );
  if (!draft) return <p className="p-6">{t("common.loading")}</p>;

  const edit: Edit = (changes) =>
    form.edit((current) => (typeof changes === "function" ? changes(current!) : { ...current!, ...changes }));
  const archived = Boolean(id && template.data?.deletedAt);
  const customer = contacts.data?.find((contact) => contact.id === draft.customerId);
  const totals = draftTotals(draft, facts);
  // A refusal of the check goes once its field is valid (set while drawing: drawn again at once).
  if (refusal && !recurringRefusalStands(draft, { error: refusal.check, line: refusal.line }, facts))
    setRefusal(undefined);
  const error: EditorError | undefined = refusal ?? (failure === undefined ? undefined : { failure });
  const dueEntry = id ? due.data?.find((entry) => entry.id === id) : undefined;
  const previewDate = dueEntry ? (dueEntry.due[0] ?? dueEntry.next ?? undefined) : draft.startDate || undefined;

  const leave = () => {
    form.forget();
    navigate(recurringListPath());
  };

  /** Runs a call that ends the editing; a failure shows as the error line. */
  const run = (request: () => Promise<unknown>, onDone: () => void) => {
    setRefusal(undefined);
    return submit(request, onDone);
  };

  const save = () => {
    // Not a form, so the browser does not refuse a date field holding no date: ask them here.
    if (!datesReadable(editor.current)) return;
    const check = validateRecurringDraft(draft, facts);
    if ("error" in check) {
      setFailure(undefined);
      return setRefusal({ check: check.error, line: check.line });
    }
    void run(
      () =>
        id
          ? apiRequest(
              "PUT",
              recurringPaths.one(id),
              recurringChange(check.body, form.revision ?? template.data?.revision),
            )
          : apiRequest("POST", recurringPaths.list(), check.body),
      leave,
    );
  };

  const archive = () => void run(() => apiRequest("DELETE", recurringPaths.one(id!)), leave);
  // The restored template comes back with a new revision; the form starts again from it.
  const restore = () => void run(() => apiRequest("POST", recurringPaths.restore(id!)), reloadTemplate);

  function reloadTemplate() {
    form.dropStale();
    setRefusal(undefined);
    setFailure(undefined);
    template.reload();
    due.reload();
  }

  return (
    <BillingPageFrame title={t(id ? "billing.recurring.edit" : "billing.recurring.new")}>
      {/* Not a form: Enter in a field never saves; only the button does. */}
      <div ref={editor} className="space-y-4" data-testid="recurring-editor">
        <Link to={recurringListPath()} onClick={form.forget} className="text-sm underline">
          {t("billing.recurring.back")}
        </Link>
        <KeptNotice restored={form.restored} onDiscard={() => start(undefined)} />
        {archived && (
          <p role="status" className="rounded border border-slate-200 bg-slate-50 px-3 py-2 text-sm">
            {t("billing.recurring.isArchived")}
          </p>
        )}
        <div className="grid gap-4 lg:grid-cols-2">
          <Section title={t("billing.customer")}>
            <div className="space-y-3">
              <Field label={t("billing.recurring.name")}>
                <input
                  className={inputClass}
                  placeholder={t("billing.recurring.namePlaceholder")}
                  value={draft.name}
                  onChange={(event) => edit({ name: event.target.value })}
                />
              </Field>
              <CustomerChoice
                withContacts={withContacts}
                contacts={contacts}
                value={draft.customerId}
                country={facts.country}
                onChange={(contact) =>
                  edit((current) => withCustomer(current, contact, facts.defaultLanguage, contacts.data))
                }
              />
            </div>
          </Section>
          <Schedule draft={draft} onEdit={edit} />
        </div>
        <InvoiceLinesEditor
          lines={draft.lines}
          onChange={(lines) => edit({ lines })}
          lineError={error && "check" in error ? error.line : undefined}
          ctx={linesContext(facts, customerDiscountText(customer))}
          accounts={withAccounts ? accounts.data : undefined}
          products={products.data}
        />
        <p className="text-sm text-slate-500">{t("billing.recurring.periodHelp")}</p>
        <InvoiceTotalsBlock
          net={totals.net}
          vat={totals.vat}
          rounding={totals.rounding}
          gross={totals.gross}
          vatByRate={facts.vatRegistered ? totals.vatByRate : []}
          money={money}
        />
        <InternalNotesField
          value={draft.notes}
          onChange={(notes) => edit({ notes })}
          help={t("billing.notes.recurringHelp")}
        />
        {!archived && previewDate && <NextDraftPreview draft={draft} date={previewDate} locale={locale} />}
        <EditorErrorNotice error={error} onReload={reloadTemplate} />
        {confirmingArchive && (
          <div
            role="alertdialog"
            aria-label={t("billing.recurring.confirmArchive")}
            className="space-y-2 rounded border border-amber-300 bg-amber-50 p-3 text-sm"
          >
            <p>{t("billing.recurring.confirmArchive")}</p>
            <div className="flex gap-2">
              <button type="button" className={dangerButton} disabled={busy} onClick={archive}>
                {t("billing.recurring.archive")}
              </button>
              <button
                type="button"
                className={secondaryButton}
                disabled={busy}
                onClick={() => setConfirmingArchive(false)}
              >
                {t("common.cancel")}
              </button>
            </div>
          </div>
        )}
        <footer className="flex flex-wrap items-center gap-3">
          {!archived && (
            <button type="button" className={primaryButton} disabled={busy} onClick={save}>
              {t("billing.recurring.save")}
            </button>
          )}
          <Link to={recurringListPath()} onClick={form.forget} className={secondaryButton}>
            {t("common.cancel")}
          </Link>
          {id && (
            <span className="ml-auto">
              {archived ? (
                <button type="button" className={secondaryButton} disabled={busy} onClick={restore}>
                  {t("billing.restore")}
                </button>
              ) : (
                <button
                  type="button"
                  className={dangerButton}
                  disabled={busy || confirmingArchive}
                  onClick={() => setConfirmingArchive(true)}
                >
                  {t("billing.recurring.archive")}
                </button>
              )}
            </span>
          )}
        </footer>
      </div>
    </BillingPageFrame>
  );
}

function Schedule({ draft, onEdit }: { draft: RecurringForm; onEdit: Edit }) {
  const t = useText();
  const intervals: number[] = (recurringIntervals as readonly number[]).includes(draft.every)
    ? [...recurringIntervals]
    : [...recurringIntervals, draft.every].sort((a, b) => a - b);
  return (
    <div className="grid grid-cols-2 content-start gap-3">
      <Field label={t("billing.recurring.start")}>
        <DateInput className={inputClass} value={draft.startDate} onChange={(startDate) => onEdit({ startDate })} />
      </Field>
      <Field label={t("billing.recurring.every")}>
        <select
          className={inputClass}
          value={draft.every}
          onChange={(event) => onEdit({ every: Number(event.target.value) })}
        >
          {intervals.map((every) => (
            <option key={every} value={every}>
              {everyLabel(every, t)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={t("billing.recurring.end")}>
        <DateInput className={inputClass} value={draft.endDate} onChange={(endDate) => onEdit({ endDate })} />
      </Field>
      <Field label={t("billing.recurring.paymentDays")}>
        <input
          className={inputClass}
          inputMode="numeric"
          value={draft.paymentDays}
          onChange={(event) => onEdit({ paymentDays: event.target.value })}
        />
      </Field>
      <LanguageField value={draft.language} onChange={(language) => onEdit({ language })} wide />
    </div>
  );
}

function NextDraftPreview({ draft, date, locale }: { draft: RecurringForm; date: string; locale: string }) {
  const t = useText();
  const next = nextDraft(draft, date);
  return (
    <p role="status" data-testid="next-draft" className="text-sm">
      {t("billing.recurring.nextDraft", {
        date: formatDate(next.date, locale),
        due: next.due ? formatDate(next.due, locale) : "—",
      })}
      {next.line !== undefined && ` ${t("billing.recurring.nextLine", { text: next.line })}`}
    </p>
  );
}
