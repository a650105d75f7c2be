// The accounting figures: the booked balance of bank and cash today, and the profit or loss from
// the start of the fiscal year to today.
import { Landmark, TrendingUp } from "lucide-react";
import { yearStartOf } from "../accounting/reportPeriods";
import { formatDate, formatMoney } from "../core/format";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import type { Account, BankAccount, DateString, FiscalYear, IncomeStatement, TrialBalance } from "../records/types";
import { bankPath, incomeStatementPagePath } from "../screenPaths/accounting";
import { cashAccountNumbers, cashTotal, yearResult } from "./accountingFigures";
import { figureOf, knownValue, shownFigure } from "./figure";
import { cashCardPaths, yearResultCardPaths, yearStatementPath } from "./homeReads";
import { CardsHeading, SummaryCard } from "./SummaryCard";

interface AccountingCardsProps {
  locale: string;
  day: DateString;
  /** The company's accounting currency. */
  currency: string;
}

export function AccountingCards({ locale, day, currency }: AccountingCardsProps) {
  const t = useText();
  return (
    <section>
      <CardsHeading>{t("home.accounting")}</CardsHeading>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
        <CashCard locale={locale} day={day} currency={currency} />
        <YearResultCard locale={locale} day={day} currency={currency} />
      </div>
    </section>
  );
}

function CashCard({ locale, day, currency }: AccountingCardsProps) {
  const t = useText();
  const paths = cashCardPaths(day, currency);
  const accounts = useApiGet<Account[]>(paths.accounts);
  const bankAccounts = useApiGet<BankAccount[]>(paths.bankAccounts);
  const balance = useApiGet<TrialBalance>(paths.balance);
  const numbers = figureOf([accounts, bankAccounts], () =>
    cashAccountNumbers(
      accounts.data!,
      bankAccounts.data!.map((bank) => bank.account),
    ),
  );
  const total = figureOf([accounts, bankAccounts, balance], () => cashTotal(balance.data!.lines, knownValue(numbers)!));
  const known = knownValue(numbers);
  return (
    <SummaryCard
      to={bankPath()}
      icon={Landmark}
      label={t("home.cash")}
      value={shownFigure(total, (value) => formatMoney(value, currency, locale))}
      detail={known && (known.size === 0 ? t("home.cashNone") : t("home.cashHelp", { date: formatDate(day, locale) }))}
    />
  );
}

function YearResultCard({ locale, day, currency }: AccountingCardsProps) {
  const t = useText();
  const years = useApiGet<FiscalYear[]>(yearResultCardPaths().fiscalYears);
  const from = years.data && yearStartOf(day, years.data);
  const statement = useApiGet<IncomeStatement>(years.data ? yearStatementPath(day, years.data, currency) : null);
  const result = figureOf([years, statement], () => yearResult(statement.data!));
  const known = knownValue(result);
  return (
    <SummaryCard
      to={incomeStatementPagePath()}
      icon={TrendingUp}
      label={t(known?.labelKey ?? "home.profit")}
      value={shownFigure(result, (value) => formatMoney(value.amount, currency, locale))}
      detail={from && t("home.since", { date: formatDate(from, locale) })}
      tone={known?.tone}
    />
  );
}
