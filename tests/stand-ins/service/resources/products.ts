// The products offered on invoice lines: listed with the archived ones (a line may still name
// one), written with a name, a price and a VAT rate, archived and restored.
import {
  noContent,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import { billing } from "./invoices";

const productsOf = (context: RouteContext) =>
  context.session.tenant.collection("products", { prefix: "p", revisioned: true });

const isInteger = (value: Json | undefined): value is number =>
  typeof value === "number" && Number.isSafeInteger(value);

/** The writable keys of a body, checked against the product as it would be after the change. */
function checkedProduct(body: JsonObject, current: JsonObject, vatRegistered: boolean): JsonObject {
  const changes = Object.fromEntries(
    Object.entries(body).filter(([key]) => ["name", "unitPrice", "vatRate", "account", "revision"].includes(key)),
  );
  const after = { ...current, ...changes };
  const named = typeof after.name === "string" && after.name.trim() !== "";
  if (!named || !isInteger(after.unitPrice)) throw new ServiceError(400, "billing.productInvalid");
  const rate = after.vatRate ?? 0;
  if (!isInteger(rate) || rate < 0 || rate > 10000) throw new ServiceError(400, "billing.vatInvalid");
  if (!vatRegistered && rate > 0) throw new ServiceError(400, "billing.vatNotRegistered");
  if (after.account !== undefined && after.account !== null && typeof after.account !== "string")
    throw new ServiceError(400, "common.invalidBody");
  return changes;
}

const vatRegistered = (c: RouteContext) => c.session.tenant.tenant.vatRegistered !== false;

export function productRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/billing/products", handler: billing((c) => ok(productsOf(c).all())) },
    {
      method: "POST",
      pattern: "/billing/products",
      handler: billing((c) => {
        const product = checkedProduct(objectBody(c), { vatRate: 0 }, vatRegistered(c));
        return ok(productsOf(c).create({ vatRate: 0, ...product }, c.session.user.userId));
      }),
    },
    {
      method: "PUT",
      pattern: "/billing/products/:id",
      handler: billing((c) => {
        const products = productsOf(c);
        const changes = checkedProduct(objectBody(c), products.get(c.params.id), vatRegistered(c));
        return ok(products.update(c.params.id, changes, c.session.user.userId));
      }),
    },
    {
      method: "DELETE",
      pattern: "/billing/products/:id",
      handler: billing((c) => {
        productsOf(c).softDelete(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/billing/products/:id/restore",
      handler: billing((c) => {
        productsOf(c).restore(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
  ];
}
