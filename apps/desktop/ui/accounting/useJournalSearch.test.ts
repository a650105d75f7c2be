import { describe, expect, it } from "vitest";
import type { Entry, FiscalYear } from "../records/types";
import { filterJournal, initialYearFilter, knownYearFilter, type JournalFilters } from "./useJournalSearch";

const year = (start: string, end: string): FiscalYear => ({ start, end, status: "open" });
const years = [year("2025-01-01", "2025-12-31"), year("2023-07-01", "2024-12-31")];

describe("initialYearFilter", () => {
  it.each([
    ["the year holding the day", years, "", "2024-03-12", "2023-07-01"],
    ["the last year when the day lies in none", years, "", "2026-02-01", "2025-01-01"],
    ["the last year also for a day before every year", years, "", "2020-01-01", "2025-01-01"],
    ["all years with an initial query", years, "miete", "2024-03-12", ""],
    ["all years without fiscal years", [], "", "2024-03-12", ""],
  ])("starts on %s", (_case, given, query, day, expected) => {
    expect(initialYearFilter(given, query, day)).toBe(expected);
  });

  it.each([
    ["its year", "2024-03-12", "2023-07-01"],
    ["the entries outside the years when it lies in none", "2023-06-30", "outside"],
  ])("starts an entry to open on %s", (_case, day, expected) => {
    expect(initialYearFilter(years, "", day, true)).toBe(expected);
  });
});

describe("knownYearFilter", () => {
  it.each([
    ["all years", "", years, ""],
    ["a year's first day", "2023-07-01", years, "2023-07-01"],
    ["the entries outside the years", "outside", years, "outside"],
    ["a day that starts no year", "2024-01-01", years, undefined],
    ["the entries outside when there are no years", "outside", [], undefined],
    ["nothing chosen", undefined, years, undefined],
  ])("takes %s", (_case, chosen, given, expected) => {
    expect(knownYearFilter(chosen, given)).toBe(expected);
  });
});

const entry = (id: string, number: number, date: string, description = "Miete"): Entry => ({
  id,
  number,
  date,
  description,
  postings: [
    { account: "6000", unit: "CHF", debit: 150000, credit: 0 },
    { account: "1020", unit: "CHF", debit: 0, credit: 150000 },
  ],
});

const journal = [
  entry("e-1", 1, "2023-06-30", "Vor dem ersten Jahr"),
  entry("e-2", 2, "2024-03-12"),
  entry("e-3", 3, "2024-03-12", "Holz"),
  entry("e-4", 4, "2025-01-02"),
  entry("e-5", 5, "2024-12-31"),
];

const filters = (given: Partial<JournalFilters>): JournalFilters => ({
  year: "",
  years,
  files: "all",
  counts: new Map([["e-3", 2]]),
  query: "",
  context: { accountName: () => undefined, scaleOf: () => 2, currency: "CHF" },
  ...given,
});

const ids = (given: Partial<JournalFilters>) => filterJournal(journal, filters(given)).map((found) => found.id);

describe("filterJournal", () => {
  it.each([
    ["every entry, newest first and one day's by number", {}, ["e-4", "e-5", "e-3", "e-2", "e-1"]],
    ["a fiscal year from its first to its last day", { year: "2023-07-01" }, ["e-5", "e-3", "e-2"]],
    ["entries outside every fiscal year", { year: "outside" }, ["e-1"]],
    ["entries with files", { files: "with" as const }, ["e-3"]],
    ["entries without files", { files: "without" as const, year: "2023-07-01" }, ["e-5", "e-2"]],
    ["the search words within the year", { year: "2023-07-01", query: "miete 03.2024" }, ["e-2"]],
  ])("keeps %s", (_case, given, expected) => {
    expect(ids(given)).toEqual(expected);
  });
});
