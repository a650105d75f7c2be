// The dashboard's cards: a figure with its label that leads to where it can be acted on.
import type { ReactNode } from "react";
import { Link } from "react-router";
import type { LucideIcon } from "lucide-react";
import { formatMoney } from "../core/format";
import { currencyLines, type CurrencyAmounts } from "./billingFigures";

export type CardTone = "alert" | "bad" | "good";

const valueColour = (tone: CardTone | undefined) =>
  tone === "alert" || tone === "bad" ? "text-crimson" : tone === "good" ? "text-emerald-600" : "text-midnight";

export interface SummaryCardProps {
  to: string;
  icon: LucideIcon;
  label: string;
  value: ReactNode;
  detail?: string;
  tone?: CardTone;
}

export function SummaryCard({ to, icon: Icon, label, value, detail, tone }: SummaryCardProps) {
  return (
    <Link
      to={to}
      className="@container block rounded border border-slate-200 bg-white p-4 shadow-sm transition hover:border-midnight hover:shadow-md"
      data-testid="summary-card"
    >
      <div className="flex items-center gap-2 text-sm text-slate-500">
        <Icon size={16} aria-hidden className={`shrink-0 ${tone === "alert" ? "text-crimson" : "text-slateblue"}`} />
        <span>{label}</span>
      </div>
      {/* An amount never breaks: in a narrow card its size follows the card's width, so that one in
          the hundreds of millions stays inside it. */}
      <div
        className={`mt-2 text-[min(1.5rem,9cqi)] leading-8 font-semibold tabular-nums ${valueColour(tone)}`}
        data-testid="card-value"
        data-tone={tone}
      >
        {value}
      </div>
      {detail !== undefined && <p className="mt-1 text-sm text-slate-500">{detail}</p>}
    </Link>
  );
}

export function AmountsByCurrency({
  amounts,
  locale,
  currency,
}: {
  amounts: CurrencyAmounts;
  locale: string;
  currency: string;
}) {
  return (
    <>
      {currencyLines(amounts, currency).map(([code, amount]) => (
        <div key={code}>{formatMoney(amount, code, locale)}</div>
      ))}
    </>
  );
}

/** The small grey heading over a group of cards. */
export function CardsHeading({ children }: { children: ReactNode }) {
  return <h2 className="mb-2 text-xs font-semibold uppercase tracking-wide text-slate-500">{children}</h2>;
}
