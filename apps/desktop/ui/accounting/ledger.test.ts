import { describe, expect, it } from "vitest";
import type { Entry, Posting } from "../records/types";
import { accountLedger } from "./ledger";

const entry = (number: number, date: string, postings: Posting[]): Entry => ({
  id: `e-${number}`,
  number,
  date,
  description: `Entry ${number}`,
  postings,
});
const line = (account: string, debit: number, credit: number, unit = "CHF"): Posting => ({
  account,
  unit,
  debit,
  credit,
});

// Out of order on purpose: the ledger sorts by date, then number.
const journal = [
  entry(4, "2024-03-01", [line("1020", 0, 20000), line("6000", 20000, 0)]),
  entry(1, "2023-12-31", [line("1020", 100000, 0), line("2800", 0, 100000)]),
  entry(3, "2024-02-15", [line("1020", 5000, 0), line("1020", 0, 1000), line("3200", 0, 4000)]),
  entry(2, "2024-02-15", [line("1020", 0, 30000), line("4000", 30000, 0)]),
  entry(5, "2024-04-02", [line("1020", 900, 0, "EUR"), line("1020", 0, 900, "EUR"), line("6940", 0, 0)]),
];

describe("accountLedger", () => {
  it("carries the balance before the period as the opening and runs it through the period's lines", () => {
    const ledger = accountLedger(journal, "1020", "CHF", { from: "2024-01-01", to: "2024-03-31" });
    expect(ledger.opening).toBe(100000);
    expect(
      ledger.lines.map(({ entry: e, debit, credit, balance, others }) => [e.number, debit, credit, balance, others]),
    ).toEqual([
      [2, 0, 30000, 70000, ["4000"]],
      [3, 5000, 1000, 74000, ["3200"]],
      [4, 0, 20000, 54000, ["6000"]],
    ]);
    expect(ledger).toMatchObject({ debit: 5000, credit: 51000, closing: 54000, units: ["CHF", "EUR"] });
  });

  it.each([
    ["no period", {}, 0, [1, 2, 3, 4], 54000],
    ["only a start", { from: "2024-03-01" }, 74000, [4], 54000],
    ["only an end", { to: "2024-02-15" }, 0, [1, 2, 3], 74000],
    ["a period without moves", { from: "2025-01-01" }, 54000, [], 54000],
  ])("with %s", (_case, period, opening, numbers, closing) => {
    const ledger = accountLedger(journal, "1020", "CHF", period);
    expect([ledger.opening, ledger.lines.map((l) => l.entry.number), ledger.closing]).toEqual([
      opening,
      numbers,
      closing,
    ]);
  });

  it("keeps units apart and lists an account never moved with no units", () => {
    expect(
      accountLedger(journal, "1020", "EUR").lines.map((l) => [l.entry.number, l.debit, l.credit, l.balance]),
    ).toEqual([[5, 900, 900, 0]]);
    expect(accountLedger(journal, "9999", "CHF")).toEqual({
      opening: 0,
      lines: [],
      debit: 0,
      credit: 0,
      closing: 0,
      units: [],
    });
  });
});
