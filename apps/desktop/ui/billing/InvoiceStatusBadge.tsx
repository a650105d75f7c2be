import { useText } from "../i18n";
import { Badge } from "../kit";
import type { DateString, Invoice } from "../records/types";
import { invoiceStatus } from "./invoiceStatus";

export function InvoiceStatusBadge({ inv, paid, today }: { inv: Invoice; paid: number; today: DateString }) {
  const t = useText();
  const status = invoiceStatus(inv, paid, today);
  const reminders = status.reminders ? ` · ${t("billing.reminder.name", { level: status.reminders })}` : "";
  return (
    <Badge tone={status.tone}>
      <span data-testid="invoice-status">{t(status.key) + reminders}</span>
    </Badge>
  );
}
