import { describe, expect, it } from "vitest";
import type { Entry } from "../records/types";
import { journalInitialSort, journalSortAccessors, rowsToInclude, sameEntries } from "./journalList";
import { sortRows } from "./sortState";

const entry = (number: number, date: string, debit: number, unit = "CHF"): Entry => ({
  id: `e-${number}`,
  number,
  date,
  description: `Buchung ${number}`,
  postings: [
    { account: "1020", unit, debit, credit: 0 },
    { account: "3200", unit, debit: 0, credit: debit },
  ],
});

describe("the journal's sort values", () => {
  const entries = [entry(9, "2024-03-12", 500), entry(10, "2024-03-12", 40), entry(2, "2024-03-13", 7000)];
  const accessors = journalSortAccessors("CHF", new Map([["e-9", 3]]));
  const numbers = (key: string, dir: "asc" | "desc") =>
    sortRows(entries, { key, dir }, accessors).map((found) => found.number);

  it("sorts one day's entries by their number, not the number's text", () => {
    expect(numbers(journalInitialSort.key, journalInitialSort.dir)).toEqual([2, 10, 9]);
    expect(numbers("date", "asc")).toEqual([9, 10, 2]);
  });

  it.each([
    ["amount", [10, 9, 2]],
    ["files", [10, 2, 9]],
  ])("sorts by %s as numbers", (key, expected) => {
    expect(numbers(key, "asc")).toEqual(expected);
  });
});

describe("rowsToInclude", () => {
  it.each([
    [0, 100],
    [99, 100],
    [100, 101],
    [250, 251],
  ])("shows the row at index %i among %i rows", (index, rows) => {
    expect(rowsToInclude(index)).toBe(rows);
  });
});

describe("sameEntries", () => {
  const list = [{ id: "e-1" }, { id: "e-2" }];
  it.each([
    ["the list computed anew", [{ id: "e-1" }, { id: "e-2" }], true],
    ["another order", [{ id: "e-2" }, { id: "e-1" }], false],
    ["one entry fewer", [{ id: "e-1" }], false],
  ])("tells %s", (_case, other, same) => {
    expect(sameEntries(list, other)).toBe(same);
  });
});
