// Units and prices: the company's own units of account beside the prices of units and foreign
// currencies. The live units are asked once here, so a unit added on the left is offered at once
// in the price entry on the right.
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { unitsPaths } from "../records/paths";
import type { Unit } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { PriceList } from "./PriceList";
import { UnitList } from "./UnitList";

export function UnitsPage() {
  const t = useText();
  const live = useApiGet<Unit[]>(unitsPaths.list());
  return (
    <AccountingPage title={t("accounting.units.title")}>
      <div className="grid items-start gap-4 lg:grid-cols-2">
        <UnitList live={live} />
        <PriceList units={live.data} />
      </div>
    </AccountingPage>
  );
}
