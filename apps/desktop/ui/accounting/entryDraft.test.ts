import { describe, expect, it } from "vitest";
import { emptyEntryLine, type EntryForm, type EntryLineForm } from "./entryCheck";
import {
  newEntryDraft,
  rateRequestsAfterDate,
  unitChoices,
  withDate,
  withSide,
  withSuggestedRate,
  type RateRequest,
} from "./entryDraft";

const line = (extra: Partial<EntryLineForm>): EntryLineForm => ({
  ...emptyEntryLine,
  account: "1021",
  debit: "100",
  ...extra,
});
const form = (lines: EntryLineForm[], date = "2024-05-04"): EntryForm => ({ date, description: "Kauf", lines });

describe("a new entry form", () => {
  it("has the date, no description and two empty lines", () => {
    expect(newEntryDraft("2024-05-04")).toEqual({
      date: "2024-05-04",
      description: "",
      lines: [emptyEntryLine, emptyEntryLine],
    });
  });
});

describe("debit and credit", () => {
  it.each([
    ["a credit empties the debit", line({ debit: "3" }), "credit", "5", { debit: "", credit: "5" }],
    ["a debit empties the credit", line({ debit: "", credit: "5" }), "debit", "3", { debit: "3", credit: "" }],
    ["an emptied side leaves the other", line({ debit: "3" }), "credit", "", { debit: "3", credit: "" }],
  ] as const)("%s", (_name, before, side, value, expected) => {
    expect(withSide(before, side, value)).toMatchObject(expected);
  });
});

describe("the unit choices after the accounting currency", () => {
  it.each([
    [
      "usual currencies, then units, then the rest by code",
      ["USD", "AUD", "CHF", "EUR", "JPY", "CAD"],
      ["GOLD", "SILVER"],
      "CHF",
      ["EUR", "USD", "JPY", "GOLD", "SILVER", "AUD", "CAD"],
    ],
    ["the accounting currency left out when it is another one", ["CHF", "EUR", "USD"], [], "EUR", ["CHF", "USD"]],
    ["units alone", [], ["GOLD"], "CHF", ["GOLD"]],
  ])("%s", (_name, currencies, units, currency, expected) => {
    expect(unitChoices(currencies, units, currency)).toEqual(expected);
  });
});

describe("a proposed rate that arrives late", () => {
  const request: RateRequest = { line: 0, unit: "EUR", date: "2024-05-04" };
  const asked = form([line({ unit: "EUR", rate: "", suggested: "" })]);
  it.each([
    ["applies to the line as it was asked", asked, "0.94"],
    [
      "replaces an earlier proposal still untouched",
      form([line({ unit: "EUR", rate: "0.9", suggested: "0.9" })]),
      "0.94",
    ],
    ["is dropped once the date changed", form([line({ unit: "EUR" })], "2024-05-05"), undefined],
    ["is dropped once the unit changed", form([line({ unit: "USD" })]), undefined],
    ["is dropped over a rate the user typed", form([line({ unit: "EUR", rate: "0.95", suggested: "" })]), "0.95"],
    ["is dropped when the line is gone", form([]), undefined],
  ])("%s", (_name, current, rate) => {
    const next = withSuggestedRate(current, request, "0.94");
    expect(next.lines[0]?.rate || undefined).toBe(rate);
    if (rate !== "0.94") expect(next).toBe(current);
  });
});

describe("a change of the date", () => {
  const before = form([
    line({ unit: "EUR", rate: "0.93", suggested: "0.93" }),
    line({ unit: "EUR", rate: "0.95", suggested: "0.93" }),
    line({ unit: "" }),
    line({ unit: "GOLD" }),
  ]);

  it("keeps typed rates, drops untouched proposals and asks anew for those lines", () => {
    const after = withDate(before, "2024-06-01", "CHF");
    expect(after.lines.map((each) => [each.rate ?? "", each.suggested ?? ""])).toEqual([
      ["", ""],
      ["0.95", "0.93"],
      ["", ""],
      ["", ""],
    ]);
    expect(rateRequestsAfterDate(after, "CHF")).toEqual([
      { line: 0, unit: "EUR", date: "2024-06-01" },
      { line: 3, unit: "GOLD", date: "2024-06-01" },
    ]);
  });

  it("asks nothing while the date is not complete", () => {
    expect(rateRequestsAfterDate(withDate(before, "", "CHF"), "CHF")).toEqual([]);
  });
});
