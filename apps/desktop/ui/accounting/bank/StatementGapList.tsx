import { formatDate, formatIban } from "../../core/format";
import { useText } from "../../i18n";
import type { BankMoney } from "./bankMoney";
import type { StatementGap } from "./statements";

export function StatementGapList({
  gaps,
  loc,
  money,
}: {
  gaps: readonly StatementGap[];
  loc: string;
  money: BankMoney;
}) {
  const t = useText();
  const missingText = ([first, last]: [number, number]) =>
    first === last ? t("accounting.bank.missingOne", { n: first }) : t("accounting.bank.missingRange", { first, last });
  return (
    <ul className="list-disc pl-5 text-sm" data-testid="statement-gaps">
      {gaps.map((gap) => (
        <li key={`${gap.iban} ${gap.after.to} ${gap.before.from}`}>
          <span className="font-mono">{formatIban(gap.iban)}</span>{" "}
          {t("accounting.bank.between", {
            after: formatDate(gap.after.to, loc),
            before: formatDate(gap.before.from, loc),
          })}
          {gap.missing && ` · ${missingText(gap.missing)}`}
          {gap.difference !== undefined &&
            ` · ${t("accounting.bank.unaccounted", { amount: money(gap.difference, gap.before.currency) })}`}
        </li>
      ))}
    </ul>
  );
}
