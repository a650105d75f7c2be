// Automatic postings still to be made: the invoices and payments whose posting was refused (the
// reason kept with each), or that a fixture lists as waiting. Trying one again posts it and takes
// it off its list, or answers the refusal and keeps it.
import type { StoredRecord } from "../collection";
import { noContent, ok, type JsonObject, type Route } from "../http";
import { pendingInvoicesOf, pendingPaymentsOf, retryInvoice, retryPayment } from "./autoPostings";
import { accounting, tenantOf } from "./books";

const shown = ({ id: _id, createdAt: _at, ...pending }: StoredRecord): JsonObject => pending;

export function postingRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/accounting/postings",
      handler: accounting((c) => ok(pendingInvoicesOf(tenantOf(c)).all().map(shown))),
    },
    {
      method: "GET",
      pattern: "/accounting/postings/payments",
      handler: accounting((c) => ok(pendingPaymentsOf(tenantOf(c)).all().map(shown))),
    },
    {
      method: "POST",
      pattern: "/accounting/postings/invoices/:id",
      handler: accounting((c) => {
        retryInvoice(tenantOf(c), c.session.user.userId, c.params.id);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/accounting/postings/payments/:id",
      handler: accounting((c) => {
        retryPayment(tenantOf(c), c.session.user.userId, c.params.id);
        return noContent();
      }),
    },
  ];
}
