// The books' balance of a bank's ledger account on the day its latest statement ends, beside the bank's.
import { useApiGet } from "../../core/useApiGet";
import { useText } from "../../i18n";
import { trialBalancePath } from "../../records/paths";
import type { TrialBalance } from "../../records/types";
import type { BankMoney } from "./bankMoney";

export interface BankBookBalanceProps {
  account: string;
  unit: string;
  at: string;
  /** The bank's closing balance that day. */
  bank: number;
  money: BankMoney;
}

export function BankBookBalance({ account, unit, at, bank, money }: BankBookBalanceProps) {
  const t = useText();
  const trialBalance = useApiGet<TrialBalance>(trialBalancePath({ to: at }));
  if (!trialBalance.data) return null;
  const books = trialBalance.data.lines.find((line) => line.accountNo === account && line.unit === unit)?.balance ?? 0;
  return (
    <div className="text-right">
      <div className="whitespace-nowrap">{money(books, unit)}</div>
      {books === bank ? (
        <div className="text-xs text-green-700">{t("accounting.bank.agrees")}</div>
      ) : (
        <div className="text-xs text-amber-700">
          {t("accounting.bank.bankMinusBooks", { amount: money(bank - books, unit) })}
        </div>
      )}
    </div>
  );
}
