import { describe, expect, it } from "vitest";
import { journalEntryAddress, ledgerBackLink, ledgerUnitParam } from "./ledgerAddress";

describe("ledgerBackLink", () => {
  const period = { from: "2024-01-01", to: "2024-12-31" };
  it.each<[string | null, { from?: string; to?: string }, string, string]>([
    ["balance-sheet", period, "/accounting/balance-sheet?at=2024-12-31", "accounting.nav.balanceSheet"],
    ["balance-sheet", { from: "2024-01-01" }, "/accounting/balance-sheet", "accounting.nav.balanceSheet"],
    ["income-statement", period, "/accounting/income-statement?from=2024-01-01&to=2024-12-31", "accounting.nav.incomeStatement"],
    ["income-statement", { to: "2024-12-31" }, "/accounting/income-statement?to=2024-12-31", "accounting.nav.incomeStatement"],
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
