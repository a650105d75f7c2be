import type { Translate } from "../i18n";
import { Badge } from "../kit";
import type { DateString, Invoice } from "../records/types";
import { invoiceStatus } from "./invoiceStatus";

/**
 * The status, and beside it the reminders sent as a badge of their own: where the room is narrow
 * (the list's column at the smallest window) the second goes below the first, each kept whole.
 * Its texts come from the caller, so that a list's rows hold no translation hook each.
 */
export function InvoiceStatusBadge({
  inv,
  paid,
  today,
  t,
}: {
  inv: Invoice;
  paid: number;
  today: DateString;
  t: Translate;
}) {
  const status = invoiceStatus(inv, paid, today);
  return (
    <span data-testid="invoice-status" className="inline-flex flex-wrap gap-1">
      <Badge tone={status.tone}>{t(status.key)}</Badge>
      {status.reminders !== undefined && (
        <>
          {" "}
          <Badge tone={status.tone}>{t("billing.reminder.name", { level: status.reminders })}</Badge>
        </>
      )}
    </span>
  );
}
