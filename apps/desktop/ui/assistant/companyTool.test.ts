import { afterEach, describe, expect, it, vi } from "vitest";
import type { Me } from "../records/types";
import { companyTool } from "./companyTool";
import { admin, asSent } from "../../../../tests/support/toolFixture";

afterEach(() => vi.useRealTimers());

describe("company", () => {
  it("answers the company, its currencies, the user and today", async () => {
    vi.useFakeTimers({ now: new Date(2026, 11, 16, 9, 30) });
    expect(asSent(await companyTool({}, admin))).toEqual({
      company: "Alpenblick Schreinerei GmbH",
      country: "CH",
      accountingCurrency: "CHF",
      invoicingCurrency: "CHF",
      vatRegistered: true,
      user: { name: "Anna", email: "anna@alpenblick.example" },
      readable: ["crm", "billing", "accounting"],
      today: "2026-12-16",
    });
  });

  it.each([
    ["in the contacts group only", ["crm"], ["crm"]],
    ["in a group of a module the company lacks", ["billing"], []],
  ])("lists for a user %s only the modules they may use", async (_case, groups, readable) => {
    const me: Me = { ...admin, groups, tenant: { ...admin.tenant, modules: ["crm", "accounting"] } };
    expect((await companyTool({}, me)).readable).toEqual(readable);
  });
});
