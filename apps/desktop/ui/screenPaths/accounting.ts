// The addresses of the accounting screens, for links between them and from the other modules;
// the parameters that are not set are left out.

function address(path: string, params: [string, string | undefined][]): string {
  const query = new URLSearchParams(params.filter((param): param is [string, string] => !!param[1]));
  return query.size ? `${path}?${query}` : path;
}

export const balanceSheetPagePath = (at?: string) => address("/accounting/balance-sheet", [["at", at]]);
export const incomeStatementPagePath = (from?: string, to?: string) =>
  address("/accounting/income-statement", [
    ["from", from],
    ["to", to],
  ]);
export const trialBalancePagePath = (from?: string, to?: string) =>
  address("/accounting/trial-balance", [
    ["from", from],
    ["to", to],
  ]);
export const journalPath = () => "/accounting/journal";
export const newEntryPath = () => "/accounting/journal/new";
export const chartPath = () => "/accounting/chart";
/** The chart of accounts with the form of a new account open in the given group. */
export const newAccountPath = (group: string) => `${chartPath()}?newAccount=${encodeURIComponent(group)}`;
export const unitsPath = () => "/accounting/units";
export const fiscalYearsPath = () => "/accounting/fiscal-years";
export const vatReturnPagePath = () => "/accounting/vat";
export const postingsPath = () => "/accounting/postings";
export const bankPath = () => "/accounting/bank";
export const reconcilePath = (iban: string) => `${bankPath()}/${encodeURIComponent(iban)}`;

/** The journal with one entry open. */
export function journalEntryAddress(entryId: string): string {
  return address(journalPath(), [["open", entryId]]);
}

export interface LedgerLinkQuery {
  /** Left out for the accounting currency (see ledgerUnitParam). */
  unit?: string;
  from?: string;
  to?: string;
  /** The report to lead back to. */
  back?: "balance-sheet" | "income-statement";
}

/** An account's ledger in a unit over a period. */
export function ledgerLink(account: string, { unit, from, to, back }: LedgerLinkQuery): string {
  return address(`/accounting/ledger/${encodeURIComponent(account)}`, [
    ["unit", unit],
    ["from", from],
    ["to", to],
    ["back", back],
  ]);
}
