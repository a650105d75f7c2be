// The invoices and payments whose automatic posting failed or has not been tried, each with the
// reason, and the button that posts it again once the cause is fixed. A cause such as a missing
// posting account holds back every invoice and payment of the years since: the tables draw only
// the rows in and near the view.
import { useState, type ReactNode } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorCodeText, errorText } from "../core/errorText";
import { formatDate, formatDateTime, formatMoney } from "../core/format";
import { useFormatLocale } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { WindowedBody } from "../core/WindowedBody";
import { useText } from "../i18n";
import { Badge, secondaryButton } from "../kit";
import { postingsPaths } from "../records/paths";
import type { PendingInvoicePosting, PendingPaymentPosting, PendingPosting } from "../records/types";
import { AccountingPage } from "./AccountingPage";

const tableClass = "w-full text-left text-sm [&_td]:pr-4 [&_th]:pr-4";

export function PostingsPage() {
  const t = useText();
  const invoices = useApiGet<PendingInvoicePosting[]>(postingsPaths.invoices());
  const payments = useApiGet<PendingPaymentPosting[]>(postingsPaths.payments());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();

  const post = async (path: string, list: ApiGet<unknown>) => {
    setBusy(true);
    setError(undefined);
    try {
      await apiRequest("POST", path);
      list.reload();
    } catch (failure) {
      setError(failure);
    } finally {
      setBusy(false);
    }
  };

  const allPosted = [invoices, payments].every((list) => list.data?.length === 0 && list.error === undefined);
  return (
    <AccountingPage title={t("accounting.postings.title")}>
      <p className="max-w-3xl text-sm text-slate-600">{t("accounting.postings.help")}</p>
      <ErrorNotice error={error} />
      {allPosted ? (
        <p>{t("accounting.postings.allPosted")}</p>
      ) : (
        <>
          <Loaded list={invoices}>
            {(items) => (
              <InvoiceTable
                items={items}
                busy={busy}
                onPost={(item) => void post(postingsPaths.retryInvoice(item.invoiceId), invoices)}
              />
            )}
          </Loaded>
          <Loaded list={payments}>
            {(items) => (
              <PaymentTable
                items={items}
                busy={busy}
                onPost={(item) => void post(postingsPaths.retryPayment(item.paymentId), payments)}
              />
            )}
          </Loaded>
        </>
      )}
    </AccountingPage>
  );
}

/** A list's table once loaded: a failed load or reload in its place, nothing for an empty list. */
function Loaded<T>({ list, children }: { list: ApiGet<T[]>; children: (items: T[]) => ReactNode }) {
  const t = useText();
  if (list.error !== undefined) return <p className="text-red-700">{errorText(list.error, t)}</p>;
  if (list.data === undefined) return <p>{t("common.loading")}</p>;
  return list.data.length > 0 ? children(list.data) : null;
}

function WhyNotPosted({ item }: { item: PendingPosting }) {
  const t = useText();
  if (!item.error) return <span className="text-slate-500">{t("accounting.postings.notTried")}</span>;
  return <span className="text-amber-700">{errorCodeText(item.error, item.details ?? {}, t)}</span>;
}

function PostButton({ label, busy, onClick }: { label: string; busy: boolean; onClick: () => void }) {
  return (
    <button type="button" className={secondaryButton} disabled={busy} onClick={onClick}>
      {label}
    </button>
  );
}

interface TableProps<T> {
  items: T[];
  busy: boolean;
  onPost: (item: T) => void;
}

function InvoiceTable({ items, busy, onPost }: TableProps<PendingInvoicePosting>) {
  const t = useText();
  const locale = useFormatLocale();
  return (
    <table className={tableClass} data-testid="pending-invoices">
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("accounting.postings.invoice")}</th>
          <th>{t("accounting.postings.issued")}</th>
          <th>{t("accounting.postings.whyNot")}</th>
          <th />
        </tr>
      </thead>
      <WindowedBody rows={items} rowKey={(item) => item.invoiceId} columns={4}>
        {(item) => (
          <tr key={item.invoiceId} className="border-t border-slate-100">
            <td className="whitespace-nowrap py-1.5">{item.number}</td>
            <td className="whitespace-nowrap">{item.issuedAt && formatDateTime(item.issuedAt, locale)}</td>
            <td>
              <WhyNotPosted item={item} />
            </td>
            <td className="text-right">
              <PostButton label={t("accounting.postings.post")} busy={busy} onClick={() => onPost(item)} />
            </td>
          </tr>
        )}
      </WindowedBody>
    </table>
  );
}

function PaymentTable({ items, busy, onPost }: TableProps<PendingPaymentPosting>) {
  const t = useText();
  const locale = useFormatLocale();
  return (
    <table className={tableClass} data-testid="pending-payments">
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("accounting.postings.payment")}</th>
          <th>{t("accounting.postings.receivedOn")}</th>
          <th className="text-right">{t("accounting.postings.amount")}</th>
          <th>{t("accounting.postings.whyNot")}</th>
          <th />
        </tr>
      </thead>
      <WindowedBody rows={items} rowKey={(item) => item.paymentId} columns={5}>
        {(item) => (
          <tr key={item.paymentId} className="border-t border-slate-100">
            <td className="py-1.5">
              {[item.invoiceNumber, item.customerName].filter(Boolean).join(" · ")}
              {item.cancelled && (
                <span className="ml-2">
                  <Badge tone="amber">{t("accounting.postings.cancelled")}</Badge>
                </span>
              )}
            </td>
            <td className="whitespace-nowrap">{formatDate(item.date, locale)}</td>
            <td className="whitespace-nowrap text-right tabular-nums">
              {typeof item.amount === "number" && item.currency ? formatMoney(item.amount, item.currency, locale) : ""}
            </td>
            <td>
              <WhyNotPosted item={item} />
            </td>
            <td className="text-right">
              <PostButton
                label={t(item.cancelled ? "accounting.postings.reverse" : "accounting.postings.post")}
                busy={busy}
                onClick={() => onPost(item)}
              />
            </td>
          </tr>
        )}
      </WindowedBody>
    </table>
  );
}
