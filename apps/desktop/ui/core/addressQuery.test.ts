import { describe, expect, it } from "vitest";
import { withParam, withParams } from "./addressQuery";

describe("withParam", () => {
  it.each<[string, string, string, string | undefined, string]>([
    ["sets a new parameter after the others", "q=a", "from", "2024-01-01", "q=a&from=2024-01-01"],
    ["replaces a parameter in place", "from=2024-01-01&q=a", "from", "2025-01-01", "from=2025-01-01&q=a"],
    ["removes a parameter given an empty value", "q=a&from=2024-01-01", "from", "", "q=a"],
    ["removes a parameter given no value", "q=a&from=2024-01-01", "from", undefined, "q=a"],
    ["encodes the value", "", "q", "a&b=c", "q=a%26b%3Dc"],
  ])("%s", (_name, before, key, value, after) => {
    expect(withParam(new URLSearchParams(before), key, value).toString()).toBe(after);
  });

  it("leaves the given query as it was", () => {
    const query = new URLSearchParams("q=a");
    withParam(query, "q", "");
    expect(query.toString()).toBe("q=a");
  });
});

describe("withParams", () => {
  it("sets and removes its parameters in one query, leaving the given one as it was", () => {
    const query = new URLSearchParams("open=e-6&q=miete");
    expect(withParams(query, { year: "all", open: undefined }).toString()).toBe("q=miete&year=all");
    expect(query.toString()).toBe("open=e-6&q=miete");
  });
});
