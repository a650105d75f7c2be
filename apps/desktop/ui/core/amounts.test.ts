import { describe, expect, it } from "vitest";
import { formatScaled } from "./format";
import { firstWord, parseRate, parseScaledAmount, toPlainDecimal } from "./amounts";

describe("parseScaledAmount", () => {
  it.each([
    ["1'250.50", 2, 125050],
    ["1’250.50", 2, 125050],
    ["1 250,5", 2, 125050],
    ["1\u00a0250,5", 2, 125050],
    ["1\u202f250.50", 2, 125050],
    ["\t1250.50\n", 2, 125050],
    ["  12. ", 2, 1200],
    ["0", 2, 0],
    ["007", 2, 700],
    ["1234", 0, 1234],
    ["1.2345", 4, 12345],
    ["90071992547409.91", 2, 9007199254740991],
  ])("reads %j at scale %i as %i", (text, scale, expected) => {
    expect(parseScaledAmount(text, scale)).toBe(expected);
  });

  it.each([
    [".5", 2],
    ["-5", 2],
    ["+5", 2],
    ["1.234", 2],
    ["1.5", 0],
    ["1e3", 2],
    ["1,000.50", 2],
    ["", 2],
    ["'", 2],
    // two spreadsheet cells or lines pasted into one field
    ["12\t50", 2],
    ["12\n50", 2],
    ["1'250\r\n.50", 2],
    // one above the largest safe integer, and one whose float would round down to a safe value
    ["90071992547409.92", 2],
    ["9007199254740993", 0],
  ])("refuses %j at scale %i", (text, scale) => {
    expect(parseScaledAmount(text, scale)).toBeUndefined();
  });

  // What the platform itself writes for a locale, and what the screens show (a point in fr-CH
  // where the platform's plain number has a comma), must read back as the same amount.
  it.each(["de-CH", "fr-CH", "it-CH", "en-CH", "fr-LI"])(
    "reads back the platform's and the screens' own %s formatting",
    (locale) => {
      const format = new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
      for (const [decimal, minor] of [
        ["1234567.85", 123456785],
        ["1000", 100000],
        ["0.05", 5],
        ["98765432109.01", 9876543210901],
      ] as const) {
        expect(parseScaledAmount(format.format(decimal as `${number}`), 2)).toBe(minor);
        expect(parseScaledAmount(formatScaled(minor, 2, locale), 2)).toBe(minor);
      }
    },
  );

  it("meets the narrow no-break space that fr-CH groups with", () => {
    expect(new Intl.NumberFormat("fr-CH").format(1234567)).toContain("\u202f");
  });
});

describe("parseRate", () => {
  it.each([
    ["0,93", "0.93"],
    ["1'000.5", "1000.5"],
    [" 0.0093 ", "0.0093"],
    ["007.5", "007.5"],
    ["1,5", "1.5"],
  ])("reads %j as %j", (text, expected) => {
    expect(parseRate(text)).toBe(expected);
  });

  it.each(["0", "0.000", "1.", "1,000.5", "-1", ".5", "1234567890123", "1.1234567890123", ""])("refuses %j", (text) => {
    expect(parseRate(text)).toBeUndefined();
  });
});

describe("toPlainDecimal", () => {
  it.each([
    [5, 2, "0.05"],
    [-123456, 2, "1234.56"],
    [0, 2, "0.00"],
    [42, 0, "42"],
    [1, 8, "0.00000001"],
    [9007199254740991, 2, "90071992547409.91"],
  ])("writes %i at scale %i as %j", (value, scale, expected) => {
    expect(toPlainDecimal(value, scale)).toBe(expected);
  });

  it("reads back through parseScaledAmount", () => {
    for (const value of [0, 7, 1999, 125050, 9007199254740991])
      expect(parseScaledAmount(toPlainDecimal(value, 2), 2)).toBe(value);
  });
});

describe("firstWord", () => {
  it.each([
    ["1020 Bank UBS", "1020"],
    ["  3200\tSales ", "3200"],
    ["", ""],
    ["   ", ""],
  ])("of %j is %j", (text, expected) => {
    expect(firstWord(text)).toBe(expected);
  });
});
