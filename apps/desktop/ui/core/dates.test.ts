import { afterEach, describe, expect, it, vi } from "vitest";
import { today } from "./today";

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
