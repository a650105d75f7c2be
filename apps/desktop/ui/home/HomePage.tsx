// The first screen after sign-in: a greeting, the company and today, quick starts of the frequent
// tasks and the figures that say what needs doing, each for the modules the user may use.
import { useState } from "react";
import { today } from "../core/dates";
import { formatFullDate } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useText } from "../i18n";
import { canUseModule, moduleTable } from "../modules";
import { accountingCurrency, invoicingCurrency } from "../records/helpers";
import { AccountingCards } from "./AccountingCards";
import { BillingCards } from "./BillingCards";
import { QuickActions } from "./QuickActions";

export function HomePage() {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const [day] = useState(today);
  const tenant = me?.tenant;
  const noModule = moduleTable.every((module) => !canUseModule(me, module.id));
  return (
    <div className="space-y-6 p-6" data-testid="home">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-xl font-semibold text-midnight">
            {t("home.welcome", { name: me?.givenName || me?.email || "" })}
          </h1>
          <p className="text-slate-600">{tenant?.name}</p>
        </div>
        <p className="text-sm text-slate-500">{formatFullDate(day, locale)}</p>
      </header>
      {noModule ? (
        <p>{t("home.noModule")}</p>
      ) : (
        <>
          <QuickActions me={me} />
          {canUseModule(me, "billing") && (
            <BillingCards locale={locale} day={day} currency={invoicingCurrency(tenant ?? {})} />
          )}
          {canUseModule(me, "accounting") && (
            <AccountingCards locale={locale} day={day} currency={accountingCurrency(tenant ?? {})} />
          )}
        </>
      )}
    </div>
  );
}
