// The recurring-invoice list's rules: its order and what is due per template.
import { collator } from "../core/format";
import type { RecurringDue, RecurringInvoice } from "../records/types";

/** By name (none counts as empty), then by the date of the first invoice. */
export function sortedTemplates(templates: readonly RecurringInvoice[], locale: string): RecurringInvoice[] {
  const byName = collator(locale);
  return [...templates].sort(
    (a, b) => byName.compare(a.name ?? "", b.name ?? "") || a.startDate.localeCompare(b.startDate),
  );
}

/** How many dates each template has due without a draft; the archive has nothing due. */
export function dueCounts(
  templates: readonly RecurringInvoice[],
  due: readonly RecurringDue[] | undefined,
  archived: boolean,
): Map<string, number> {
  const counts = new Map<string, number>();
  if (archived) return counts;
  for (const template of templates) {
    const count = due?.find((entry) => entry.id === template.id)?.due.length ?? 0;
    if (count > 0) counts.set(template.id, count);
  }
  return counts;
}
