// The billing module's home: every invoice and credit note, narrowed by the filter chips.
import { memo, useMemo, useState, type MouseEvent } from "react";
import { Link, useNavigate, useSearchParams } from "react-router";
import { today as localToday } from "../core/dates";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatMoney } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { WindowedBody } from "../core/WindowedBody";
import { contactDisplayName } from "../core/contactText";
import { useText, type Translate } from "../i18n";
import { primaryButton } from "../kit";
import { canUseModule } from "../modules";
import { invoicingCurrency } from "../records/helpers";
import { contactsPaths, invoicesPaths, paymentsPaths } from "../records/paths";
import type { Contact, Invoice, Payment } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { filterOf, invoiceFilters, selectInvoices, type InvoiceFilter } from "./invoiceList";
import { InvoiceStatusBadge } from "./InvoiceStatusBadge";
import { paidAmounts } from "../records/receivables";
import { invoicePagePath, newInvoicePath } from "../screenPaths/billing";

export function InvoiceListPage() {
  const t = useText();
  const [query] = useSearchParams();
  const me = useMe();
  const [filter, setFilter] = useState<InvoiceFilter>(() => filterOf(query.get("filter")));
  const invoices = useApiGet<Invoice[]>(invoicesPaths.list({ deleted: filter === "archived" }));
  const contacts = useApiGet<Contact[]>(canUseModule(me, "crm") ? contactsPaths.list() : null);
  const payments = useApiGet<Payment[]>(paymentsPaths.list());
  const today = localToday();
  const rows = useMemo(
    () => (invoices.data ? selectInvoices(invoices.data, filter, payments.data, today) : undefined),
    [invoices.data, filter, payments.data, today],
  );

  return (
    <BillingPageFrame
      title={t("billing.invoices")}
      actions={
        <Link to={newInvoicePath()} className={primaryButton}>
          {t("billing.newInvoice")}
        </Link>
      }
    >
      <FilterChips filter={filter} onChange={setFilter} />
      {invoices.error ? (
        <ErrorNotice error={invoices.error} />
      ) : !rows ? (
        <p>{t("common.loading")}</p>
      ) : rows.length === 0 ? (
        <p>{t("common.empty")}</p>
      ) : (
        <InvoiceTable rows={rows} contacts={contacts.data} payments={payments.data} today={today} />
      )}
    </BillingPageFrame>
  );
}

function FilterChips({ filter, onChange }: { filter: InvoiceFilter; onChange: (filter: InvoiceFilter) => void }) {
  const t = useText();
  return (
    <div className="flex flex-wrap gap-2" role="group" aria-label={t("billing.invoices")} data-testid="invoice-filters">
      {invoiceFilters.map((chip) => (
        <button
          key={chip}
          type="button"
          aria-pressed={chip === filter}
          onClick={() => onChange(chip)}
          className={`rounded-full border px-3 py-1 text-sm ${chip === "archived" ? "ml-4" : ""} ${
            chip === filter ? "border-midnight bg-midnight text-white" : "border-slate-300 hover:bg-slate-100"
          }`}
        >
          {t(`billing.filters.${chip}`)}
        </button>
      ))}
    </div>
  );
}

function InvoiceTable({
  rows,
  contacts,
  payments,
  today,
}: {
  rows: Invoice[];
  contacts: Contact[] | undefined;
  payments: Payment[] | undefined;
  today: string;
}) {
  const t = useText();
  const locale = useFormatLocale();
  const homeCurrency = invoicingCurrency(useMe()?.tenant ?? {});
  const contactNames = useMemo(
    () => new Map((contacts ?? []).map((contact) => [contact.id, contactDisplayName(contact)])),
    [contacts],
  );
  const paid = useMemo(() => paidAmounts(payments), [payments]);
  const navigate = useNavigate();
  // One handler for every row and its number's link, as the link itself would: a plain click opens
  // the invoice here, a click with a modifier key is left to the link.
  const open = (event: MouseEvent) => {
    const target = event.target as Element;
    const id = target.closest<HTMLElement>("tr[data-invoice-id]")?.dataset.invoiceId;
    if (!id) return;
    const modified = event.button !== 0 || event.metaKey || event.altKey || event.ctrlKey || event.shiftKey;
    if (target.closest("a") && modified) return;
    event.preventDefault();
    void navigate(invoicePagePath(id));
  };
  return (
    <table className="w-full text-left text-sm" onClick={open}>
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("billing.number")}</th>
          <th>{t("billing.date")}</th>
          <th>{t("billing.customer")}</th>
          <th>{t("billing.dueDate")}</th>
          <th>{t("billing.status")}</th>
          <th className="text-right">{t("billing.total")}</th>
        </tr>
      </thead>
      <WindowedBody rows={rows} rowKey={(inv) => inv.id} columns={6}>
        {(inv) => {
          const snapshotName = inv.status === "issued" ? inv.customer?.name : undefined;
          return (
            <InvoiceRow
              key={inv.id}
              inv={inv}
              customer={snapshotName || contactNames.get(inv.customerId) || "—"}
              paid={paid.get(inv.id) ?? 0}
              today={today}
              locale={locale}
              currency={inv.currency || homeCurrency}
              draftLabel={t("billing.statuses.draft")}
              t={t}
            />
          );
        }}
      </WindowedBody>
    </table>
  );
}

// A row draws again only when what it shows changes, not for every answer that reaches the list
// (the contacts' names arrive after the invoices and change only the rows that need them).
// Its texts and its clicks are the table's, so that a row holds no hook of its own but the status's.
const InvoiceRow = memo(function InvoiceRow({
  inv,
  customer,
  paid,
  today,
  locale,
  currency,
  draftLabel,
  t,
}: {
  inv: Invoice;
  customer: string;
  paid: number;
  today: string;
  locale: string;
  currency: string;
  draftLabel: string;
  t: Translate;
}) {
  const gross = inv.creditFor ? -inv.totals.grossTotal : inv.totals.grossTotal;
  return (
    <tr
      data-testid="invoice-row"
      data-invoice-id={inv.id}
      className="cursor-pointer border-t border-slate-100 hover:bg-slate-50"
    >
      {/* Numbers, dates and amounts never break; the customer's name gives way. */}
      <td className="whitespace-nowrap py-1.5">
        <a href={invoicePagePath(inv.id)} className="underline">
          {inv.status === "draft" ? draftLabel : inv.number}
        </a>
      </td>
      <td className="whitespace-nowrap">{inv.date && formatDate(inv.date, locale)}</td>
      <td>{customer}</td>
      <td className="whitespace-nowrap">{inv.dueDate && formatDate(inv.dueDate, locale)}</td>
      <td>
        <InvoiceStatusBadge inv={inv} paid={paid} today={today} t={t} />
      </td>
      <td className="whitespace-nowrap text-right tabular-nums">{formatMoney(gross, currency, locale)}</td>
    </tr>
  );
});
