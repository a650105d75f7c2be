import { describe, expect, it } from "vitest";
import { scaleLookup } from "./scale";

describe("scaleLookup", () => {
  const currencies = [
    { code: "CHF", scale: 2 },
    { code: "JPY", scale: 0 },
  ];
  const live = [
    { code: "GOLD", scale: 3 },
    { code: "CHF", scale: 5 },
  ];
  const archived = [{ code: "BTC", scale: 8 }];

  it.each([
    ["a currency, before a unit of the same code", "CHF", 2],
    ["a currency without decimals", "JPY", 0],
    ["a live unit", "GOLD", 3],
    ["an archived unit", "BTC", 8],
    ["a code nobody lists", "XAU", 0],
  ])("gives %s its decimals", (_case, code, scale) => {
    expect(scaleLookup(currencies, live, archived)(code)).toBe(scale);
  });

  it("gives 0 while the lists are loading", () => {
    expect(scaleLookup(undefined, undefined, undefined)("CHF")).toBe(0);
  });
});
