// Billing resources: invoices and credit notes, written as drafts with the service's checks and
// totals.
import { applyPartial, type StoredRecord } from "../collection";
import {
  isObject,
  noContent,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import { requireModule } from "../rights";
import { contactsOf } from "./crm";
import { postInvoice } from "./autoPostings";
import { issueInvoice } from "./invoiceIssue";

const LANGUAGES = ["en", "fr", "de", "it"];
const NOTES_MAX = 2000;
const DATE = /^\d{4}-\d{2}-\d{2}$/;
/** A quantity above 0 with at most four decimals, as its JSON number reads. */
const QUANTITY = /^\d+(?:\.\d{1,4})?$/;

export const invoicesOf = (context: RouteContext) =>
  context.session.tenant.collection("invoices", { prefix: "inv", revisioned: true });

export function billing(handler: Route["handler"]): Route["handler"] {
  return (context) => {
    requireModule(context.session, "billing");
    return handler(context);
  };
}

const refuse = (code: string, status = 400) => new ServiceError(status, code);

/** a / b to the nearest integer, halves away from zero (b > 0). */
function roundHalfAway(a: bigint, b: bigint): bigint {
  return a < 0n ? -roundHalfAway(-a, b) : (2n * a + b) / (2n * b);
}

function lineNet(quantity: number, unitPrice: number): bigint {
  const [whole, fraction = ""] = String(quantity).split(".");
  return roundHalfAway(BigInt(whole + fraction) * BigInt(unitPrice), 10n ** BigInt(fraction.length));
}

function discountOf(net: bigint, discount: Json | undefined): bigint {
  if (!isObject(discount)) return 0n;
  if (typeof discount.rate === "number") return roundHalfAway(net * BigInt(discount.rate), 10000n);
  return BigInt(discount.amount as number);
}

const isInteger = (value: Json | undefined): value is number =>
  typeof value === "number" && Number.isSafeInteger(value);

/** A line as stored, with its discounted net; a line that breaks a rule is refused. */
function checkedLine(line: Json, vatRegistered: boolean): JsonObject {
  if (!isObject(line)) throw refuse("billing.lineInvalid");
  const { description, quantity, unitPrice, vatRate, account, discount } = line;
  const described = typeof description === "string" && description.trim() !== "";
  const counted = typeof quantity === "number" && quantity > 0 && QUANTITY.test(String(quantity));
  if (!described || !counted || !isInteger(unitPrice) || !isInteger(vatRate) || vatRate < 0 || vatRate > 10000) {
    throw refuse("billing.lineInvalid");
  }
  if (account !== undefined && account !== null && typeof account !== "string") throw refuse("billing.lineInvalid");
  if (!vatRegistered && vatRate > 0) throw refuse("billing.vatNotRegistered");
  const net = lineNet(quantity, unitPrice);
  if (discount !== undefined && discount !== null && !discountFits(discount, net))
    throw refuse("billing.discountInvalid");
  return { ...line, net: Number(net - discountOf(net, discount)) };
}

/** A rate up to 100 % on a line that is not negative, or an amount up to the line's own. */
function discountFits(discount: Json, net: bigint): boolean {
  if (!isObject(discount)) return false;
  if (isInteger(discount.rate)) return discount.rate > 0 && discount.rate <= 10000 && net >= 0n;
  if (isInteger(discount.amount)) return discount.amount > 0 && BigInt(discount.amount) <= (net > 0n ? net : 0n);
  return false;
}

/** VAT per rate on the summed nets, the gross rounded to 0.05 for francs. */
function totalsOf(lines: JsonObject[], currency: string): JsonObject {
  const bases = new Map<number, bigint>();
  for (const line of lines)
    bases.set(line.vatRate as number, (bases.get(line.vatRate as number) ?? 0n) + BigInt(line.net as number));
  let net = 0n;
  let vat = 0n;
  const vatByRate = [...bases.keys()]
    .sort((a, b) => a - b)
    .map((rate) => {
      const base = bases.get(rate)!;
      const amount = roundHalfAway(base * BigInt(rate), 10000n);
      net += base;
      vat += amount;
      return { rate, base: Number(base), amount: Number(amount) };
    });
  const sum = net + vat;
  const step = currency === "CHF" ? 5n : 1n;
  const gross = step * roundHalfAway(sum, step);
  return {
    netTotal: Number(net),
    vatTotal: Number(vat),
    rounding: Number(gross - sum),
    grossTotal: Number(gross),
    vatByRate,
  };
}

function checkOptional(invoice: JsonObject): void {
  for (const key of ["date", "dueDate"]) {
    if (invoice[key] !== undefined && (typeof invoice[key] !== "string" || !DATE.test(invoice[key] as string)))
      throw refuse("common.invalidBody");
  }
  if (invoice.language !== undefined && !LANGUAGES.includes(String(invoice.language)))
    throw refuse("common.invalidBody");
  if (
    invoice.notes !== undefined &&
    (typeof invoice.notes !== "string" || [...invoice.notes.trim()].length > NOTES_MAX)
  ) {
    throw refuse("billing.notesInvalid");
  }
}

/** A credit note credits an issued invoice of the same customer that is no credit note itself. */
function creditedInvoice(context: RouteContext, invoice: JsonObject): StoredRecord | undefined {
  if (invoice.creditFor === undefined) return undefined;
  const credited =
    typeof invoice.creditFor === "string"
      ? invoicesOf(context)
          .all()
          .find((one) => one.id === invoice.creditFor)
      : undefined;
  if (
    !credited ||
    credited.status !== "issued" ||
    credited.creditFor !== undefined ||
    credited.customerId !== invoice.customerId
  ) {
    throw refuse("billing.creditForInvalid");
  }
  return credited;
}

/** The checked invoice's lines and totals, and the credited invoice's number on a credit note. */
export function derived(context: RouteContext, invoice: JsonObject): JsonObject {
  if (typeof invoice.customerId !== "string" || invoice.customerId === "") throw refuse("billing.customerMissing");
  const customer = contactsOf(context)
    .list()
    .find((contact) => contact.id === invoice.customerId);
  if (!customer) throw refuse("billing.customerUnknown");
  checkOptional(invoice);
  if (!Array.isArray(invoice.lines) || invoice.lines.length === 0) throw refuse("billing.linesMissing");
  const tenant = context.session.tenant.tenant;
  const lines = invoice.lines.map((line) => checkedLine(line, tenant.vatRegistered !== false));
  const currency = typeof invoice.currency === "string" ? invoice.currency : String(tenant.currency ?? "CHF");
  const credited = creditedInvoice(context, invoice);
  return {
    lines,
    totals: totalsOf(lines, currency),
    currency,
    ...(credited?.number ? { creditForNumber: credited.number } : {}),
  };
}

/** The keys a body may set; the status, number, totals and the like are the service's own. */
const WRITABLE = ["customerId", "date", "dueDate", "language", "lines", "notes", "creditFor", "revision"];

function writable(body: JsonObject): JsonObject {
  return Object.fromEntries(Object.entries(body).filter(([key]) => WRITABLE.includes(key)));
}

/** An issued invoice takes a change of its internal notes only. */
function checkChangeable(invoice: StoredRecord, body: JsonObject): void {
  if (invoice.deletedAt !== undefined) throw refuse("common.deleted", 409);
  const notesOnly = Object.keys(body).every((key) => key === "revision" || key === "notes");
  if (invoice.status !== "draft" && !notesOnly) throw refuse("billing.invoiceNotDraft", 409);
}

function invoiceRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/billing/invoices",
      handler: billing((c) => ok(invoicesOf(c).list(c.query.get("deleted") === "true"))),
    },
    {
      method: "POST",
      pattern: "/billing/invoices",
      handler: billing((c) => {
        // A new invoice takes no nulls: a field sent as null is one left out.
        const invoice: JsonObject = {};
        applyPartial(invoice, writable(objectBody(c)));
        return ok(
          invoicesOf(c).create({ ...invoice, ...derived(c, invoice) }, c.session.user.userId, { status: "draft" }),
        );
      }),
    },
    { method: "GET", pattern: "/billing/invoices/:id", handler: billing((c) => ok(invoicesOf(c).get(c.params.id))) },
    {
      method: "PUT",
      pattern: "/billing/invoices/:id",
      handler: billing((c) => {
        const invoices = invoicesOf(c);
        const body = writable(objectBody(c));
        const stored = invoices.get(c.params.id);
        checkChangeable(stored, body);
        const changed = structuredClone(stored);
        applyPartial(changed, body);
        if (stored.status !== "draft") {
          checkOptional(changed);
          return ok(invoices.update(c.params.id, body, c.session.user.userId));
        }
        return ok(invoices.update(c.params.id, { ...body, ...derived(c, changed) }, c.session.user.userId));
      }),
    },
    ...lifecycleRoutes(),
  ];
}

/** Issuing a draft, deleting a draft into the archive and restoring it. */
function lifecycleRoutes(): Route[] {
  return [
    {
      method: "POST",
      pattern: "/billing/invoices/:id/issue",
      handler: billing((c) => {
        const context = {
          invoices: invoicesOf(c),
          contacts: contactsOf(c),
          tenant: c.session.tenant.tenant,
          userId: c.session.user.userId,
        };
        const issued = issueInvoice(c.params.id, { ...context, today: new Date().toISOString().slice(0, 10) });
        // Issued stays issued: a posting the books refuse waits under "awaiting posting".
        postInvoice(c.session.tenant, c.session.user.userId, issued);
        return ok(issued);
      }),
    },
    {
      method: "DELETE",
      pattern: "/billing/invoices/:id",
      handler: billing((c) => {
        // An issued invoice is posted: it is taken back by a credit note, never deleted.
        if (invoicesOf(c).get(c.params.id).status !== "draft") throw refuse("billing.invoiceNotDraft", 409);
        invoicesOf(c).softDelete(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/billing/invoices/:id/restore",
      handler: billing((c) => {
        invoicesOf(c).restore(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
  ];
}

export function billingRoutes(): Route[] {
  return invoiceRoutes();
}
