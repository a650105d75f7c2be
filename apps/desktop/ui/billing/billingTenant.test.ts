import { describe, expect, it } from "vitest";
import type { Tenant } from "../records/types";
import { billingTenant } from "./billingTenant";

const tenant = (changes: Partial<Tenant>): Tenant => ({ name: "Alpenblick", modules: ["billing"], ...changes });

describe("billingTenant", () => {
  it.each([
    ["a Swiss company without the setting", {}, { vatRegistered: true, defaultVat: "8.1", currency: "CHF", step: 5 }],
    [
      "a Liechtenstein company, in the Swiss VAT area",
      { country: "LI" },
      { vatRegistered: true, defaultVat: "8.1", step: 5 },
    ],
    ["a Swiss company not registered", { vatRegistered: false }, { vatRegistered: false, defaultVat: "0" }],
    [
      "a registered company abroad",
      { country: "DE", currency: "EUR" },
      { vatRegistered: true, defaultVat: "0", step: 1, scale: 2 },
    ],
    ["a company invoicing in yen", { currency: "JPY" }, { scale: 0, step: 1 }],
  ])("reads %s", (_name, changes, expected) => {
    expect(billingTenant(tenant(changes))).toMatchObject(expected);
  });

  it("gives no default language that the interface lacks", () => {
    expect(billingTenant(tenant({ defaultLanguage: "fr" })).defaultLanguage).toBe("fr");
    expect(billingTenant(tenant({ defaultLanguage: "es" })).defaultLanguage).toBe("");
  });
});
