import { describe, expect, it } from "vitest";
import { figureOf, shownFigure } from "./figure";

const loading = { data: undefined, error: undefined };
const loaded = { data: [], error: undefined };
const failed = { data: undefined, error: new Error("offline") };

describe("figureOf", () => {
  it.each([
    ["every read in", [loaded, loaded], 7, "7"],
    ["a read still out", [loaded, loading], 7, "…"],
    ["a failed read, even with another still out", [loading, failed], 7, "—"],
    ["every read in, but no value to compute", [loaded], undefined, "—"],
  ])("%s", (_, reads, value, shown) => {
    expect(
      shownFigure(
        figureOf(reads, () => value),
        String,
      ),
    ).toBe(shown);
  });
});
