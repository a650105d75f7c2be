// The billing figures: what customers owe, what is late, drafts to issue and recurring invoices
// due, then the late invoices themselves.
import { Link } from "react-router";
import { Receipt, Repeat, TriangleAlert, Wallet } from "lucide-react";
import type { InvoiceFilter } from "../billing/invoiceList";
import { openAmount, paidAmount } from "../records/receivables";
import { formatDate, formatMoney } from "../core/format";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import type { DateString, Invoice, Payment, RecurringDue } from "../records/types";
import { invoiceListPath, invoicePagePath, recurringListPath } from "../screenPaths/billing";
import { billingFigures, recurringDueCount } from "./billingFigures";
import { figureOf, knownValue, shownFigure } from "./figure";
import { billingCardPaths } from "./homeReads";
import { AmountsByCurrency, CardsHeading, SummaryCard } from "./SummaryCard";

const LATE_LIST_LENGTH = 5;

const filteredList = (filter: InvoiceFilter) => `${invoiceListPath()}?filter=${filter}`;

interface BillingCardsProps {
  locale: string;
  day: DateString;
  /** The company's invoicing currency. */
  currency: string;
}

export function BillingCards({ locale, day, currency }: BillingCardsProps) {
  const t = useText();
  const paths = billingCardPaths();
  const invoices = useApiGet<Invoice[]>(paths.invoices);
  const payments = useApiGet<Payment[]>(paths.payments);
  const recurring = useApiGet<RecurringDue[]>(paths.recurring);
  const figures = figureOf([invoices, payments], () => billingFigures(invoices.data!, payments.data!, day, currency));
  const dueCount = figureOf([recurring], () => recurringDueCount(recurring.data!));
  const known = knownValue(figures);
  const due = knownValue(dueCount);
  const amounts = (pick: "open" | "late") =>
    shownFigure(figures, (value) => <AmountsByCurrency amounts={value[pick]} locale={locale} currency={currency} />);

  return (
    <section>
      <CardsHeading>{t("home.billing")}</CardsHeading>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <SummaryCard
          to={filteredList("unpaid")}
          icon={Wallet}
          label={t("home.owed")}
          value={amounts("open")}
          detail={known && t("home.invoiceCount", {}, known.openCount)}
        />
        <SummaryCard
          to={filteredList("overdue")}
          icon={TriangleAlert}
          label={t("home.late")}
          value={amounts("late")}
          detail={known && t("home.invoiceCount", {}, known.lateInvoices.length)}
          tone={known && known.lateInvoices.length > 0 ? "alert" : undefined}
        />
        <SummaryCard
          to={filteredList("draft")}
          icon={Receipt}
          label={t("home.drafts")}
          value={shownFigure(figures, (value) => value.drafts)}
          detail={known && t(known.drafts > 0 ? "home.draftsHelp" : "home.nothingToDo")}
        />
        <SummaryCard
          to={recurringListPath()}
          icon={Repeat}
          label={t("home.recurringDue")}
          value={shownFigure(dueCount, (value) => value)}
          detail={due !== undefined ? t(due > 0 ? "home.recurringHelp" : "home.nothingToDo") : undefined}
          tone={due !== undefined && due > 0 ? "alert" : undefined}
        />
      </div>
      {known && known.lateInvoices.length > 0 && (
        <LateInvoices invoices={known.lateInvoices} payments={payments.data!} locale={locale} currency={currency} />
      )}
    </section>
  );
}

interface LateInvoicesProps {
  invoices: readonly Invoice[];
  payments: readonly Payment[];
  locale: string;
  currency: string;
}

function LateInvoices({ invoices, payments, locale, currency }: LateInvoicesProps) {
  const t = useText();
  return (
    <section className="mt-4 rounded border border-slate-200 bg-white p-4 shadow-sm" data-testid="late-invoices">
      <h3 className="mb-2 font-semibold text-midnight">{t("home.lateList")}</h3>
      <ul className="divide-y divide-slate-100">
        {invoices.slice(0, LATE_LIST_LENGTH).map((invoice) => (
          <li key={invoice.id}>
            <Link to={invoicePagePath(invoice.id)} className="flex items-center gap-3 py-1.5 hover:bg-slate-50">
              <span className="font-mono text-xs text-slate-500">{invoice.number}</span>
              <span className="min-w-0 flex-1 truncate" title={invoice.customer?.name ?? undefined}>
                {invoice.customer?.name}
              </span>
              <span className="text-sm text-crimson">
                {t("home.dueOn", { date: formatDate(invoice.dueDate ?? "", locale) })}
              </span>
              <span className="tabular-nums">
                {formatMoney(
                  openAmount(invoice, paidAmount(payments, invoice.id)),
                  invoice.currency || currency,
                  locale,
                )}
              </span>
            </Link>
          </li>
        ))}
      </ul>
      {invoices.length > LATE_LIST_LENGTH && (
        <Link to={filteredList("overdue")} className="mt-2 inline-block text-sm text-slateblue hover:underline">
          {t("home.allLate", { count: invoices.length })}
        </Link>
      )}
    </section>
  );
}
