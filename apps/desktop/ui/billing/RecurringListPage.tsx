// The recurring invoices: each template with its interval, next date and total, what is due
// without its draft yet, and the button that has the service make those drafts.
import { useMemo, useState } from "react";
import { Link, useNavigate } from "react-router";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { formatDate, formatMoney } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { contactDisplayName } from "../core/contactText";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import { canUseModule } from "../modules";
import { contactsPaths, recurringPaths } from "../records/paths";
import type { Contact, RecurringDue, RecurringInvoice } from "../records/types";
import { BillingPageFrame } from "./BillingPageFrame";
import { billingTenant } from "./billingTenant";
import { makeDueDrafts, type DraftRun } from "./recurringDrafts";
import { everyLabel } from "./recurringForm";
import { dueCounts, sortedTemplates } from "./recurringList";
import { invoiceListPath, newRecurringPath, recurringPagePath } from "../screenPaths/billing";

export function RecurringListPage() {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const [archived, setArchived] = useState(false);
  const templates = useApiGet<RecurringInvoice[]>(recurringPaths.list({ deleted: archived }));
  const due = useApiGet<RecurringDue[]>(recurringPaths.due());
  const contacts = useApiGet<Contact[]>(canUseModule(me, "crm") ? contactsPaths.list() : null);
  const [busy, setBusy] = useState(false);
  const [run, setRun] = useState<DraftRun>();

  const rows = useMemo(
    () => (templates.data ? sortedTemplates(templates.data, locale) : undefined),
    [templates.data, locale],
  );
  const counts = useMemo(() => dueCounts(rows ?? [], due.data, archived), [rows, due.data, archived]);
  const pending = [...counts.values()].reduce((sum, count) => sum + count, 0);

  const makeDrafts = async (ids: string[]) => {
    setBusy(true);
    setRun(undefined);
    setRun(await makeDueDrafts(ids));
    setBusy(false);
    due.reload();
    templates.reload();
  };
  const makeAll = () =>
    void makeDrafts((rows ?? []).filter((template) => counts.has(template.id)).map((template) => template.id));

  return (
    <BillingPageFrame
      title={t("billing.recurring.title")}
      actions={
        <Link to={newRecurringPath()} className={primaryButton}>
          {t("billing.recurring.new")}
        </Link>
      }
    >
      <p className="text-sm text-slate-500">{t("billing.recurring.help")}</p>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={archived} onChange={(event) => setArchived(event.target.checked)} />
        {t("billing.recurring.archived")}
      </label>
      {pending > 0 && (
        <div
          role="status"
          data-testid="recurring-pending"
          className="flex items-center gap-3 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
        >
          <span className="flex-1">{t("billing.recurring.pending", {}, pending)}</span>
          <button type="button" className={primaryButton} disabled={busy} onClick={makeAll}>
            {t("billing.recurring.makeAll", {}, pending)}
          </button>
        </div>
      )}
      {run && <RunOutcome run={run} />}
      {templates.error ? (
        <ErrorNotice error={templates.error} />
      ) : !rows ? (
        <p>{t("common.loading")}</p>
      ) : rows.length === 0 ? (
        <p>{t("common.empty")}</p>
      ) : (
        <TemplateTable
          rows={rows}
          contacts={contacts.data}
          due={archived ? undefined : due.data}
          counts={counts}
          busy={busy}
          currency={billingTenant(me?.tenant).currency}
          onMake={(id) => void makeDrafts([id])}
        />
      )}
    </BillingPageFrame>
  );
}

function RunOutcome({ run }: { run: DraftRun }) {
  const t = useText();
  return (
    <div className="space-y-1 text-sm" data-testid="recurring-made">
      {run.failure !== undefined && (
        <p role="alert" className="text-red-700">
          {errorText(run.failure, t)}
        </p>
      )}
      <p role="status">
        {t("billing.recurring.made", {}, run.made)}
        {run.made > 0 && (
          <>
            {" "}
            <Link to={invoiceListPath()} className="underline">
              {t("billing.recurring.toDrafts")}
            </Link>
          </>
        )}
      </p>
    </div>
  );
}

function TemplateTable({
  rows,
  contacts,
  due,
  counts,
  busy,
  currency,
  onMake,
}: {
  rows: RecurringInvoice[];
  contacts: Contact[] | undefined;
  /** The due list; none in the archive view, which shows no next dates. */
  due: RecurringDue[] | undefined;
  counts: Map<string, number>;
  busy: boolean;
  currency: string;
  onMake: (id: string) => void;
}) {
  const t = useText();
  const navigate = useNavigate();
  const locale = useFormatLocale();
  const customerName = (id: string) => {
    const contact = contacts?.find((one) => one.id === id);
    return contact ? contactDisplayName(contact) : "—";
  };
  const nextText = (id: string) => {
    if (!due) return "";
    const next = due.find((entry) => entry.id === id)?.next;
    return next ? formatDate(next, locale) : t("billing.recurring.ended");
  };
  return (
    <table className="w-full text-left text-sm">
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("billing.recurring.name")}</th>
          <th>{t("billing.customer")}</th>
          <th>{t("billing.recurring.every")}</th>
          <th>{t("billing.recurring.next")}</th>
          <th className="text-right">{t("billing.total")}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((template) => {
          const count = counts.get(template.id) ?? 0;
          return (
            <tr
              key={template.id}
              data-testid="recurring-row"
              className="cursor-pointer border-t border-slate-100 hover:bg-slate-50"
              onClick={() => navigate(recurringPagePath(template.id))}
            >
              <td className="py-1.5">
                <Link
                  to={recurringPagePath(template.id)}
                  className="underline"
                  onClick={(event) => event.stopPropagation()}
                >
                  {template.name || t("billing.recurring.unnamed")}
                </Link>
              </td>
              <td>{customerName(template.customerId)}</td>
              <td>{everyLabel(template.every, t)}</td>
              <td className="whitespace-nowrap">{nextText(template.id)}</td>
              <td className="whitespace-nowrap text-right tabular-nums">
                {template.totals ? formatMoney(template.totals.grossTotal, currency, locale) : ""}
              </td>
              <td className="py-1 text-right">
                {count > 0 && (
                  <button
                    type="button"
                    className={`${secondaryButton} whitespace-nowrap`}
                    disabled={busy}
                    onClick={(event) => {
                      event.stopPropagation();
                      onMake(template.id);
                    }}
                  >
                    {t("billing.recurring.makeDue", {}, count)}
                  </button>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
