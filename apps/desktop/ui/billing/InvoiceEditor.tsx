// The editor of a draft invoice or credit note: a new one (a credit note with the query creditFor,
// an invoice for the customer of the query customer) or an existing draft under its edit lock.
// What is typed is kept as a draft until it is saved or given up.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Link, useNavigate, useParams, useSearchParams } from "react-router";
import { today } from "../core/dates";
import { apiRequest } from "../core/api";
import { DateInput, datesReadable } from "../core/DateInput";
import { useDraftKept, useRecordDraft } from "../core/drafts";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { formatMoney } from "../core/format";
import { KeptNotice } from "../core/KeptNotice";
import { LockNotice } from "../core/LockNotice";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { contactDisplayName } from "../core/contactText";
import { languages, useText } from "../i18n";
import { Field, inputClass, primaryButton, sizedInput, secondaryButton, Section } from "../kit";
import { canUseModule } from "../modules";
import { accountsPaths, contactsPaths, invoicesPaths, productsPaths } from "../records/paths";
import type { Account, Contact, Invoice, Product } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { billingTenant, type BillingTenant } from "./billingTenant";
import { creditableAmount } from "./calc";
import { CustomerChoice } from "./CustomerPicker";
import { InternalNotesField } from "./InternalNotesField";
import { invoiceChange, invoiceDraftKey, NEW_INVOICE_KEY, withCustomer, withDate } from "./invoiceEditor";
import {
  creditNoteDraft,
  customerDiscountText,
  draftTotals,
  invoiceToDraft,
  newInvoiceDraft,
  refusalStands,
  validateInvoiceDraft,
  type InvoiceForm,
} from "./invoiceForm";
import { InvoiceLinesEditor } from "./InvoiceLinesEditor";
import { InvoiceTotalsBlock } from "./InvoiceTotalsBlock";
import { invoiceListPath, invoicePagePath, newInvoicePath } from "../screenPaths/billing";

/** A check that refused the form (with the line it refused), or a refused save. */
export type EditorError = { check: string; line?: number } | { failure: unknown };

type Edit = (changes: Partial<InvoiceForm> | ((form: InvoiceForm) => InvoiceForm)) => void;

export function InvoiceEditor() {
  const t = useText();
  const { id } = useParams();
  const [query] = useSearchParams();
  const navigate = useNavigate();
  const me = useMe();
  const locale = useFormatLocale();
  const facts = useMemo(() => billingTenant(me?.tenant), [me?.tenant]);
  // The same function from one keystroke to the next, so that the totals are drawn again only when they change.
  const money = useCallback((amount: number) => formatMoney(amount, facts.currency, locale), [facts.currency, locale]);
  const withContacts = canUseModule(me, "crm");
  const withAccounts = canUseModule(me, "accounting");
  const creditForQuery = id ? null : query.get("creditFor");
  const customerQuery = query.get("customer");

  const invoice = useApiGet<Invoice>(id ? invoicesPaths.one(id) : null);
  const contacts = useApiGet<Contact[]>(withContacts ? contactsPaths.list() : null);
  const products = useApiGet<Product[]>(productsPaths.list());
  const accounts = useApiGet<Account[]>(withAccounts ? accountsPaths.list() : null);
  const forCustomer = !id && !creditForQuery && Boolean(customerQuery);
  const form = useRecordDraft<InvoiceForm, Invoice>(
    invoiceDraftKey(id, creditForQuery, customerQuery),
    invoice.data,
    (loaded) => invoiceToDraft(loaded, facts.scale),
    t(id ? "billing.editDraft" : creditForQuery ? "billing.credit.new" : "billing.newInvoice"),
  );
  const { draft, start } = form;
  const editor = useRef<HTMLDivElement>(null);
  const creditedId = id ? (draft?.creditFor ?? invoice.data?.creditFor) : creditForQuery;
  const credited = useApiGet<Invoice>(creditedId ? invoicesPaths.one(creditedId) : null);
  // An existing draft's due date stays as loaded; a new one's follows the date until it is edited.
  const [dueDateEdited, setDueDateEdited] = useState(form.restored);
  const dueDateTouched = Boolean(id) || dueDateEdited;
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<EditorError>();

  useEffect(() => {
    if (id || draft !== undefined) return;
    if (creditForQuery) {
      if (credited.data) start(creditNoteDraft(credited.data, today(), facts.scale));
      return;
    }
    const base = newInvoiceDraft(today(), facts.defaultVat);
    if (!customerQuery || !withContacts) return start(base);
    if (contacts.loading) return;
    const contact = contacts.data?.find((one) => one.id === customerQuery);
    start(contact ? withCustomer(base, contact, facts.defaultLanguage) : base);
  }, [
    id,
    draft,
    start,
    creditForQuery,
    credited.data,
    customerQuery,
    withContacts,
    contacts.loading,
    contacts.data,
    facts,
  ]);

  const backTo = id ? invoicePagePath(id) : invoiceListPath();

  const loadFailure = invoice.error ?? credited.error;
  if (loadFailure)
    return (
      <div className="p-6">
        <ErrorNotice error={loadFailure} />
      </div>
    );
  if (invoice.data && invoice.data.status !== "draft") return <Refusal code="billing.invoiceNotDraft" />;
  if (invoice.data?.deletedAt) return <Refusal code="common.deleted" />;
  if (!draft) return <p className="p-6">{t("common.loading")}</p>;

  const edit: Edit = (changes) =>
    form.edit((current) => (typeof changes === "function" ? changes(current!) : { ...current!, ...changes }));
  const isCredit = draft.creditFor !== undefined;
  const customer = contacts.data?.find((contact) => contact.id === draft.customerId);
  const totals = draftTotals(draft, facts);
  // A refusal of the check goes once its field is valid (set while drawing: drawn again at once).
  if (error && "check" in error && !refusalStands(draft, { error: error.check, line: error.line }, facts))
    setError(undefined);
  const leftToCredit = credited.data ? creditableAmount(credited.data) : undefined;

  const save = async () => {
    // Not a form, so the browser does not refuse a date field holding no date: ask them here.
    if (!datesReadable(editor.current)) return;
    const check = validateInvoiceDraft(draft, facts);
    if ("error" in check) return setError({ check: check.error, line: check.line });
    setBusy(true);
    setError(undefined);
    try {
      const saved = id
        ? await apiRequest<Invoice>(
            "PUT",
            invoicesPaths.one(id),
            invoiceChange(check.body, form.revision ?? invoice.data?.revision),
          )
        : await apiRequest<Invoice>("POST", invoicesPaths.list(), check.body);
      form.forget();
      navigate(invoicePagePath(saved.id), { replace: true });
    } catch (failure) {
      setError({ failure });
      setBusy(false);
    }
  };

  const discard = () => {
    setDueDateEdited(false);
    start(undefined);
  };

  const reloadAfterConflict = () => {
    form.dropStale();
    setError(undefined);
    setBusy(false);
    invoice.reload();
  };

  const title = isCredit
    ? id
      ? "billing.credit.edit"
      : "billing.credit.new"
    : id
      ? "billing.editDraft"
      : "billing.newInvoice";
  return (
    <BillingPageFrame title={t(title)}>
      {/* Not a form: Enter in a field never saves; only the button does. */}
      <div ref={editor} className="space-y-4" data-testid="invoice-editor">
        <Link to={backTo} onClick={form.forget} className="text-sm underline">
          {t("common.cancel")}
        </Link>
        <KeptNotice restored={form.restored} onDiscard={discard} />
        {forCustomer && <OtherNewInvoiceNotice />}
        <LockNotice resource={id ? `invoice:${id}` : undefined} />
        <Section title={t("billing.customer")}>
          {isCredit ? (
            <CreditedCustomer customer={customer} credited={credited.data} leftToCredit={leftToCredit} money={money} />
          ) : (
            <CustomerChoice
              withContacts={withContacts}
              contacts={contacts}
              value={draft.customerId}
              country={facts.country}
              onChange={(contact) =>
                edit((current) => withCustomer(current, contact, facts.defaultLanguage, contacts.data))
              }
            />
          )}
        </Section>
        <DatesAndLanguage
          draft={draft}
          isCredit={isCredit}
          onDate={(date) => edit((current) => withDate(current, date, dueDateTouched))}
          onDueDate={(dueDate) => {
            setDueDateEdited(true);
            edit({ dueDate });
          }}
          onLanguage={(language) => edit({ language })}
        />
        <InvoiceLinesEditor
          lines={draft.lines}
          onChange={(lines) => edit({ lines })}
          lineError={error && "check" in error ? error.line : undefined}
          ctx={linesContext(facts, customerDiscountText(customer))}
          accounts={withAccounts ? accounts.data : undefined}
          products={products.data}
        />
        <InvoiceTotalsBlock
          net={totals.net}
          vat={totals.vat}
          rounding={totals.rounding}
          gross={totals.gross}
          vatByRate={facts.vatRegistered ? totals.vatByRate : []}
          money={money}
        />
        {isCredit && leftToCredit !== undefined && totals.gross > leftToCredit && (
          <p
            role="status"
            data-testid="credit-too-high"
            className="rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
          >
            {t("billing.credit.tooHigh", { amount: money(leftToCredit) })}
          </p>
        )}
        <InternalNotesField value={draft.notes} onChange={(notes) => edit({ notes })} />
        <EditorErrorNotice error={error} onReload={reloadAfterConflict} />
        <footer className="flex flex-wrap items-center gap-3">
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void save()}>
            {t("billing.saveDraft")}
          </button>
          <Link to={backTo} onClick={form.forget} className={secondaryButton}>
            {t("common.cancel")}
          </Link>
        </footer>
        <p className="text-sm text-slate-500">{t(isCredit ? "billing.credit.draftHelp" : "billing.draftHelp")}</p>
      </div>
    </BillingPageFrame>
  );
}

/** On a new invoice for a customer: the new invoice begun without one is kept too, and where. */
function OtherNewInvoiceNotice() {
  const t = useText();
  if (!useDraftKept(NEW_INVOICE_KEY)) return null;
  return (
    <p
      role="status"
      data-testid="other-new-kept"
      className="rounded border border-sky-200 bg-sky-50 px-3 py-2 text-sm text-sky-900"
    >
      {t("billing.otherNewKept")}{" "}
      <Link to={newInvoicePath()} className="font-medium underline hover:text-sky-700">
        {t("billing.otherNewKeptOpen")}
      </Link>
    </p>
  );
}

export function linesContext(facts: BillingTenant, discount: string) {
  const { currency, country, scale, vatRegistered, defaultVat } = facts;
  return { currency, country, scale, vatRegistered, defaultVat, discount };
}

function Refusal({ code }: { code: string }) {
  const t = useText();
  return (
    <p className="p-6" data-testid="invoice-refused">
      {errorText(code, t)}
    </p>
  );
}

export function EditorErrorNotice({ error, onReload }: { error: EditorError | undefined; onReload: () => void }) {
  const t = useText();
  if (!error) return null;
  if ("failure" in error) return <ErrorNotice error={error.failure} onReload={onReload} />;
  return (
    <p role="alert" data-testid="error-notice" className="text-sm text-red-700">
      {errorText(error.check, t)}
      {error.line !== undefined && ` ${t("billing.onLine", { n: error.line })}`}
    </p>
  );
}

function CreditedCustomer({
  customer,
  credited,
  leftToCredit,
  money,
}: {
  customer: Contact | undefined;
  credited: Invoice | undefined;
  leftToCredit: number | undefined;
  money: (amount: number) => string;
}) {
  const t = useText();
  const name = customer ? contactDisplayName(customer) : credited?.customer?.name || "—";
  return (
    <div className="space-y-1 text-sm">
      <p className="font-medium" data-testid="credited-customer">
        {name}
      </p>
      {credited && (
        <p>
          {t("billing.credit.of")}{" "}
          <Link to={invoicePagePath(credited.id)} className="underline">
            {credited.number}
          </Link>
          {" · "}
          {t("billing.credit.left", { amount: money(leftToCredit ?? 0) })}
        </p>
      )}
    </div>
  );
}

function DatesAndLanguage({
  draft,
  isCredit,
  onDate,
  onDueDate,
  onLanguage,
}: {
  draft: InvoiceForm;
  isCredit: boolean;
  onDate: (date: string) => void;
  onDueDate: (date: string) => void;
  onLanguage: (language: string) => void;
}) {
  const t = useText();
  return (
    <div className="flex flex-wrap gap-3">
      <Field label={t("billing.date")}>
        <DateInput className={sizedInput("w-40")} value={draft.date} onChange={onDate} />
      </Field>
      {!isCredit && (
        <Field label={t("billing.dueDate")}>
          <DateInput className={sizedInput("w-40")} value={draft.dueDate} onChange={onDueDate} />
        </Field>
      )}
      <LanguageField value={draft.language} onChange={onLanguage} />
    </div>
  );
}

/** The document's language; none means the customer's, else the company's. */
export function LanguageField({
  value,
  onChange,
  wide,
}: {
  value: string;
  onChange: (language: string) => void;
  wide?: boolean;
}) {
  const t = useText();
  return (
    <Field label={t("billing.language")} wide={wide}>
      <select
        className={wide ? inputClass : sizedInput("w-auto")}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      >
        <option value="">{t("billing.languageDefault")}</option>
        {languages.map((language) => (
          <option key={language.code} value={language.code}>
            {language.name}
          </option>
        ))}
      </select>
    </Field>
  );
}
