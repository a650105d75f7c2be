import { describe, expect, it } from "vitest";
import { amount, nonZeroAmount, percent } from "./toolShapes";

describe("amounts for the assistant", () => {
  it.each([
    [150, 2, "1.50"],
    [-5, 2, "-0.05"],
    [0, 2, "0.00"],
    [1234, 0, "1234"],
    [-1, 3, "-0.001"],
    [123456789012, 2, "1234567890.12"],
  ])("%i with scale %i is %s", (value, scale, text) => {
    expect(amount(value, scale)).toBe(text);
  });

  it("leaves an absent amount out, and a 0 where only other amounts count", () => {
    expect([amount(null, 2), amount(undefined, 2), nonZeroAmount(0, 2), nonZeroAmount(-5, 2)]).toEqual([
      undefined,
      undefined,
      undefined,
      "-0.05",
    ]);
  });

  it.each([
    [810, "8.10%"],
    [500, "5.00%"],
    [0, "0.00%"],
  ])("rate %i reads %s", (rate, text) => {
    expect(percent(rate)).toBe(text);
  });
});
