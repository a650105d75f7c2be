// Invoices for the billing tests: an issued invoice of 100 francs, changed where a case needs it.
import type { Invoice } from "../../apps/desktop/ui/records/types";

export function issuedInvoice(id: string, changes: Partial<Invoice> = {}): Invoice {
  return {
    id,
    status: "issued",
    number: `2025-${id}`,
    date: "2025-02-01",
    dueDate: "2025-03-03",
    customerId: "c-1",
    lines: [],
    totals: { netTotal: 10000, vatTotal: 0, grossTotal: 10000, rounding: 0, vatByRate: [] },
    revision: 1,
    ...changes,
  };
}
