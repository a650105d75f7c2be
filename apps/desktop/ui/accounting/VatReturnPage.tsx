// The Swiss VAT return of a calendar period as the service computes it from the entries, with its
// checks; an administrator submits it once the period is over and reopens the latest one.
import { useState } from "react";
import { errorText } from "../core/errorText";
import { formatCents } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { isVatRegistered } from "../records/helpers";
import { accountsPaths, vatReturnPath, vatReturnsPaths } from "../records/paths";
import type { Account, VatFigures, VatReturn } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { today } from "../core/dates";
import { previousVatPeriod, type VatPeriod } from "./vat";
import { VatFiguresTable } from "./VatFiguresTable";
import { VatPeriodPicker } from "./VatPeriodPicker";
import { VatReturnChecks } from "./VatReturnChecks";
import { VatReturnHistory } from "./VatReturnHistory";
import { VatReturnSubmitPanel, VatReturnSubmittedPanel } from "./VatReturnPanels";
import { latestSubmitted } from "./vatReturn";

export function VatReturnPage() {
  const t = useText();
  const me = useMe();
  const registered = me !== undefined && isVatRegistered(me.tenant);
  return (
    <AccountingPage title={t("accounting.vat.title")}>
      {registered ? (
        <VatReturnContent isAdmin={me.groups.includes("admin")} />
      ) : (
        <p className="text-slate-600">{t("accounting.vat.notRegistered")}</p>
      )}
    </AccountingPage>
  );
}

function VatReturnContent({ isAdmin }: { isAdmin: boolean }) {
  const t = useText();
  const loc = useFormatLocale();
  const [period, setPeriod] = useState<VatPeriod>(() => previousVatPeriod("quarter", today()));
  const figures = useApiGet<VatFigures>(vatReturnPath(period.from, period.to));
  const history = useApiGet<VatReturn[]>(vatReturnsPaths.list());
  const accounts = useApiGet<Account[]>(accountsPaths.list());
  const money = (amount: number) => formatCents(amount, loc);
  const afterChange = () => {
    figures.reload();
    history.reload();
  };
  const afterCoding = () => {
    accounts.reload();
    figures.reload();
  };
  const error = figures.error ?? history.error ?? accounts.error;
  const r = figures.data;
  const latest = latestSubmitted(history.data ?? []);

  return (
    <>
      <p className="text-sm text-slate-600">{t("accounting.vat.help")}</p>
      <VatPeriodPicker period={period} onChange={setPeriod} loc={loc} />
      {error !== undefined ? (
        <p className="text-red-700">{errorText(error, t)}</p>
      ) : r === undefined || accounts.data === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <div className="flex flex-wrap items-start gap-8">
          <div className="w-full max-w-[40rem]">
            <VatFiguresTable r={r} loc={loc} money={money} />
          </div>
          {/* a new period starts its panels afresh */}
          <div key={`${r.from} ${r.to}`} className="flex min-w-72 flex-1 flex-col gap-4">
            <VatReturnChecks r={r} money={money} accounts={accounts.data} onCoded={afterCoding} />
            {r.submitted ? (
              <VatReturnSubmittedPanel
                r={r}
                loc={loc}
                canReopen={isAdmin && latest?.from === r.submitted.from}
                onDone={afterChange}
              />
            ) : (
              isAdmin && <VatReturnSubmitPanel r={r} loc={loc} money={money} onDone={afterChange} />
            )}
          </div>
        </div>
      )}
      {history.data && <VatReturnHistory returns={history.data} loc={loc} money={money} onOpen={setPeriod} />}
    </>
  );
}
