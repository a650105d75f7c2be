import { describe, expect, it } from "vitest";
import { drawnIndexes, rowTops, rowWindow } from "./WindowedBody";

const evenTops = (count: number, height: number) => Array.from({ length: count + 1 }, (_, index) => index * height);

describe("rowWindow: the rows a long table draws", () => {
  it.each([
    // count, body top in the view, view height → first, last (rows of 33 px)
    { count: 1000, top: 120, height: 800, first: 0, last: 60 },
    { count: 1000, top: -3300, height: 800, first: 70, last: 160 },
    { count: 1000, top: -33000, height: 800, first: 970, last: 1000 },
    { count: 12, top: 0, height: 800, first: 0, last: 12 },
    { count: 1000, top: 2000, height: 800, first: 0, last: 30 },
  ])(
    "$count rows, the body at $top px in a view of $height px: rows $first to $last",
    ({ count, top, height, first, last }) => {
      expect(rowWindow(evenTops(count, 33), top, height)).toEqual({ first, last });
    },
  );

  it("draws the rows in view alone without a margin, as the first draw does", () => {
    expect(rowWindow(evenTops(1000, 33), 120, 800, 0)).toEqual({ first: 0, last: 30 });
    expect(rowWindow(evenTops(1000, 33), -3300, 800, 0)).toEqual({ first: 100, last: 130 });
  });

  it("keeps the rows in view and a margin around them whatever the scroll", () => {
    for (let scrolled = 0; scrolled < 33_000; scrolled += 517) {
      const { first, last } = rowWindow(evenTops(1000, 33), -scrolled, 600);
      expect(first * 33).toBeLessThanOrEqual(scrolled);
      expect(Math.min(1000, last) * 33).toBeGreaterThanOrEqual(Math.min(33_000, scrolled + 600));
      expect(last - first).toBeLessThan(100);
    }
  });

  it("finds the rows in view among rows of other heights", () => {
    // 100 rows of 120 px, then 900 of 30 px: the view 15,000 px down shows rows 200 to 226.
    const heights = new Map(Array.from({ length: 1000 }, (_, index) => [`r${index}`, index < 100 ? 120 : 30]));
    const tops = rowTops([...heights.keys()], heights, 33);
    expect(tops[100]).toBe(12_000);
    expect(rowWindow(tops, -15_000, 800)).toEqual({ first: 170, last: 260 });
  });
});

describe("rowTops: where each row starts", () => {
  it("counts a row not measured yet as the height it is given", () => {
    expect(rowTops(["a", "b", "c"], new Map([["b", 80]]), 40)).toEqual([0, 40, 120, 160]);
  });
});

describe("drawnIndexes: the window's rows and the rows kept wherever the view is", () => {
  it.each([
    { kept: [], drawn: [3, 4, 5] },
    { kept: [4], drawn: [3, 4, 5] },
    { kept: [0], drawn: [0, 3, 4, 5] },
    { kept: [9], drawn: [3, 4, 5, 9] },
    { kept: [9, 1, 1], drawn: [1, 3, 4, 5, 9] },
  ])("rows 3 to 5 and $kept kept: $drawn in order", ({ kept, drawn }) => {
    expect(drawnIndexes(3, 6, kept)).toEqual(drawn);
  });
});
