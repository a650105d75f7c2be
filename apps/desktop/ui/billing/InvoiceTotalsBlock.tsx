import { memo, type ReactNode } from "react";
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

/** One rate's VAT; drawn again only when its own figures change, as an invoice may have a rate per line. */
const VatRow = memo(function VatRow({ rate, base, amount, money }: VatByRate & { money: (amount: number) => string }) {
  const t = useText();
  return <Row label={t("billing.vatOn", { rate: formatRate(rate), base: money(base) })} value={money(amount)} />;
});

const sameRates = (a: readonly VatByRate[], b: readonly VatByRate[]) =>
  a.length === b.length &&
  a.every(
    (entry, index) => entry.rate === b[index].rate && entry.base === b[index].base && entry.amount === b[index].amount,
  );

/** The same figures as before: an editor's totals are worked out afresh on each keystroke, mostly to the same. */
function sameTotals(before: InvoiceTotalsBlockProps, after: InvoiceTotalsBlockProps): boolean {
  return (
    before.net === after.net &&
    before.vat === after.vat &&
    before.rounding === after.rounding &&
    before.gross === after.gross &&
    before.money === after.money &&
    sameRates(before.vatByRate, after.vatByRate)
  );
}

/** The totals of an invoice, VAT per rate where the rates are known. */
export const InvoiceTotalsBlock = memo(function InvoiceTotalsBlock({
  net,
  vat,
  rounding,
  gross,
  vatByRate,
  money,
}: InvoiceTotalsBlockProps) {
  const t = useText();
  const taxed = vatByRate.filter((entry) => entry.rate > 0);
  return (
    <dl className="ml-auto grid w-fit grid-cols-[auto_auto] gap-x-6 gap-y-1 text-sm" data-testid="invoice-totals">
      <Row label={t("billing.netTotal")} value={money(net)} />
      {taxed.map((entry) => (
        <VatRow key={entry.rate} rate={entry.rate} base={entry.base} amount={entry.amount} money={money} />
      ))}
      {taxed.length === 0 && vat !== 0 && <Row label={t("billing.vatTotal")} value={money(vat)} />}
      {rounding !== 0 && <Row label={t("billing.rounding")} value={money(rounding)} />}
      <Row label={t("billing.total")} value={money(gross)} total />
    </dl>
  );
}, sameTotals);
