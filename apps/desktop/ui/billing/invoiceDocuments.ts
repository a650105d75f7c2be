// What the reminder and e-mail sections share when they make a document of an invoice.
import { ApiError } from "../core/api";
import type { Tenant } from "../records/types";
import type { DocumentTenant } from "./invoicePdf";
import { homeCountry } from "../records/helpers";

/** The company's document settings, with the defaults of a company that has set none. */
export function documentTenantOf(tenant: Tenant | undefined): DocumentTenant {
  return {
    defaultLanguage: tenant?.defaultLanguage || "en",
    country: homeCountry(tenant ?? {}),
    vatRegistered: tenant?.vatRegistered ?? true,
  };
}

/** A failure while making or saving a document, as the screen shows it. */
export function documentFailure(failure: unknown): ApiError {
  if (failure instanceof ApiError) return failure;
  return new ApiError(0, "common.saveFailed", { reason: failure instanceof Error ? failure.message : String(failure) });
}
