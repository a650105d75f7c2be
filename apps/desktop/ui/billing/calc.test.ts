import { describe, expect, it } from "vitest";
import type { Invoice } from "../records/types";
import {
  computeInvoiceTotals,
  discountedNet,
  exactDecimal,
  creditableAmount,
  formatRate,
  formatSignedAmount,
  isOverdue,
  lineDiscountAmount,
  lineNet,
  roundHalfAwayFromZero,
  RunningTotals,
  totalsOfLineAmounts,
  type CalcLine,
  type LineAmount,
} from "./calc";

describe("roundHalfAwayFromZero", () => {
  it.each([
    [25n, 10n, 3n],
    [-25n, 10n, -3n],
    [24n, 10n, 2n],
    [-24n, 10n, -2n],
    [26n, 10n, 3n],
    [0n, 7n, 0n],
    [1n, 2n, 1n],
    [-1n, 2n, -1n],
    [1n, 3n, 0n],
  ])("%i / %i gives %i", (a, b, expected) => {
    expect(roundHalfAwayFromZero(a, b)).toBe(expected);
  });
});

describe("lineNet", () => {
  it.each([
    // 0.145 is 0.14499999999999999 in binary: only the decimal reading gives 14.50.
    [0.145, 10000, 1450],
    [0.145, 100, 15],
    [1.5, 1999, 2999],
    [1.5, -1999, -2999],
    [0.3333, 100, 33],
    [0.0001, 1, 0],
    [3, -1, -3],
    [2, 5000, 10000],
  ])("%d × %d gives %d", (quantity, price, expected) => {
    expect(lineNet(quantity, price)).toBe(expected);
  });

  it("stays exact where quantity × price passes 2^53", () => {
    // 12345678 × 900719925474 ≈ 1.1e19; the quotient by 10^4 is safe, the product is not.
    const exact = (12345678n * 900719925474n + 5000n) / 10000n;
    expect(12345678 * 900719925474).toBeGreaterThan(Number.MAX_SAFE_INTEGER);
    expect(lineNet(1234.5678, 900719925474)).toBe(Number(exact));
    expect(BigInt(lineNet(1234.5678, 900719925474))).toBe(exact);
  });

  it("refuses a result that no JSON number holds exactly", () => {
    expect(() => lineNet(1e6, Number.MAX_SAFE_INTEGER)).toThrow(RangeError);
  });
});

describe("exactDecimal", () => {
  it.each([
    [0.145, 145n, 3],
    [1e21, 10n ** 21n, 0],
    [1.5e-7, 15n, 8],
    [-2.25, -225n, 2],
    [7, 7n, 0],
  ])("%d reads as %i × 10^-%i", (value, digits, decimals) => {
    expect(exactDecimal(value)).toEqual({ digits, decimals });
  });
});

describe("discounts", () => {
  it.each([
    [2999, { rate: 1000 }, 300, 2699],
    [1999, { rate: 10000 }, 1999, 0],
    [0, { rate: 5000 }, 0, 0],
    [1999, { amount: 500 }, 500, 1499],
    [1999, null, 0, 1999],
    // 5 % of 10.10 is 50.5 hundredths: rounded on its own line, away from zero.
    [1010, { rate: 500 }, 51, 959],
  ])("net %i with %o: discount %i, discounted %i", (net, discount, amount, rest) => {
    expect(lineDiscountAmount(net, discount)).toBe(amount);
    expect(discountedNet(1, net, discount)).toBe(rest);
  });
});

describe("computeInvoiceTotals", () => {
  const line = (quantity: number, unitPrice: number, vatRate: number, discount?: CalcLine["discount"]) => ({
    quantity,
    unitPrice,
    vatRate,
    discount,
  });

  it("works the mixed-rate example to the franc", () => {
    const totals = computeInvoiceTotals(
      [line(1.5, 1999, 810, { rate: 1000 }), line(2, 5000, 810), line(1, 1250, 260), line(1, -500, 0)],
      5,
    );
    expect(totals).toEqual({
      net: 13449,
      vat: 1062,
      rounding: -1,
      gross: 14510,
      vatByRate: [
        { rate: 0, base: -500, amount: 0 },
        { rate: 260, base: 1250, amount: 33 },
        { rate: 810, base: 12699, amount: 1029 },
      ],
    });
  });

  it("rounds VAT once per rate, not per line", () => {
    // Each line's VAT is 0.405 (0.41 if rounded per line, 1.23 for three); per rate 1.215 → 1.22.
    const totals = computeInvoiceTotals([line(1, 500, 810), line(1, 500, 810), line(1, 500, 810)], 1);
    expect(totals.vat).toBe(122);
    expect(totals.vatByRate).toEqual([{ rate: 810, base: 1500, amount: 122 }]);
  });

  it.each([
    // VAT ties: base × rate / 10000 ends in exactly one half.
    ["positive tie", [line(1, 1250, 260)], 33],
    ["negative tie", [line(1, -1250, 260)], -33],
    ["below the tie", [line(1, 1249, 260)], 32],
  ])("VAT %s", (_name, lines, vat) => {
    expect(computeInvoiceTotals(lines, 1).vat).toBe(vat);
  });

  it.each([
    [14511, 5, 14510, -1],
    [1233, 5, 1235, 2],
    [1232, 5, 1230, -2],
    [2465, 5, 2465, 0],
    [-1233, 5, -1235, -2],
    [-1232, 5, -1230, 2],
    [-1237, 5, -1235, 2],
    [1233, 1, 1233, 0],
    [-1233, 1, -1233, 0],
  ])("a sum of %i with step %i goes to %i (rounding %i)", (sum, step, gross, rounding) => {
    const totals = computeInvoiceTotals([line(1, sum, 0)], step);
    expect(totals.gross).toBe(gross);
    expect(totals.rounding).toBe(rounding);
  });

  it("keeps a group of rate 0 and gives zeros for no lines", () => {
    expect(computeInvoiceTotals([line(1, 100, 0)], 5).vatByRate).toEqual([{ rate: 0, base: 100, amount: 0 }]);
    expect(computeInvoiceTotals([], 5)).toEqual({ net: 0, vat: 0, rounding: 0, gross: 0, vatByRate: [] });
  });

  it("sums a credit-like negative invoice and rounds it away from zero", () => {
    const totals = computeInvoiceTotals([line(1, -1999, 810), line(3, -1, 810)], 5);
    // base −2002, VAT −162.162 → −162, sum −2164 → −2165
    expect(totals).toMatchObject({ net: -2002, vat: -162, gross: -2165, rounding: -1 });
  });
});

describe("totalsOfLineAmounts", () => {
  const bound = 2 ** 52;
  /** The lines taken one at a time in big integers, each left out where it would take a total past what a number holds. */
  function oneAtATime(lines: readonly LineAmount[], step: number) {
    const running = new RunningTotals([step]);
    for (const { vatRate, amount } of lines) running.add(vatRate, BigInt(amount));
    return running.totals(step);
  }

  // Amounts summed as plain numbers below the bound, one at a time above it: the same totals either way.
  it.each<[string, LineAmount[]]>([
    [
      "mixed rates and signs",
      [
        { vatRate: 810, amount: 1999 },
        { vatRate: 260, amount: -1250 },
        { vatRate: 810, amount: 5 },
        { vatRate: 0, amount: 3 },
      ],
    ],
    [
      "just below the bound at 100 %",
      [
        { vatRate: 10_000, amount: bound / 2 - 10 },
        { vatRate: 10_000, amount: -3 },
      ],
    ],
    [
      "just below the bound at 8.1 %",
      [
        { vatRate: 810, amount: Math.floor(bound / 1.081) - 1_000 },
        { vatRate: 810, amount: -1 },
      ],
    ],
    [
      "above the bound, every line taken",
      [
        { vatRate: 0, amount: bound },
        { vatRate: 810, amount: -bound + 7 },
      ],
    ],
    [
      "above the bound, a line left out",
      [
        { vatRate: 0, amount: Number.MAX_SAFE_INTEGER - 10 },
        { vatRate: 0, amount: 100 },
        { vatRate: 810, amount: 5 },
      ],
    ],
  ])("%s", (_name, lines) => {
    for (const step of [1, 5]) expect(totalsOfLineAmounts(lines, step)).toEqual(oneAtATime(lines, step));
  });
});

describe("form values", () => {
  it.each([
    [810, "8.1"],
    [805, "8.05"],
    [800, "8"],
    [0, "0"],
    [10000, "100"],
    [5, "0.05"],
    [250, "2.5"],
  ])("formatRate(%i) is %s", (value, text) => {
    expect(formatRate(value)).toBe(text);
  });
});

describe("formatSignedAmount", () => {
  it.each([
    [2999, 2, "29.99"],
    [-5, 2, "-0.05"],
    [0, 2, "0.00"],
    [-123456, 2, "-1234.56"],
    [7, 0, "7"],
  ])("%i at scale %i is %s", (amount, scale, text) => {
    expect(formatSignedAmount(amount, scale)).toBe(text);
  });
});

describe("rules of state", () => {
  const invoice = (change: Partial<Invoice> = {}): Invoice => ({
    id: "i1",
    status: "issued",
    customerId: "c1",
    dueDate: "2024-05-31",
    lines: [],
    totals: { netTotal: 10000, vatTotal: 0, grossTotal: 10000, rounding: 0, vatByRate: [] },
    revision: 1,
    ...change,
  });

  it.each<[string, Invoice, string, number, boolean]>([
    ["on the due date", invoice(), "2024-05-31", 0, false],
    ["the day after", invoice(), "2024-06-01", 0, true],
    ["a credit note", invoice({ creditFor: "i0" }), "2024-06-01", 0, false],
    ["a draft", invoice({ status: "draft" }), "2024-06-01", 0, false],
    ["without due date", invoice({ dueDate: undefined }), "2024-06-01", 0, false],
    ["credited and paid in full", invoice({ credited: 4000 }), "2024-06-01", 6000, false],
    ["partly paid", invoice({ credited: 4000 }), "2024-06-01", 5999, true],
  ])("isOverdue %s", (_name, record, today, paid, overdue) => {
    expect(isOverdue(record, today, paid)).toBe(overdue);
  });

  it.each<[string, Invoice, number]>([
    ["an issued invoice", invoice({ credited: 2500 }), 7500],
    ["one credited in full", invoice({ credited: 10000 }), 0],
    ["one credited beyond its total", invoice({ credited: 12000 }), 0],
    ["a draft", invoice({ status: "draft" }), 0],
    ["a credit note", invoice({ creditFor: "i0" }), 0],
  ])("creditableAmount of %s", (_name, record, amount) => {
    expect(creditableAmount(record)).toBe(amount);
  });
});
