// The readers of bexio's journal cells against oracles nobody here wrote: amounts against Python's
// decimal (ROUND_HALF_UP is half away from zero, the rule for six zeros or nines laid on top),
// spreadsheet day numbers against Python's datetime.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { readJournalAccount, readJournalAmount, readJournalDate } from "./journalRead";

function python<T>(program: string, input: unknown): T {
  return JSON.parse(
    execFileSync("python3", ["-c", program], { input: JSON.stringify(input), maxBuffer: 64 * 1024 * 1024 }).toString(),
  ) as T;
}

const DECIMAL_ORACLE = `
import json, sys
from decimal import Decimal, getcontext, ROUND_DOWN, ROUND_HALF_UP
getcontext().prec = 200
LIMIT = 2 ** 53 - 1
def minor_units(text, scale, rounding):
    units = Decimal(text).scaleb(scale)
    whole = units.to_integral_value(rounding=ROUND_DOWN)
    rest = abs(units - whole)
    if rounding:
        result = units.to_integral_value(rounding=ROUND_HALF_UP)
    elif rest < Decimal("0.000001"):
        result = whole
    elif rest >= Decimal("0.999999"):
        result = whole + (1 if units > 0 else -1)
    else:
        return None
    return None if abs(result) > LIMIT else int(result)
print(json.dumps([minor_units(*case) for case in json.load(sys.stdin)]))
`;

/** A reproducible stream of numbers, so that a failing case can be found again. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

function amountTexts(): string[] {
  const written = [
    "0",
    "-0",
    "1",
    "12.345",
    "12.3400000001",
    "12.3399999999",
    "-0.004",
    "0.005",
    "-0.005",
    "-2.5",
    "2.4999999",
    "1.5e2",
    "1e-7",
    "1E+3",
    "2.5e-1",
    ".5",
    "5.",
    "-.995",
    "0.0000005",
    "1.9999995",
    "2.0000004",
    "199.99999949",
    "4.9999994999",
    "19.900000000000002",
    "14.985",
    "0.30000000000000004",
    "123456789.123456789",
    "9007199254740991",
    "9007199254740992",
    "90071992547409.91",
    "90071992547409.92",
    "-90071992547409.91",
    "1e20",
    "1e-20",
    "0.000000000000000000015e20",
    "00012.50",
  ];
  const next = random(20_260_101);
  const digits = (count: number) => Array.from({ length: count }, () => Math.floor(next() * 10)).join("");
  for (let index = 0; index < 400; index += 1) {
    const whole = digits(Math.floor(next() * 10));
    const fraction = digits(Math.floor(next() * 12));
    const exponent = next() < 0.2 ? `e${Math.floor(next() * 17) - 8}` : "";
    const sign = next() < 0.3 ? "-" : "";
    const nines = next() < 0.1 ? "9999999" : next() < 0.1 ? "0000001" : "";
    written.push(`${sign}${whole || "0"}${fraction || nines ? "." : ""}${fraction}${nines}${exponent}`);
  }
  return written;
}

describe("readJournalAmount", () => {
  const cases = amountTexts().flatMap((text) =>
    [0, 2, 3, 5, 8].flatMap((scale) => [false, true].map((rounding) => [text, scale, rounding] as const)),
  );

  // Python's start takes seconds on a loaded machine.
  it(
    "gives the minor units Python's decimal gives, rounding half away from zero only when asked",
    { timeout: 120_000 },
    () => {
      const expected = python<(number | null)[]>(DECIMAL_ORACLE, cases);
      const differing = cases
        .map(([text, scale, rounding], index) => ({
          text,
          scale,
          rounding,
          ours: readJournalAmount(text, scale, rounding) ?? null,
          python: expected[index],
        }))
        .filter((found) => !Object.is(found.ours === 0 ? 0 : found.ours, found.python));
      expect(differing).toEqual([]);
    },
  );

  it.each([
    ["12.345", 2, false, undefined],
    ["12.345", 2, true, 1235],
    ["12.3400000001", 2, false, 1234],
    ["12.3399999999", 2, false, 1234],
    ["1.5e2", 2, false, 15000],
    ["-0.004", 2, true, 0],
    [" 1081 ", 2, false, 108100],
    ["", 2, true, undefined],
    [".", 2, true, undefined],
    ["-", 2, true, undefined],
    ["1,5", 2, true, undefined],
    ["1'000", 2, true, undefined],
    ["+5", 2, true, undefined],
    ["1e21", 0, true, undefined],
    ["1e-21", 0, true, undefined],
    ["1.2.3", 2, true, undefined],
    ["9007199254740992", 0, false, undefined],
  ])("reads %j at scale %i (rounding %s) as %j", (text, scale, rounding, expected) => {
    expect(readJournalAmount(text, scale, rounding)).toBe(expected);
  });
});

describe("readJournalDate", () => {
  it(
    "reads every day number of four and five digits as Python's datetime counts from 30 December 1899, shorter ones not at all",
    { timeout: 120_000 },
    () => {
      const days = Array.from({ length: 99_999 }, (_, index) => index + 1);
      const expected = python<(string | null)[]>(
        `import json, sys
from datetime import date, timedelta
print(json.dumps([(date(1899, 12, 30) + timedelta(days=n)).isoformat() if n >= 1000 else None for n in json.load(sys.stdin)]))`,
        days,
      );
      const differing = days.filter((day, index) => (readJournalDate(String(day)) ?? null) !== expected[index]);
      expect(differing).toEqual([]);
      expect(readJournalDate("45292")).toBe("2024-01-01");
    },
  );

  it.each([
    ["31.12.2024", "2024-12-31"],
    ["1.2.2025", "2025-02-01"],
    [" 2025-02-28 ", "2025-02-28"],
    ["29.02.2024", "2024-02-29"],
    ["29.02.2025", undefined],
    ["31.4.2024", undefined],
    ["2024-04-31", undefined],
    ["2024-4-30", undefined],
    ["01.01.0999", undefined],
    ["0999-12-31", undefined],
    ["0999", "1902-09-25"],
    ["123456", undefined],
    ["30.12.24", undefined],
    ["2024-12-31T00:00:00", undefined],
  ])("reads %j as %j", (text, expected) => {
    expect(readJournalDate(text)).toBe(expected);
  });
});

describe("readJournalAccount", () => {
  it.each([
    ["1020", "1020"],
    [" 1020 - Bank ZKB ", "1020"],
    ["1020.1 - Bank - Unterkonto", "1020.1"],
    ["1020  -  Bank\nzweite Zeile", "1020"],
    ["1020-Bank", undefined],
    ["1020 Bank", undefined],
    ["#77", undefined],
    ["1234567890123", undefined],
    ["10.", undefined],
    ["", undefined],
  ])("reads %j as %j", (text, expected) => {
    expect(readJournalAccount(text)).toBe(expected);
  });
});
