// The addresses around an account's ledger: its unit parameter, the report it was opened from,
// and an entry in the journal.

/** The `unit` parameter of a ledger: left out for the accounting currency, the default. */
export function ledgerUnitParam(unit: string, accountingCurrency: string): string | undefined {
  return unit === accountingCurrency ? undefined : unit;
}

export interface LedgerPeriodQuery {
  from?: string;
  to?: string;
}

export interface BackLink {
  to: string;
  /** The catalogue key of the link's text. */
  label: string;
}

function address(path: string, params: [string, string | undefined][]): string {
  const query = new URLSearchParams(params.filter((param): param is [string, string] => !!param[1]));
  return query.size ? `${path}?${query}` : path;
}

/** The report that the ledger was opened from, named by `back`, over the ledger's period. */
export function ledgerBackLink(back: string | null, { from, to }: LedgerPeriodQuery): BackLink {
  switch (back) {
    case "balance-sheet":
      return { to: address("/accounting/balance-sheet", [["at", to]]), label: "accounting.nav.balanceSheet" };
    case "income-statement":
      return { to: address("/accounting/income-statement", [["from", from], ["to", to]]), label: "accounting.nav.incomeStatement" };
    default:
      return { to: address("/accounting/trial-balance", [["from", from], ["to", to]]), label: "accounting.nav.trialBalance" };
  }
}

export interface LedgerLinkQuery extends LedgerPeriodQuery {
  /** Left out for the accounting currency (see ledgerUnitParam). */
  unit?: string;
  /** The report to lead back to. */
  back?: "balance-sheet" | "income-statement";
}

/** An account's ledger in a unit over a period; the parameters that are not set are left out. */
export function ledgerLink(account: string, { unit, from, to, back }: LedgerLinkQuery): string {
  return address(`/accounting/ledger/${encodeURIComponent(account)}`, [["unit", unit], ["from", from], ["to", to], ["back", back]]);
}

/** The journal with one entry open. */
export function journalEntryAddress(entryId: string): string {
  return address("/accounting/journal", [["open", entryId]]);
}
