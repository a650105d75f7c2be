import { describe, expect, it } from "vitest";
import type { Account, Entry, FiscalYear } from "../records/types";
import { toPlainDecimal } from "../core/amounts";
import {
  balancingLine,
  checkEntry,
  emptyEntryLine,
  entryToDraft,
  type EntryCheckContext,
  type EntryForm,
  type EntryLineForm,
} from "./entryCheck";

const account = (number: string, extra: Partial<Account> = {}): Account => ({
  id: `a-${number}`,
  number,
  name: `Account ${number}`,
  revision: 1,
  ...extra,
});

const chart: Account[] = [
  account("1", { group: true }),
  account("1000"),
  account("1020", { name: "Bank" }),
  account("1021", { units: ["EUR"] }),
  account("1090", { deletedAt: "2024-01-01T00:00:00Z" }),
  account("3200"),
];

const years: FiscalYear[] = [
  { start: "2023-01-01", end: "2023-12-31", status: "closed" },
  { start: "2025-01-01", end: "2025-12-31", status: "open" },
];

const context = (extra: Partial<EntryCheckContext> = {}): EntryCheckContext => ({
  accounts: chart,
  currency: "CHF",
  archived: new Set(["1090"]),
  scaleOf: (unit) => (unit === "JPY" ? 0 : 2),
  years,
  ...extra,
});

const line = (account: string, debit = "", credit = "", extra: Partial<EntryLineForm> = {}): EntryLineForm => ({
  ...emptyEntryLine,
  account,
  debit,
  credit,
  ...extra,
});

const form = (lines: EntryLineForm[], extra: Partial<EntryForm> = {}): EntryForm => ({
  date: "2025-03-10",
  description: "Rent",
  lines,
  ...extra,
});

const codes = (draft: EntryForm, ctx = context()) =>
  checkEntry(draft, ctx).problems.map((problem) => [problem.code, problem.line]);

describe("checkEntry problems, in their fixed order", () => {
  it.each([
    ["a balanced entry", form([line("1000 Cash", "100"), line("3200", "", "100")]), []],
    [
      "an empty description, one line and an empty one",
      form([line("1000", "100"), line("")], { description: "  " }),
      [
        ["descriptionMissing", undefined],
        ["linesMissing", undefined],
        ["notBalanced", undefined],
      ],
    ],
    [
      "one problem of each account kind, in line order",
      form([line("4711", "1"), line("1", "1"), line("1090", "1"), line("1021", "", "3")]),
      [
        ["accountUnknown", 0],
        ["accountIsGroup", 1],
        ["accountArchived", 2],
        ["unitNotAllowed", 3],
      ],
    ],
    [
      "amount problems make no posting",
      form([
        line("1000", "1.234"),
        line("1000", "5", "5"),
        line("1000", "0", ""),
        line("3200", "", "1"),
        line("1020", "1"),
      ]),
      [
        ["amountInvalid", 0],
        ["bothSides", 1],
        ["amountMissing", 2],
      ],
    ],
    [
      "a line with an amount but no account, and negative amounts on either side",
      form([line("", "100"), line("1000", "-50"), line("3200", "", "\u221250.00"), line("3200", "", "-x")]),
      [
        ["accountMissing", 0],
        ["amountNegative", 1],
        ["amountNegative", 2],
        ["amountInvalid", 3],
        ["linesMissing", undefined],
        ["notBalanced", undefined],
      ],
    ],
    [
      "an account problem before the VAT and the amount of the same line",
      form([line("4711", "x", "", { vat: "standard" }), line("3200", "", "1")], { date: "2017-05-01" }),
      [
        ["accountUnknown", 0],
        ["vatRateUnknown", 0],
        ["amountInvalid", 0],
        ["linesMissing", undefined],
        ["notBalanced", undefined],
        ["noFiscalYear", undefined],
      ],
    ],
    [
      "a line in another currency without a rate, and one with an unreadable rate",
      form([line("1000", "10", "", { unit: "EUR" }), line("1020", "", "10", { unit: "EUR", rate: "-0.9" })]),
      [
        ["rateMissing", 0],
        ["rateInvalid", 1],
      ],
    ],
    [
      "a date in a closed year",
      form([line("1000", "1"), line("3200", "", "1")], { date: "2023-06-30" }),
      [["yearClosed", undefined]],
    ],
    [
      "a date between two years",
      form([line("1000", "1"), line("3200", "", "1")], { date: "2024-06-30" }),
      [["noFiscalYear", undefined]],
    ],
    [
      "lines with only a unit, a rate or a VAT code count as empty",
      form([line("", "", "", { unit: "EUR", rate: "1", vat: "standard" }), line("1000", "1"), line("3200", "", "1")]),
      [],
    ],
  ] as const)("%s", (_, draft, expected) => {
    expect(codes(draft as EntryForm)).toEqual(expected);
  });

  it("passes any date without fiscal years", () => {
    expect(
      codes(form([line("1000", "1"), line("3200", "", "1")], { date: "1999-01-01" }), context({ years: [] })),
    ).toEqual([]);
  });

  it("reports a rated code on an empty date as a VAT rate unknown", () => {
    const check = checkEntry(
      form([line("3200", "", "1", { vat: "standard" }), line("1000", "1")], { date: "" }),
      context(),
    );
    expect(check.problems).toEqual([{ code: "vatRateUnknown", line: 0 }]);
    expect(check.postings[0].vat).toBeUndefined();
  });
});

describe("checkEntry postings and totals", () => {
  it("carries the difference, the unit and the account on the problems that name them", () => {
    const check = checkEntry(form([line("1000", "100"), line("")], { description: "" }), context());
    expect(check.problems.at(-1)).toEqual({ code: "notBalanced", unit: "CHF", difference: 10000 });
    const unit = checkEntry(form([line("1021", "1"), line("3200", "", "1")]), context()).problems;
    expect(unit).toEqual([{ code: "unitNotAllowed", line: 0, account: "1021", unit: "CHF" }]);
  });

  it("makes postings with VAT and rates, and totals per unit in the order of first use", () => {
    const check = checkEntry(
      form([
        line("1021", "1'000.50", "", { unit: "EUR", rate: "0,93" }),
        line("1020 Bank", "930.47"),
        line("3200", "", "930.47", { vat: "standard" }),
        line("1000", "", "1000.50", { unit: "EUR" }),
        line("1000", "", "7", { unit: "JPY", rate: "0.0059", vat: "exempt" }),
      ]),
      context(),
    );
    expect(check.postings).toEqual([
      { account: "1021", unit: "EUR", debit: 100050, credit: 0, rate: "0.93" },
      { account: "1020", unit: "CHF", debit: 93047, credit: 0 },
      { account: "3200", unit: "CHF", debit: 0, credit: 93047, vat: { code: "standard", rate: 810 } },
      { account: "1000", unit: "EUR", debit: 0, credit: 100050 },
      { account: "1000", unit: "JPY", debit: 0, credit: 7, rate: "0.0059", vat: { code: "exempt" } },
    ]);
    expect(check.totals).toEqual([
      { unit: "EUR", debit: 100050, credit: 100050 },
      { unit: "CHF", debit: 93047, credit: 93047 },
      { unit: "JPY", debit: 0, credit: 7 },
    ]);
    expect(check.problems.map((problem) => [problem.code, problem.line, problem.unit, problem.difference])).toEqual([
      ["rateMissing", 3, "EUR", undefined],
      ["notBalanced", undefined, "JPY", -7],
    ]);
  });
});

describe("balancingLine", () => {
  const format = (amount: number) => toPlainDecimal(amount, 2);
  it.each([
    [[line("1000", "100.05")], { credit: "100.05" }],
    [[line("1000", "", "0.05")], { debit: "0.05" }],
    [[line("1000", "1"), line("3200", "", "1")], {}],
    [[line("1000", "5", "", { unit: "EUR", rate: "1" })], {}],
  ])("balances %j with %j", (lines, expected) => {
    const check = checkEntry(form(lines), context());
    expect(balancingLine(check, "CHF", format)).toEqual({ ...emptyEntryLine, ...expected });
  });
});

describe("entryToDraft", () => {
  it("copies a booked entry line by line", () => {
    const entry: Entry = {
      id: "e-1",
      number: 12,
      date: "2025-02-03",
      description: "Goods from Milano",
      postings: [
        { account: "4000", debit: 93047, vat: { code: "inputMaterial" } },
        { account: "1021", unit: "EUR", credit: 100050, rate: "0.93" },
        { account: "1020", unit: "CHF", credit: 0, debit: 0 },
      ],
    };
    const draft = entryToDraft(
      entry,
      "CHF",
      (amount, unit) => `${toPlainDecimal(amount, 2)} ${unit}`,
      (number) => (number === "4000" ? "Purchases" : undefined),
    );
    expect(draft).toEqual({
      date: "2025-02-03",
      description: "Goods from Milano",
      lines: [
        { account: "4000 Purchases", debit: "930.47 CHF", credit: "", unit: "", vat: "inputMaterial" },
        { account: "1021", debit: "", credit: "1000.50 EUR", unit: "EUR", rate: "0.93" },
        { account: "1020", debit: "", credit: "", unit: "" },
      ],
    });
  });
});
