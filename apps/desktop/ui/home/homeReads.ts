// What the home screen's cards read. The start asks for all of it as soon as the signed-in user is
// known, while the frame is still being drawn; the cards then take those answers.
import { yearStartOf } from "../accounting/reportPeriods";
import { readAhead, readAheadOutcome } from "../core/api";
import { canUseModule } from "../modules";
import { accountingCurrency } from "../records/helpers";
import {
  accountsPaths,
  bankAccountsPaths,
  fiscalYearsPaths,
  incomeStatementPath,
  invoicesPaths,
  paymentsPaths,
  recurringPaths,
  trialBalancePath,
} from "../records/paths";
import type { DateString, FiscalYear, Me } from "../records/types";

export const billingCardPaths = () => ({
  invoices: invoicesPaths.list(),
  payments: paymentsPaths.list(),
  recurring: recurringPaths.due(),
});

export const cashCardPaths = (day: DateString, currency: string) => ({
  accounts: accountsPaths.list(),
  bankAccounts: bankAccountsPaths.list(),
  balance: trialBalancePath({ to: day, valuedIn: currency, valuation: "booked" }),
});

/** The year's result reads the fiscal years first, and its statement once their answer says where the year starts. */
export const yearResultCardPaths = () => ({ fiscalYears: fiscalYearsPaths.list() });

export const yearStatementPath = (day: DateString, years: readonly FiscalYear[], currency: string) =>
  incomeStatementPath({ from: yearStartOf(day, years), to: day, valuedIn: currency, valuation: "booked" });

/** Every read the home shows for this user on this day, the fiscal years first since a read waits for them. */
export function homeReadPaths(me: Me, day: DateString): string[] {
  const accounting = canUseModule(me, "accounting");
  return [
    ...(accounting ? Object.values(yearResultCardPaths()) : []),
    ...(canUseModule(me, "billing") ? Object.values(billingCardPaths()) : []),
    ...(accounting ? Object.values(cashCardPaths(day, accountingCurrency(me.tenant))) : []),
  ];
}

/**
 * Starts the home's reads for a user who was just found signed in; settles once they are sent.
 * The year's statement follows the fiscal years' answer at once, not after the card has drawn it.
 */
export function readHomeAhead(me: Me, day: DateString): Promise<void> {
  const sent = readAhead(homeReadPaths(me, day));
  if (canUseModule(me, "accounting")) void readYearStatementAhead(day, accountingCurrency(me.tenant));
  return sent;
}

async function readYearStatementAhead(day: DateString, currency: string): Promise<void> {
  let years: FiscalYear[];
  try {
    years = await readAheadOutcome<FiscalYear[]>(yearResultCardPaths().fiscalYears);
  } catch {
    return; // the card shows the failure of its own read
  }
  void readAhead([yearStatementPath(day, years, currency)]);
}
