import { describe, expect, it } from "vitest";
import { accountingCurrency, bankSource, escapeSourcePart, invoicingCurrency, isVatRegistered } from "./helpers";

describe("bank sources", () => {
  it.each([
    ["a/b c#1", "a_2Fb_20c_231"],
    ["é", "_C3_A9"],
    ["_", "_5F"],
    ["A.b-9", "A.b-9"],
    ["€", "_E2_82_AC"],
    ["😀", "_F0_9F_98_80"],
    ["", ""],
  ])("escapes %j as %j", (id, escaped) => {
    expect(escapeSourcePart(id)).toBe(escaped);
  });

  it("joins the prefix, the IBAN and the escaped transaction id", () => {
    expect(bankSource("CH9300762011623852957", "TX 1")).toBe("import:bank:CH9300762011623852957:TX_201");
  });
});

describe("tenant readings", () => {
  it.each([
    [undefined, true],
    [null, true],
    [true, true],
    [false, false],
  ])("vatRegistered %j counts as registered: %j", (vatRegistered, registered) => {
    expect(isVatRegistered({ vatRegistered })).toBe(registered);
  });

  it("takes CHF for currencies that are not set", () => {
    expect(invoicingCurrency({})).toBe("CHF");
    expect(accountingCurrency({ accountingCurrency: "EUR" })).toBe("EUR");
  });
});
