import { describe, expect, it } from "vitest";
import { rowWindow } from "./WindowedBody";

describe("rowWindow: the rows a long table draws", () => {
  it.each([
    // count, row height, body top in the view, view height → first, last
    { count: 1000, top: 120, height: 800, first: 0, last: 60 },
    { count: 1000, top: -3300, height: 800, first: 70, last: 160 },
    { count: 1000, top: -33000, height: 800, first: 970, last: 1000 },
    { count: 12, top: 0, height: 800, first: 0, last: 12 },
    { count: 1000, top: 2000, height: 800, first: 0, last: 30 },
  ])("$count rows, the body at $top px in a view of $height px: rows $first to $last", ({ count, top, height, first, last }) => {
    expect(rowWindow(count, 33, top, height)).toEqual({ first, last });
  });

  it("keeps the rows in view and a margin around them whatever the scroll", () => {
    for (let scrolled = 0; scrolled < 33_000; scrolled += 517) {
      const { first, last } = rowWindow(1000, 33, -scrolled, 600);
      expect(first * 33).toBeLessThanOrEqual(scrolled);
      expect(Math.min(1000, last) * 33).toBeGreaterThanOrEqual(Math.min(33_000, scrolled + 600));
      expect(last - first).toBeLessThan(100);
    }
  });
});
