import { describe, expect, it } from "vitest";
import type { Account } from "../records/types";
import { accountBody, accountToForm, emptyAccountForm, unitsOfText } from "./accountForm";

describe("unitsOfText", () => {
  it.each([
    ["eur,  usd, chf", ["EUR", "USD", "CHF"]],
    [" gold\tbtc ", ["GOLD", "BTC"]],
    [" , ", null],
    ["", null],
  ])("reads %j as %j", (text, units) => {
    expect(unitsOfText(text)).toEqual(units);
  });
});

describe("accountBody", () => {
  it("sends a new account with its trimmed number and every empty text as null", () => {
    expect(accountBody({ ...emptyAccountForm(), number: " 1020 ", name: " Bank " })).toEqual({
      number: "1020",
      name: "Bank",
      group: false,
      type: null,
      parentId: null,
      role: null,
      units: null,
      vatCode: null,
    });
  });

  it("sends an existing account with its revision instead of its number, the hidden fields of a group kept", () => {
    const account: Account = {
      id: "a-1",
      number: "10",
      name: "Umlaufvermögen",
      group: true,
      type: "asset",
      role: "bank",
      units: ["EUR", "CHF"],
      revision: 4,
    };
    const form = accountToForm(account);
    expect(form).toMatchObject({ units: "EUR, CHF", parentId: "", vatCode: "" });
    expect(accountBody(form)).toEqual({
      revision: 4,
      name: "Umlaufvermögen",
      group: true,
      type: "asset",
      parentId: null,
      role: "bank",
      units: ["EUR", "CHF"],
      vatCode: null,
    });
  });
});
