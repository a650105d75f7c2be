// Currencies, the company's own units (codes of capital letters and digits, unique, archived and
// restored) and the prices of a unit or foreign currency per day in the accounting currency.
import type { StoredRecord } from "../collection";
import {
  noContent,
  notFound,
  objectBody,
  ok,
  ServiceError,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import type { TenantData } from "../store";
import { accounting, accountingCurrency, isBlank, isDate, pricesOf, tenantOf, unitsOf } from "./books";

const DEFAULT_CURRENCIES = [
  { code: "CHF", scale: 2 },
  { code: "EUR", scale: 2 },
  { code: "USD", scale: 2 },
  { code: "JPY", scale: 0 },
];

export function currenciesOf(tenant: TenantData): { code: string; scale: number }[] {
  const seeded = tenant.collection("currencies", { prefix: "cur", revisioned: false }).list();
  return seeded.length
    ? seeded.map(({ code, scale }) => ({ code: String(code), scale: Number(scale) }))
    : DEFAULT_CURRENCIES;
}

/** Whether a code names a currency or a live unit of the company. */
export function isKnownUnit(tenant: TenantData, code: string): boolean {
  return (
    currenciesOf(tenant).some((currency) => currency.code === code) ||
    unitsOf(tenant)
      .list()
      .some((unit) => unit.code === code)
  );
}

function createUnit(c: RouteContext) {
  const { code, name, scale } = objectBody(c);
  const tenant = tenantOf(c);
  const valid =
    typeof code === "string" &&
    /^[A-Z0-9]{2,12}$/.test(code) &&
    !isBlank(name) &&
    Number.isInteger(scale) &&
    Number(scale) >= 0 &&
    Number(scale) <= 8;
  if (!valid) throw new ServiceError(400, "accounting.unitInvalid");
  const taken =
    currenciesOf(tenant).some((currency) => currency.code === code) ||
    unitsOf(tenant)
      .all()
      .some((unit) => unit.code === code);
  if (taken) throw new ServiceError(409, "accounting.unitCodeTaken", { code });
  return ok(unitsOf(tenant).create({ code, name, scale }, c.session.user.userId));
}

/** A price as answered: with the currency it is in, the accounting currency. */
const shownPrice = (tenant: TenantData, { id: _id, createdAt: _at, ...price }: StoredRecord): JsonObject => ({
  ...price,
  in: accountingCurrency(tenant),
});

const isPrice = (price: unknown) => typeof price === "string" && /^\d+(\.\d+)?$/.test(price) && Number(price) > 0;

function priceAt(c: RouteContext) {
  const price = pricesOf(tenantOf(c))
    .list()
    .find((p) => p.unit === c.params.unit && p.date === c.params.date);
  if (!price) throw notFound();
  return price;
}

function putPrice(c: RouteContext) {
  const { price } = objectBody(c);
  const tenant = tenantOf(c);
  const { unit, date } = c.params;
  if (!isKnownUnit(tenant, unit)) throw new ServiceError(400, "accounting.unitUnknown", { unit });
  // The accounting currency's own price is always 1.
  if (!isDate(date) || !isPrice(price) || unit === accountingCurrency(tenant))
    throw new ServiceError(400, "accounting.priceInvalid");
  const prices = pricesOf(tenant);
  const earlier = prices.all().find((p) => p.unit === unit && p.date === date);
  if (earlier) prices.remove(earlier.id);
  prices.create({ unit, date, price, source: "manual" }, c.session.user.userId);
  return noContent();
}

export function unitRoutes(): Route[] {
  const deleted = (c: RouteContext) => c.query.get("deleted") === "true";
  return [
    { method: "GET", pattern: "/accounting/currencies", handler: accounting((c) => ok(currenciesOf(tenantOf(c)))) },
    {
      method: "GET",
      pattern: "/accounting/units",
      handler: accounting((c) => ok(unitsOf(tenantOf(c)).list(deleted(c)))),
    },
    { method: "POST", pattern: "/accounting/units", handler: accounting(createUnit) },
    {
      method: "DELETE",
      pattern: "/accounting/units/:id",
      handler: accounting((c) => (unitsOf(tenantOf(c)).softDelete(c.params.id, c.session.user.userId), noContent())),
    },
    {
      method: "POST",
      pattern: "/accounting/units/:id/restore",
      handler: accounting((c) => (unitsOf(tenantOf(c)).restore(c.params.id, c.session.user.userId), noContent())),
    },
    {
      method: "GET",
      pattern: "/accounting/prices",
      handler: accounting((c) =>
        ok(
          pricesOf(tenantOf(c))
            .list(deleted(c))
            .map((price) => shownPrice(tenantOf(c), price)),
        ),
      ),
    },
    {
      method: "GET",
      pattern: "/accounting/prices/:unit/:date",
      handler: accounting((c) => ok(shownPrice(tenantOf(c), priceAt(c)))),
    },
    { method: "PUT", pattern: "/accounting/prices/:unit/:date", handler: accounting(putPrice) },
    {
      method: "DELETE",
      pattern: "/accounting/prices/:unit/:date",
      handler: accounting((c) => (pricesOf(tenantOf(c)).softDelete(priceAt(c).id, c.session.user.userId), noContent())),
    },
  ];
}
