import { describe, expect, it } from "vitest";
import type { Entry } from "../records/types";
import { entryMatchesQuery, parseJournalQuery, parseSearchAmount, parseSearchDate } from "./journalSearch";

describe("parseSearchAmount", () => {
  it.each([
    ["1'500.00", 1500],
    ["1’500,5", 1500.5],
    ["1\u00a0500", 1500],
    ["-42.10", 42.1],
    ["0.123456", 0.123456],
    ["0.1234567", undefined],
    ["1.500,00", undefined],
    ["12.", undefined],
    ["chf", undefined],
  ])("reads %j as %j", (word, amount) => {
    expect(parseSearchAmount(word)).toBe(amount);
  });
});

describe("parseSearchDate", () => {
  it.each([
    ["12.03.2024", { day: "2024-03-12" }],
    ["1/3.2024", { day: "2024-03-01" }],
    ["2024-03-12", { day: "2024-03-12" }],
    ["31.02.2024", { day: "2024-02-31" }],
    ["03.2024", { month: "2024-03" }],
    ["3/2024", { month: "2024-03" }],
    ["2024-03", { month: "2024-03" }],
    ["2024-3", undefined],
    ["12.03.24", undefined],
  ])("reads %j as %j", (word, date) => {
    expect(parseSearchDate(word)).toEqual(date);
  });
});

describe("parseJournalQuery", () => {
  it("splits lower-cased words and reads each one; a month can read as an amount too", () => {
    expect(parseJournalQuery("  Miete\t03.2024  1'500 ")).toEqual([
      { text: "miete", amount: undefined },
      { text: "03.2024", amount: 3.2024, month: "2024-03" },
      { text: "1'500", amount: 1500 },
    ]);
  });
});

describe("entryMatchesQuery", () => {
  const entry: Entry = {
    id: "e-7",
    number: 7,
    date: "2024-03-12",
    description: "Miete Werkstatt · März",
    postings: [
      { account: "6000", unit: "CHF", debit: 150000, credit: 0 },
      { account: "1020", unit: "CHF", debit: 0, credit: 150000 },
      { account: "1021", unit: "JPY", debit: 1500, credit: 0 },
      { account: "1022", unit: "JPY", debit: 0, credit: 1500 },
    ],
  };
  const context = {
    accountName: (number: string) => ({ "6000": "Raumaufwand", "1020": "Bank" })[number],
    scaleOf: (code: string) => (code === "JPY" ? 0 : 2),
    currency: "CHF",
  };
  const matches = (query: string) => entryMatchesQuery(entry, parseJournalQuery(query), context);

  it.each([
    ["", true],
    ["werkstatt märz", true],
    ["raumaufwand", true],
    ["7", true],
    ["12.03.2024", true],
    ["13.03.2024", false],
    ["03.2024", true],
    ["2024-04", false],
    ["1'500.00", true],
    ["-1500", true],
    ["15", false],
    ["1500.5", false],
    ["miete kasse", false],
  ])("%j matches: %s", (query, expected) => {
    expect(matches(query)).toBe(expected);
  });

  // The same words composed (NFC: "ä" one code point) and decomposed (NFD: "a" and U+0308).
  const composed = "Sägerei Küng";
  const decomposed = composed.normalize("NFD");
  it.each([
    ["NFC", "NFC", "sägerei", true, composed],
    ["NFC", "NFD", "sägerei".normalize("NFD"), true, composed],
    ["NFD", "NFC", "küng", true, decomposed],
    ["NFD", "NFD", "KÜNG".normalize("NFD"), true, decomposed],
    ["NFC", "NFC", "sagerei", false, composed],
    ["NFD", "NFC", "sagerei", false, decomposed],
    ["NFD", "NFC", "kung", false, decomposed],
  ])("a description in %s, a query in %s: %j matches %s", (_text, _query, query, expected, description) => {
    expect(entryMatchesQuery({ ...entry, description }, parseJournalQuery(query), context)).toBe(expected);
  });

  it("finds an account's decomposed name by its composed form", () => {
    const named = {
      ...context,
      accountName: (number: string) => (number === "6000" ? "Gebäudeunterhalt".normalize("NFD") : undefined),
    };
    expect(entryMatchesQuery(entry, parseJournalQuery("gebäude"), named)).toBe(true);
  });

  it("tries no text or amount for a day, so a day never matches by number", () => {
    const numbered = { ...entry, description: "Beleg 2024-03-13" };
    expect(entryMatchesQuery(numbered, parseJournalQuery("2024-03-13"), context)).toBe(false);
  });
});
