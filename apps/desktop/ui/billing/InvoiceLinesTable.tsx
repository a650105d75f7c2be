// The lines of a stored invoice as its page shows them.
import { formatNumber, withPercentSign } from "../core/format";
import { useText } from "../i18n";
import type { InvoiceLine } from "../records/types";
import { formatRate } from "./calc";

export interface InvoiceLinesTableProps {
  lines: InvoiceLine[];
  locale: string;
  money: (amount: number) => string;
  vatShown: boolean;
}

export function InvoiceLinesTable({ lines, locale, money, vatShown }: InvoiceLinesTableProps) {
  const t = useText();
  const discountShown = lines.some((line) => line.discount);
  // The locale's plain number shows at most three decimals; the document shows all four.
  const quantity = (value: number) => formatNumber(value, locale);
  return (
    <table className="w-full text-left text-sm" data-testid="invoice-lines">
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("billing.description")}</th>
          <th className="text-right">{t("billing.quantity")}</th>
          <th className="text-right">{t("billing.unitPrice")}</th>
          {discountShown && <th className="text-right">{t("billing.discount")}</th>}
          {vatShown && <th className="text-right">{t("billing.vatRate")}</th>}
          <th className="text-right">{t("billing.net")}</th>
        </tr>
      </thead>
      <tbody>
        {lines.map((line, index) => (
          <tr key={index} className="border-t border-slate-100">
            <td className="py-1.5">
              {line.description}
              {line.account && <span className="ml-2 text-xs text-slate-500">{line.account}</span>}
            </td>
            <td className="whitespace-nowrap text-right tabular-nums">{quantity(line.quantity)}</td>
            <td className="whitespace-nowrap text-right tabular-nums">{money(line.unitPrice)}</td>
            {discountShown && (
              <td className="whitespace-nowrap text-right tabular-nums">{discountText(line, money)}</td>
            )}
            {vatShown && (
              <td className="whitespace-nowrap text-right tabular-nums">{withPercentSign(formatRate(line.vatRate))}</td>
            )}
            <td className="whitespace-nowrap text-right tabular-nums">{money(line.net ?? 0)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function discountText(line: InvoiceLine, money: (amount: number) => string): string {
  if (!line.discount) return "";
  return "rate" in line.discount ? withPercentSign(formatRate(line.discount.rate)) : money(line.discount.amount);
}
