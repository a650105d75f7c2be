// An empty chart of accounts filled from bexio's, with the roles derived from bexio's records;
// a company that has a chart keeps it.
import { useMemo } from "react";
import { apiRequest } from "../core/api";
import { errorText } from "../core/errorText";
import { useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { vatRoles } from "../records/vocabulary";
import { useText } from "../i18n";
import { Badge } from "../kit";
import { accountsPaths } from "../records/paths";
import { isVatRegistered } from "../records/helpers";
import type { Account } from "../records/types";
import { bexioChartSheet, parseChartSheet, type ChartSheetReading } from "./chartSheet";
import type { StepProps } from "./ContactsStep";
import { ImportStepFooter, ImportTallyLine } from "./ImportStepParts";
import { bexioImportStore } from "./importStore";

function ChartPreview({ reading, vatRegistered }: { reading: ChartSheetReading; vatRegistered: boolean }) {
  const t = useText();
  const groups = reading.accounts.filter((account) => "group" in account).length;
  const missing = reading.missingRoles.filter((role) => vatRegistered || !vatRoles.includes(role));
  return (
    <div className="space-y-3 text-sm">
      <p>{t("bexioImport.chart.counts", { accounts: reading.accounts.length - groups, groups })}</p>
      <p>{t("bexioImport.chart.roles")}</p>
      <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1" data-testid="bexio-chart-roles">
        {[...reading.roles].map(([role, number]) => (
          <div key={role} className="contents">
            <dt className="text-slate-500">{t(`accounting.roles.${role}`)}</dt>
            <dd>{number}</dd>
          </div>
        ))}
      </dl>
      {missing.length > 0 && (
        <p className="flex flex-wrap items-center gap-1" data-testid="bexio-chart-missing">
          {t("bexioImport.chart.missing")}
          {missing.map((role) => (
            <Badge key={role} tone="amber">
              {t(`accounting.roles.${role}`)}
            </Badge>
          ))}
        </p>
      )}
      {reading.problems.length > 0 && (
        <ul className="list-disc pl-5 text-red-700" data-testid="bexio-chart-problems">
          {reading.problems.map((problem, index) => (
            <li key={index}>{t(`accounting.import.problems.${problem.code}`, { value: problem.value })}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function ChartStep({ read, runner, onNext }: StepProps) {
  const t = useText();
  const me = useMe();
  const live = useApiGet<Account[]>(accountsPaths.list());
  const archived = useApiGet<Account[]>(accountsPaths.list({ deleted: true }));
  const reading = useMemo(
    () => parseChartSheet(bexioChartSheet(read.accounts, read.groups, read.taxes, read.banks)),
    [read],
  );
  const loaded = live.data !== undefined && archived.data !== undefined;
  const empty = loaded && live.data!.length === 0 && archived.data!.length === 0;
  const imported = bexioImportStore((state) => (state.tallies.chart?.done ?? 0) > 0);

  const importChart = () =>
    runner.run("chart", async (run) => {
      run.setProgress(0, 1);
      try {
        await apiRequest("POST", accountsPaths.import(), { accounts: reading.accounts });
        run.count("done");
      } catch (failure) {
        run.count("failed", failure);
      }
      live.reload();
      archived.reload();
    });

  const loadError = live.error ?? archived.error;
  return (
    <div className="space-y-3">
      {loadError !== undefined && <p className="text-sm text-red-700">{errorText(loadError, t)}</p>}
      {!loaded && <p className="text-sm text-slate-500">{t("common.loading")}</p>}
      {empty && <ChartPreview reading={reading} vatRegistered={me ? isVatRegistered(me.tenant) : false} />}
      {loaded && !empty && (
        <p className="text-sm">{t(imported ? "bexioImport.chart.imported" : "bexioImport.chart.kept")}</p>
      )}
      <ImportTallyLine step="chart" />
      <ImportStepFooter
        runner={runner}
        importLabel={t("bexioImport.chart.import")}
        canImport={reading.problems.length === 0}
        onImport={empty ? () => void importChart() : undefined}
        onNext={onNext}
      />
    </div>
  );
}
