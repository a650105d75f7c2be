import { describe, expect, it } from "vitest";
import { offeredGroups, userState, withGroup } from "./userRights";

describe("the rights offered", () => {
  it("puts the administrator right first, then the company's modules in its order", () => {
    expect(offeredGroups(["billing", "accounting"])).toEqual(["admin", "billing", "accounting"]);
    expect(offeredGroups([])).toEqual(["admin"]);
  });

  it.each([
    ["grants a right at the end", ["crm"], "admin", true, ["crm", "admin"]],
    ["takes a right away", ["admin", "crm", "billing"], "crm", false, ["admin", "billing"]],
    ["grants a held right once", ["crm"], "crm", true, ["crm"]],
    ["takes away a right not held", ["crm"], "billing", false, ["crm"]],
  ])("%s", (_case, groups, group, granted, expected) => {
    expect(withGroup(groups, group, granted)).toEqual(expected);
  });
});

describe("a user's state", () => {
  it.each([
    [{ enabled: false, status: "invited" }, "disabled"],
    [{ enabled: true, status: "invited" }, "invited"],
    [{ enabled: true, status: "active" }, "active"],
    [{ status: "active" }, "active"],
  ])("%o is %s", (user, expected) => {
    expect(userState(user)).toBe(expected);
  });
});
