import { describe, expect, it } from "vitest";
import type { Translate } from "../i18n";
import type { EntryProblemFound } from "./entryCheck";
import { problemText, shownProblems } from "./entryProblems";

// Shows each key with its filled placeholders, so the test reads what the form would say.
const t: Translate = (key, params = {}) =>
  [key.split(".").at(-1), ...Object.entries(params).map(([name, value]) => `${name}=${value}`)].join(" ");
const wording = { t, currency: "CHF", scaleOf: (unit: string) => (unit === "GOLD" ? 3 : 2), locale: "en-CH" };

describe("problemText", () => {
  it.each<[string, EntryProblemFound, RegExp]>([
    ["a line's problem names the line, 1-based", { code: "amountMissing", line: 2 }, /^lineNo line=3 · amountMissing/],
    [
      "more debit, in the unit's decimals",
      { code: "notBalanced", unit: "GOLD", difference: 1500 },
      /unit=GOLD .*difference=1\.500 side=moreDebit$/,
    ],
    [
      "more credit, without a sign",
      { code: "notBalanced", unit: "CHF", difference: -6000 },
      /difference=60\.00 side=moreCredit$/,
    ],
    [
      "a missing rate in the accounting currency",
      { code: "rateMissing", line: 0, unit: "EUR" },
      /^lineNo line=1 · rateMissing account= unit=EUR currency=CHF/,
    ],
  ])("%s", (_name, problem, text) => {
    expect(problemText(problem, wording)).toMatch(text);
  });
});

describe("shownProblems", () => {
  const problems: EntryProblemFound[] = [
    { code: "descriptionMissing" },
    { code: "amountMissing", line: 0 },
    { code: "noFiscalYear" },
  ];
  it.each([
    [false, ["noFiscalYear"]],
    [true, ["descriptionMissing", "amountMissing", "noFiscalYear"]],
  ])("tried %s shows %j", (tried, codes) => {
    expect(shownProblems(problems, tried).map((problem) => problem.code)).toEqual(codes);
  });
});
