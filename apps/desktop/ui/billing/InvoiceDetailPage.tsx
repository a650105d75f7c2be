// The page of one invoice or credit note: its customer, facts, lines and totals, what can be done
// with it, and for an issued invoice its e-mails, reminders and payments.
import { useState } from "react";
import { Link, useParams } from "react-router";
import { today as localToday } from "../core/dates";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { currencyDecimals, formatMoney } from "../core/format";
import { useLogo } from "../core/logo";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useSubmit } from "../core/useSubmit";
import { useText, type Translate } from "../i18n";
import { canUseModule } from "../modules";
import { homeCountry, invoicingCurrency, showsInvoiceVat } from "../records/helpers";
import { contactsPaths, invoicesPaths, paymentsPaths } from "../records/paths";
import type { Contact, Invoice, Payment } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { ConfirmBox, DeletedBanner, DraftActions, IssuedActions, type Confirmation } from "./InvoiceDetailActions";
import { InvoiceCustomer, InvoiceFacts } from "./InvoiceFacts";
import { InvoiceLinesTable } from "./InvoiceLinesTable";
import { InvoiceMailComposer } from "./InvoiceMailComposer";
import { InvoiceNotesEditor } from "./InvoiceNotesEditor";
import { InvoicePayments } from "./InvoicePayments";
import { InvoiceReminders } from "./InvoiceReminders";
import { InvoiceTotalsBlock } from "./InvoiceTotalsBlock";
import { QrBillNotice } from "./QrBillNotice";
import { paidAmount } from "../records/receivables";
import { invoiceListPath } from "../screenPaths/billing";
import { SentMailHistory } from "./SentMailHistory";
import { useInvoiceDocument } from "./useInvoiceDocument";

export function InvoiceDetailPage() {
  const t = useText();
  const id = useParams().id ?? "";
  const invoice = useApiGet<Invoice>(invoicesPaths.one(id));
  if (invoice.error)
    return (
      <div className="p-6">
        <ErrorNotice error={invoice.error} />
      </div>
    );
  if (!invoice.data) return <p className="p-6">{t("common.loading")}</p>;
  return <InvoiceDetail inv={invoice.data} reload={invoice.reload} />;
}

function titleOf(inv: Invoice, t: Translate): string {
  if (inv.creditFor)
    return inv.number ? t("billing.credit.title", { number: inv.number }) : t("billing.credit.draftTitle");
  return inv.number ? t("billing.invoiceNumber", { number: inv.number }) : t("billing.draftInvoice");
}

function InvoiceDetail({ inv, reload }: { inv: Invoice; reload: () => void }) {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const logo = useLogo();
  const today = localToday();
  const draft = inv.status === "draft";
  const live = inv.status === "issued" && !inv.deletedAt;
  const creditNote = !!inv.creditFor;
  const currency = inv.currency || invoicingCurrency(me?.tenant ?? {});
  const money = (amount: number) => formatMoney(amount, currency, locale);
  const home = homeCountry(me?.tenant ?? {});
  const vatShown = showsInvoiceVat(me?.tenant ?? {}, inv.lines);

  const credited = useApiGet<Invoice>(inv.creditFor ? invoicesPaths.one(inv.creditFor) : null);
  const all = useApiGet<Invoice[]>(inv.credited ? invoicesPaths.list() : null);
  const payments = useApiGet<Payment[]>(live && !creditNote ? paymentsPaths.list() : null);
  const contact = useApiGet<Contact>(
    (draft || live) && canUseModule(me, "crm") ? contactsPaths.one(inv.customerId) : null,
  );
  const paid = paidAmount(payments.data, inv.id);

  const [confirmation, setConfirmation] = useState<Confirmation>();
  const [mailOpen, setMailOpen] = useState(false);
  const [mailSent, setMailSent] = useState(false);
  const action = useSubmit();
  const pdf = useInvoiceDocument();

  const run = (method: "POST" | "DELETE", path: string) =>
    void action.submit(
      () => apiRequest(method, path),
      () => {
        setConfirmation(undefined);
        reload();
      },
    );
  const confirm = () =>
    confirmation === "issue" ? run("POST", invoicesPaths.issue(inv.id)) : run("DELETE", invoicesPaths.one(inv.id));
  const reloadAll = () => {
    reload();
    payments.reload();
  };

  const actions = draft ? (
    !inv.deletedAt && <DraftActions inv={inv} busy={action.busy} onConfirm={setConfirmation} />
  ) : (
    <IssuedActions
      inv={inv}
      live={live}
      mailOpen={mailOpen}
      mailSent={mailSent}
      document={pdf.state}
      onMail={() => {
        setMailSent(false);
        setMailOpen(true);
      }}
      onPdf={() => void pdf.save(inv, me?.tenant, logo, credited.data)}
    />
  );

  return (
    <BillingPageFrame title={titleOf(inv, t)} actions={actions || undefined}>
      <div className="space-y-4" data-testid="invoice-page">
        <Link to={invoiceListPath()} className="text-sm underline">
          {t("billing.back")}
        </Link>
        {confirmation && (
          <ConfirmBox
            confirmation={confirmation}
            creditNote={creditNote}
            busy={action.busy}
            onConfirm={confirm}
            onCancel={() => setConfirmation(undefined)}
          />
        )}
        {inv.deletedAt && (
          <DeletedBanner
            inv={inv}
            locale={locale}
            busy={action.busy}
            onRestore={() => run("POST", invoicesPaths.restore(inv.id))}
          />
        )}
        <ErrorNotice error={action.error} onReload={reload} />
        {live && !creditNote && <QrBillNotice inv={inv} home={home} />}
        {mailOpen && live && (
          <InvoiceMailComposer
            inv={inv}
            contact={contact.data}
            credited={credited.data}
            logo={logo}
            onClose={() => setMailOpen(false)}
            onSent={() => {
              setMailOpen(false);
              setMailSent(true);
              reload();
            }}
          />
        )}
        {/* Side by side from the usual window size on; below it the facts take the whole width,
            so that a QR reference and its label stay on one line. */}
        <div className="grid gap-6 xl:grid-cols-2">
          <InvoiceCustomer inv={inv} contact={contact.data} home={home} />
          <InvoiceFacts
            inv={inv}
            paid={paid}
            today={today}
            locale={locale}
            money={money}
            credited={credited.data}
            all={all.data}
          />
        </div>
        <InvoiceLinesTable lines={inv.lines} locale={locale} money={money} vatShown={vatShown} />
        <InvoiceTotalsBlock
          net={inv.totals.netTotal}
          vat={inv.totals.vatTotal}
          rounding={inv.totals.rounding ?? 0}
          gross={inv.totals.grossTotal}
          vatByRate={vatShown ? inv.totals.vatByRate : []}
          money={money}
        />
        {!inv.deletedAt && <InvoiceNotesEditor inv={inv} onSaved={reload} />}
        {inv.sent && <SentMailHistory sent={inv.sent} loc={locale} />}
        {live && !creditNote && payments.data && (
          <>
            <InvoiceReminders
              inv={inv}
              paid={paid}
              contact={contact.data}
              logo={logo}
              loc={locale}
              onChanged={reloadAll}
            />
            <InvoicePayments
              inv={inv}
              payments={payments.data}
              money={money}
              loc={locale}
              scale={currencyDecimals(currency)}
              currency={currency}
              onChanged={payments.reload}
            />
          </>
        )}
      </div>
    </BillingPageFrame>
  );
}
