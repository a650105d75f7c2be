// The tabs of the module screens, each module's in its order.
import {
  balanceSheetPagePath,
  bankPath,
  chartPath,
  fiscalYearsPath,
  incomeStatementPagePath,
  journalPath,
  postingsPath,
  trialBalancePagePath,
  unitsPath,
  vatReturnPagePath,
} from "./accounting";
import { invoiceListPath, productsPath, recurringListPath } from "./billing";

export interface ModuleTab {
  to: string;
  /** A catalogue key. */
  label: string;
  /** Shown only to a company registered for VAT. */
  vatOnly?: true;
}

export const moduleTabs: { readonly billing: readonly ModuleTab[]; readonly accounting: readonly ModuleTab[] } = {
  billing: [
    { to: invoiceListPath(), label: "billing.nav.invoices" },
    { to: recurringListPath(), label: "billing.nav.recurring" },
    { to: productsPath(), label: "billing.nav.products" },
  ],
  accounting: [
    { to: balanceSheetPagePath(), label: "accounting.nav.balanceSheet" },
    { to: incomeStatementPagePath(), label: "accounting.nav.incomeStatement" },
    { to: journalPath(), label: "accounting.nav.journal" },
    { to: bankPath(), label: "accounting.nav.bank" },
    { to: trialBalancePagePath(), label: "accounting.nav.trialBalance" },
    { to: chartPath(), label: "accounting.nav.chart" },
    { to: unitsPath(), label: "accounting.nav.units" },
    { to: fiscalYearsPath(), label: "accounting.nav.fiscalYears" },
    { to: vatReturnPagePath(), label: "accounting.nav.vat", vatOnly: true },
    { to: postingsPath(), label: "accounting.nav.postings" },
  ],
};
