import { describe, expect, it } from "vitest";
import { journalEntryAddress, ledgerLink } from "../screenPaths/accounting";
import { ledgerBackLink, ledgerUnitParam } from "./ledgerAddress";

describe("ledgerBackLink", () => {
  const period = { from: "2024-01-01", to: "2024-12-31" };
  it.each<[string | null, { from?: string; to?: string }, string, string]>([
    ["balance-sheet", period, "/accounting/balance-sheet?at=2024-12-31", "accounting.nav.balanceSheet"],
    ["balance-sheet", { from: "2024-01-01" }, "/accounting/balance-sheet", "accounting.nav.balanceSheet"],
    [
      "income-statement",
      period,
      "/accounting/income-statement?from=2024-01-01&to=2024-12-31",
      "accounting.nav.incomeStatement",
    ],
    [
      "income-statement",
      { to: "2024-12-31" },
      "/accounting/income-statement?to=2024-12-31",
      "accounting.nav.incomeStatement",
    ],
    [null, period, "/accounting/trial-balance?from=2024-01-01&to=2024-12-31", "accounting.nav.trialBalance"],
    ["somewhere-else", {}, "/accounting/trial-balance", "accounting.nav.trialBalance"],
  ])("back %j over %j leads to %s", (back, query, to, label) => {
    expect(ledgerBackLink(back, query)).toEqual({ to, label });
  });
});

describe("ledgerUnitParam", () => {
  it("leaves the accounting currency out and keeps any other unit", () => {
    expect(ledgerUnitParam("CHF", "CHF")).toBeUndefined();
    expect(ledgerUnitParam("EUR", "CHF")).toBe("EUR");
    expect(ledgerUnitParam("CHF", "EUR")).toBe("CHF");
  });
});

describe("journalEntryAddress", () => {
  it("names the entry to open, encoded", () => {
    expect(journalEntryAddress("e-1")).toBe("/accounting/journal?open=e-1");
    expect(journalEntryAddress("a&b")).toBe("/accounting/journal?open=a%26b");
  });
});

describe("ledgerLink", () => {
  it.each<[string, Parameters<typeof ledgerLink>[1], string]>([
    [
      "1020",
      { from: "2025-01-01", to: "2025-06-30", back: "balance-sheet" },
      "/accounting/ledger/1020?from=2025-01-01&to=2025-06-30&back=balance-sheet",
    ],
    ["1400", { unit: "GOLD", to: "2025-06-30" }, "/accounting/ledger/1400?unit=GOLD&to=2025-06-30"],
    ["10/20", {}, "/accounting/ledger/10%2F20"],
  ])("leads to the ledger of %s with the parameters set", (account, query, link) => {
    expect(ledgerLink(account, query)).toBe(link);
  });
});
