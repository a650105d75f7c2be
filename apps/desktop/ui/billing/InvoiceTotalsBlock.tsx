import type { ReactNode } from "react";
import { useText } from "../i18n";
import type { VatByRate } from "../records/types";
import { formatRate } from "./calc";

export interface InvoiceTotalsBlockProps {
  net: number;
  vat: number;
  rounding: number;
  gross: number;
  vatByRate: readonly VatByRate[];
  money: (amount: number) => string;
}

function Row({ label, value, total }: { label: string; value: ReactNode; total?: boolean }) {
  const rule = total ? "border-t border-slate-400 pt-1 font-semibold" : "";
  return (
    <>
      <dt className={rule}>{label}</dt>
      <dd className={`whitespace-nowrap text-right tabular-nums ${rule}`}>{value}</dd>
    </>
  );
}

/** The totals of an invoice, VAT per rate where the rates are known. */
export function InvoiceTotalsBlock({ net, vat, rounding, gross, vatByRate, money }: InvoiceTotalsBlockProps) {
  const t = useText();
  const taxed = vatByRate.filter((entry) => entry.rate > 0);
  return (
    <dl className="ml-auto grid w-fit grid-cols-[auto_auto] gap-x-6 gap-y-1 text-sm" data-testid="invoice-totals">
      <Row label={t("billing.netTotal")} value={money(net)} />
      {taxed.map((entry) => (
        <Row key={entry.rate} label={t("billing.vatOn", { rate: formatRate(entry.rate), base: money(entry.base) })} value={money(entry.amount)} />
      ))}
      {taxed.length === 0 && vat !== 0 && <Row label={t("billing.vatTotal")} value={money(vat)} />}
      {rounding !== 0 && <Row label={t("billing.rounding")} value={money(rounding)} />}
      <Row label={t("billing.total")} value={money(gross)} total />
    </dl>
  );
}
