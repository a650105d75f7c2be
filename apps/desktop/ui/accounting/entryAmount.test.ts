import { describe, expect, it } from "vitest";
import type { Entry } from "../records/types";
import { entryAmount } from "./entryAmount";

describe("entryAmount", () => {
  const entry = (postings: Entry["postings"]): Entry => ({
    id: "e",
    number: 1,
    date: "2024-01-01",
    description: "",
    postings,
  });

  it.each([
    [
      "the debits in the first line's unit",
      [
        { account: "1", unit: "EUR", debit: 0, credit: 700 },
        { account: "2", unit: "EUR", debit: 700, credit: 0 },
        { account: "3", unit: "CHF", debit: 650, credit: 0 },
      ],
      { amount: 700, unit: "EUR" },
    ],
    [
      "a line without unit in the accounting currency",
      [
        { account: "1", debit: 500 },
        { account: "2", unit: "CHF", credit: 500 },
      ],
      { amount: 500, unit: "CHF" },
    ],
    ["no lines", [], { amount: 0, unit: "CHF" }],
  ])("takes %s", (_case, postings, amount) => {
    expect(entryAmount(entry(postings), "CHF")).toEqual(amount);
  });
});
