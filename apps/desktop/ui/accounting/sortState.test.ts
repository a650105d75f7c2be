import { describe, expect, it } from "vitest";
import { sortRows, toggledSort, type SortState } from "./sortState";

describe("sortRows", () => {
  const rows = [
    { name: "Konto 10", amount: 200 },
    { name: "konto 9", amount: 30 },
    { name: "Äpfel", amount: 30 },
    { name: "apfel", amount: 1000 },
  ];
  const accessors = {
    name: (row: (typeof rows)[number]) => row.name,
    amount: (row: (typeof rows)[number]) => row.amount,
  };
  const sorted = (sort: SortState) => sortRows(rows, sort, accessors).map((row) => row.name);

  it.each([
    [{ key: "amount", dir: "asc" } as const, ["konto 9", "Äpfel", "Konto 10", "apfel"]],
    [{ key: "amount", dir: "desc" } as const, ["apfel", "Konto 10", "konto 9", "Äpfel"]],
    [{ key: "name", dir: "asc" } as const, ["Äpfel", "apfel", "konto 9", "Konto 10"]],
  ])("sorts by %j, numbers as numbers, digit runs numerically, case and accents ignored, ties kept", (sort, names) => {
    expect(sorted(sort)).toEqual(names);
  });

  it("leaves the order of a column it has no accessor for", () => {
    expect(sorted({ key: "other", dir: "asc" })).toEqual(rows.map((row) => row.name));
  });
});

describe("toggledSort", () => {
  const initial: SortState = { key: "date", dir: "desc" };

  it.each([
    ["the sorted column flips", initial, "date", { key: "date", dir: "asc" }],
    ["another column sorts ascending", initial, "amount", { key: "amount", dir: "asc" }],
    ["the sorted other column flips", { key: "amount", dir: "asc" }, "amount", { key: "amount", dir: "desc" }],
    ["the initial column returns with its own direction", { key: "amount", dir: "asc" }, "date", initial],
  ] as const)("%s", (_case, sort, key, next) => {
    expect(toggledSort(sort, key, initial)).toEqual(next);
  });
});
