import { today } from "../core/dates";
import { canUseModule } from "../modules";
import { accountingCurrency, invoicingCurrency } from "../records/helpers";
import type { Me } from "../records/types";

/** Who the assistant reads for, and in which currencies the other tools' amounts are. */
export async function companyTool(_args: unknown, me: Me) {
  const { tenant } = me;
  return {
    company: tenant.name,
    country: tenant.country ?? undefined,
    accountingCurrency: accountingCurrency(tenant),
    invoicingCurrency: invoicingCurrency(tenant),
    vatRegistered: tenant.vatRegistered ?? undefined,
    user: { name: me.givenName ?? undefined, email: me.email },
    readable: tenant.modules.filter((module) => canUseModule(me, module)),
    today: today(),
  };
}
