// The returns submitted so far, newest period first; a row shows that return's period.
import { formatDateTime } from "../core/format";
import { useText } from "../i18n";
import { Badge } from "../kit";
import type { VatReturn } from "../records/types";
import { vatNetPayable, type VatPeriod } from "./vat";
import { returnsNewestFirst, vatPeriodLabel } from "./vatReturn";

export interface VatReturnHistoryProps {
  returns: readonly VatReturn[];
  loc: string;
  money: (amount: number) => string;
  onOpen: (period: VatPeriod) => void;
}

export function VatReturnHistory({ returns, loc, money, onOpen }: VatReturnHistoryProps) {
  const t = useText();
  if (returns.length === 0) return null;
  return (
    <section className="flex flex-col gap-2">
      <h2 className="font-semibold">{t("accounting.vat.history")}</h2>
      <table className="w-full text-left text-sm" data-testid="vat-history">
        <thead className="text-slate-500">
          <tr>
            <th className="py-1 font-normal">{t("accounting.vat.period")}</th>
            <th className="font-normal">{t("accounting.vat.number")}</th>
            <th className="font-normal">{t("accounting.vat.status")}</th>
            <th className="text-right font-normal">{t("accounting.vat.payable")}</th>
            <th className="pl-4 font-normal">{t("accounting.vat.submitted")}</th>
          </tr>
        </thead>
        <tbody>
          {returnsNewestFirst(returns).map((r) => (
            <tr
              key={`${r.from} ${r.number}`}
              data-testid="vat-history-row"
              className="cursor-pointer border-t border-slate-100 hover:bg-slate-50"
              onClick={() => onOpen({ from: r.from, to: r.to })}
            >
              <td className="py-1.5 text-slateblue">{vatPeriodLabel(r, t, loc)}</td>
              <td className="whitespace-nowrap tabular-nums">{r.number}</td>
              <td>
                {r.status === "reopened" ? (
                  <span title={r.reason ?? ""}>
                    <Badge tone="amber">{t("accounting.vat.reopened")}</Badge>
                  </span>
                ) : (
                  <Badge>{t("accounting.vat.submitted")}</Badge>
                )}
              </td>
              <td className="whitespace-nowrap text-right tabular-nums">{money(vatNetPayable(r.figures))}</td>
              <td className="whitespace-nowrap pl-4">{r.submittedAt ? formatDateTime(r.submittedAt, loc) : ""}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}
