// What the accounting resources share: the module's guard, the company's collections of the books
// and the accounting currency.
import type { Collection } from "../collection";
import type { Json, Route, RouteContext } from "../http";
import { requireModule } from "../rights";
import type { TenantData } from "../store";

export function accounting(handler: Route["handler"]): Route["handler"] {
  return (context) => {
    requireModule(context.session, "accounting");
    return handler(context);
  };
}

export const entriesOf = (tenant: TenantData): Collection =>
  tenant.collection("entries", { prefix: "e", revisioned: false });
export const accountsOf = (tenant: TenantData): Collection =>
  tenant.collection("accounts", { prefix: "a", revisioned: true });
export const attachmentsOf = (tenant: TenantData): Collection =>
  tenant.collection("attachments", { prefix: "att", revisioned: false });
/** Kept under their start date as id, which answers leave out. */
export const fiscalYearsOf = (tenant: TenantData): Collection =>
  tenant.collection("fiscalYears", { prefix: "fy", revisioned: false });
export const unitsOf = (tenant: TenantData): Collection =>
  tenant.collection("units", { prefix: "unit", revisioned: false });
export const pricesOf = (tenant: TenantData): Collection =>
  tenant.collection("prices", { prefix: "price", revisioned: false });

export const accountingCurrency = (tenant: TenantData): string => String(tenant.tenant.accountingCurrency ?? "CHF");

export const tenantOf = (context: RouteContext): TenantData => context.session.tenant;

export const isDate = (value: Json | undefined): value is string =>
  typeof value === "string" &&
  /^\d{4}-\d{2}-\d{2}$/.test(value) &&
  !Number.isNaN(Date.parse(`${value}T00:00:00Z`)) &&
  new Date(`${value}T00:00:00Z`).toISOString().startsWith(value);

export const isBlank = (value: Json | undefined): boolean => typeof value !== "string" || value.trim() === "";

/** Today as the service's calendar day (UTC). */
export const todayDate = (): string => new Date().toISOString().slice(0, 10);
