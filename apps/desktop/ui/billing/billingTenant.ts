// The company's facts that the billing forms work with, read from the signed-in user's tenant.
import { currencyDecimals } from "../core/format";
import { isLanguage } from "../i18n";
import { chargesSwissVat, homeCountry, invoicingCurrency, isVatRegistered } from "../records/helpers";
import type { Tenant } from "../records/types";
import { formatRate, offeredVatRates, roundingStep } from "./calc";

export interface BillingTenant {
  currency: string;
  country: string;
  vatRegistered: boolean;
  /** Decimals at which amounts are typed. */
  scale: number;
  /** The step to which totals are rounded, in minor units. */
  step: number;
  /** The VAT text of a new line. */
  defaultVat: string;
  /** The company's default language, or "" when it is none of the interface's. */
  defaultLanguage: string;
}

export function billingTenant(tenant: Tenant | undefined): BillingTenant {
  const currency = invoicingCurrency(tenant ?? {});
  const country = homeCountry(tenant ?? {});
  const vatRegistered = isVatRegistered(tenant ?? {});
  return {
    currency,
    country,
    vatRegistered,
    scale: currencyDecimals(currency),
    step: roundingStep(currency),
    defaultVat: formatRate(vatRegistered && chargesSwissVat(country) ? offeredVatRates[0] : 0),
    defaultLanguage: isLanguage(tenant?.defaultLanguage) ? tenant.defaultLanguage : "",
  };
}
