import { afterEach, describe, expect, it, vi } from "vitest";
import { addDays, today } from "./dates";

describe("today", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    [new Date(2024, 1, 5, 0, 0, 1), "2024-02-05"],
    [new Date(2024, 11, 31, 23, 59, 59), "2024-12-31"],
  ])("is the local calendar day of %s", (now, expected) => {
    vi.useFakeTimers({ now });
    expect(today()).toBe(expected);
  });
});

describe("addDays", () => {
  it.each([
    ["2024-01-31", 30, "2024-03-01"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2023-03-20", 30, "2023-04-19"], // across the spring clock change
    ["2024-12-15", 30, "2025-01-14"],
  ])("addDays(%s, %i) is %s", (date, days, result) => {
    expect(addDays(date, days)).toBe(result);
  });
});
