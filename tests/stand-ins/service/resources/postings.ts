// Automatic postings still to be made: the invoices and payments whose posting failed or waits,
// from the fixture's "pendingInvoicePostings" and "pendingPaymentPostings". Trying one again makes
// it and takes it off its list; a test scripts a failure through the controls.
import type { Collection, StoredRecord } from "../collection";
import { noContent, ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import { accounting, tenantOf } from "./books";

const invoicesOf = (c: RouteContext) => tenantOf(c).collection("pendingInvoicePostings", { prefix: "pi", revisioned: false });
const paymentsOf = (c: RouteContext) => tenantOf(c).collection("pendingPaymentPostings", { prefix: "pp", revisioned: false });

const shown = ({ id: _id, createdAt: _at, ...pending }: StoredRecord): JsonObject => pending;

function retry(pending: Collection, key: "invoiceId" | "paymentId", id: string, unknownCode: string) {
  const item = pending.all().find((p) => p[key] === id);
  if (!item) throw new ServiceError(404, unknownCode, { id });
  pending.remove(item.id);
  return noContent();
}

export function postingRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/accounting/postings", handler: accounting((c) => ok(invoicesOf(c).all().map(shown))) },
    { method: "GET", pattern: "/accounting/postings/payments", handler: accounting((c) => ok(paymentsOf(c).all().map(shown))) },
    {
      method: "POST",
      pattern: "/accounting/postings/invoices/:id",
      handler: accounting((c) => retry(invoicesOf(c), "invoiceId", c.params.id, "accounting.invoiceUnknown")),
    },
    {
      method: "POST",
      pattern: "/accounting/postings/payments/:id",
      handler: accounting((c) => retry(paymentsOf(c), "paymentId", c.params.id, "accounting.paymentUnknown")),
    },
  ];
}
