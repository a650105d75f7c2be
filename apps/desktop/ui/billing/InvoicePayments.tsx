// The payments section of an issued invoice: what was paid and what is open, payments recorded by
// hand (cash and the like) and cancelled, never edited.
import { Landmark, X } from "lucide-react";
import { useState } from "react";
import { today } from "../core/dates";
import { ApiError, apiRequest } from "../core/api";
import { DateInput } from "../core/DateInput";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { formatDate } from "../core/format";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { invoicesPaths, paymentsPaths } from "../records/paths";
import type { Invoice, Payment } from "../records/types";
import { formatSignedAmount } from "./calc";
import { parseSignedAmount } from "./invoiceForm";
import { openAmount, paidAmount } from "../records/receivables";

export interface InvoicePaymentsProps {
  inv: Invoice;
  /** All payments of the company, cancelled ones included. */
  payments: readonly Payment[];
  money: (amount: number) => string;
  loc: string;
  /** Decimals at which the invoice's amounts are typed. */
  scale: number;
  currency: string;
  /** A payment was recorded or cancelled: the caller reloads the payments. */
  onChanged: () => void;
}

interface PaymentForm {
  date: string;
  amount: string;
}

export function InvoicePayments({ inv, payments, money, loc, scale, currency, onChanged }: InvoicePaymentsProps) {
  const t = useText();
  const { busy, error, setError, submit } = useSubmit();
  const [form, setForm] = useState<PaymentForm>();
  const [confirming, setConfirming] = useState<string>();

  const own = payments
    .filter((payment) => payment.invoiceId === inv.id && !payment.deletedAt)
    .sort((a, b) => a.date.localeCompare(b.date));
  const paid = paidAmount(payments, inv.id);
  const open = openAmount(inv, paid);

  const done = () => {
    setForm(undefined);
    setConfirming(undefined);
    onChanged();
  };
  const openForm = () => {
    setForm({ date: today(), amount: open > 0 ? formatSignedAmount(open, scale) : "" });
    setError(undefined);
  };
  const record = (entered: PaymentForm) => {
    const amount = parseSignedAmount(entered.amount, scale);
    if (amount === undefined || amount <= 0 || !entered.date) {
      setError(new ApiError(0, "billing.paymentInvalid"));
      return;
    }
    void submit(() => apiRequest("POST", invoicesPaths.payments(inv.id), { date: entered.date, amount }), done);
  };
  const cancel = (payment: Payment) => void submit(() => apiRequest("DELETE", paymentsPaths.one(payment.id)), done);

  return (
    <section aria-label={t("billing.payments.title")} className="space-y-3">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h2 className="font-semibold">{t("billing.payments.title")}</h2>
          <p data-testid="payment-sums" className="text-sm text-slate-600">
            {t("billing.payments.paid", { amount: money(paid) })}
            {" · "}
            {open >= 0
              ? t("billing.payments.open", { amount: money(open) })
              : t("billing.payments.overpaid", { amount: money(-open) })}
          </p>
        </div>
        {!form && (
          <button type="button" className={secondaryButton} disabled={busy} onClick={openForm}>
            {t("billing.payments.record")}
          </button>
        )}
      </header>
      {own.length > 0 && (
        <table className="w-full text-sm">
          <tbody>
            {own.map((payment) => (
              <tr key={payment.id} className="border-t border-slate-100">
                <td className="whitespace-nowrap py-1.5 pr-3">{formatDate(payment.date, loc)}</td>
                <td className="whitespace-nowrap py-1.5 pr-3 text-right tabular-nums">{money(payment.amount)}</td>
                <td className="py-1.5 pr-3 text-slate-500">
                  {payment.bankTransaction && (
                    <span className="inline-flex items-center gap-1">
                      <Landmark size={14} aria-hidden />
                      {t("billing.payments.fromBank")}
                    </span>
                  )}
                </td>
                <td className="py-1.5 text-right">
                  {confirming === payment.id ? (
                    <span className="inline-flex flex-wrap items-center justify-end gap-2">
                      <span>{t("billing.payments.confirmCancel")}</span>
                      <button type="button" className={secondaryButton} disabled={busy} onClick={() => cancel(payment)}>
                        {t("billing.payments.cancel")}
                      </button>
                      <button
                        type="button"
                        className={secondaryButton}
                        disabled={busy}
                        onClick={() => setConfirming(undefined)}
                      >
                        {t("common.cancel")}
                      </button>
                    </span>
                  ) : (
                    <button
                      type="button"
                      className="rounded p-1 text-slate-500 hover:bg-slate-100 disabled:opacity-50"
                      aria-label={t("billing.payments.cancelOne", { date: formatDate(payment.date, loc) })}
                      disabled={busy}
                      onClick={() => setConfirming(payment.id)}
                    >
                      <X size={16} aria-hidden />
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {form && (
        <form
          className="space-y-3 rounded border border-slate-200 p-3"
          onKeyDown={enterSubmitsNothing}
          onSubmit={(event) => {
            event.preventDefault();
            record(form);
          }}
        >
          <div className="grid grid-cols-2 gap-3">
            <Field label={t("billing.payments.date")}>
              <DateInput className={inputClass} value={form.date} onChange={(date) => setForm({ ...form, date })} />
            </Field>
            <Field label={t("billing.payments.amount", { currency })}>
              <input
                className={inputClass}
                inputMode="decimal"
                value={form.amount}
                onChange={(event) => setForm({ ...form, amount: event.target.value })}
              />
            </Field>
          </div>
          <p className="text-xs text-slate-500">{t("billing.payments.help")}</p>
          <div className="flex gap-2">
            <button type="submit" className={primaryButton} disabled={busy}>
              {t("billing.payments.save")}
            </button>
            <button type="button" className={secondaryButton} onClick={() => setForm(undefined)}>
              {t("common.cancel")}
            </button>
          </div>
        </form>
      )}
      <ErrorNotice error={error} />
    </section>
  );
}
