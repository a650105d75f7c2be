// The customer and the facts of an invoice or credit note on its page.
import { Link } from "react-router";
import { formatDate, formatDateTime } from "../core/format";
import { addressLines, contactDisplayName } from "../core/contactText";
import { languages, useText } from "../i18n";
import { DetailRow } from "../kit";
import type { Contact, DateString, Invoice } from "../records/types";
import { contactPagePath } from "../screenPaths/crm";
import { InvoiceStatusBadge } from "./InvoiceStatusBadge";
import { formatPaymentReference } from "./qrBill";
import { invoicePagePath } from "../screenPaths/billing";

export function InvoiceCustomer({ inv, contact, home }: { inv: Invoice; contact: Contact | undefined; home: string }) {
  const t = useText();
  let name;
  let lines: string[];
  if (inv.status === "draft") {
    name = contact && (
      <Link to={contactPagePath(contact.id)} className="underline">
        {contactDisplayName(contact)}
      </Link>
    );
    lines = addressLines(contact?.address, home);
  } else {
    name = inv.customer?.name;
    const recipient = inv.customer?.address?.recipient;
    lines = [...(recipient ? [recipient] : []), ...addressLines(inv.customer?.address, home)];
  }
  return (
    <div className="text-sm" data-testid="invoice-customer">
      <h2 className="mb-1 text-xs text-slate-500">{t("billing.customer")}</h2>
      <p className="font-medium">{name || "—"}</p>
      {lines.map((line) => (
        <p key={line}>{line}</p>
      ))}
    </div>
  );
}

export interface InvoiceFactsProps {
  inv: Invoice;
  paid: number;
  today: DateString;
  locale: string;
  money: (amount: number) => string;
  /** The invoice a credit note credits, once loaded. */
  credited: Invoice | undefined;
  /** Every invoice, loaded when this one has been credited. */
  all: Invoice[] | undefined;
}

export function InvoiceFacts({ inv, paid, today, locale, money, credited, all }: InvoiceFactsProps) {
  const t = useText();
  const creditNotes = (all ?? []).filter(
    (one) => one.creditFor === inv.id && one.status === "issued" && !one.deletedAt,
  );
  const language = inv.language && (languages.find((one) => one.code === inv.language)?.name ?? inv.language);
  return (
    <dl className="grid grid-cols-[auto_1fr] items-baseline gap-x-4 gap-y-1 text-sm" data-testid="invoice-facts">
      <DetailRow label={t("billing.status")} value={<InvoiceStatusBadge inv={inv} paid={paid} today={today} t={t} />} />
      <DetailRow label={t("billing.date")} value={inv.date ? formatDate(inv.date, locale) : t("billing.dateAtIssue")} />
      {!inv.creditFor && (
        <DetailRow label={t("billing.dueDate")} value={inv.dueDate ? formatDate(inv.dueDate, locale) : "—"} />
      )}
      {inv.creditFor && (
        <DetailRow
          label={t("billing.credit.of")}
          value={
            <Link to={invoicePagePath(inv.creditFor)} className="whitespace-nowrap underline">
              {inv.creditForNumber || credited?.number || "…"}
            </Link>
          }
        />
      )}
      {!!inv.credited && (
        <DetailRow
          label={t("billing.credit.creditedBy")}
          value={
            // The amount and each credit note's number stay whole; the line wraps between them.
            <span className="flex flex-wrap gap-x-2" data-testid="credited-by">
              <span className="whitespace-nowrap">{money(inv.credited)}</span>
              {creditNotes.map((note) => (
                <Link key={note.id} to={invoicePagePath(note.id)} className="whitespace-nowrap underline">
                  {note.number}
                </Link>
              ))}
            </span>
          }
        />
      )}
      <DetailRow label={t("billing.language")} value={language} />
      {inv.issuedAt && (
        <DetailRow
          label={t("billing.issuedAt")}
          value={<span className="whitespace-nowrap">{formatDateTime(inv.issuedAt, locale)}</span>}
        />
      )}
      {inv.payment && (
        <DetailRow
          label={t("billing.paymentReference")}
          value={
            <span className="whitespace-nowrap font-mono">
              {formatPaymentReference(inv.payment.referenceType, inv.payment.reference)}
            </span>
          }
        />
      )}
    </dl>
  );
}
