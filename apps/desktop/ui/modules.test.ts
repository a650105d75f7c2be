import { describe, expect, it } from "vitest";
import type { Me, ModuleId } from "./records/types";
import { canUseModule } from "./modules";

function meWith(modules: ModuleId[], groups: string[]): Me {
  return { userId: "u-1", email: "anna@example.ch", groups, tenant: { name: "Alpenblick GmbH", modules } };
}

describe("canUseModule", () => {
  it.each<[string, ModuleId[], string[], ModuleId, boolean]>([
    ["an administrator, module bought", ["crm", "billing"], ["admin"], "billing", true],
    ["an administrator, module not bought", ["crm"], ["admin"], "accounting", false],
    ["the module's group, module bought", ["crm", "billing"], ["billing"], "billing", true],
    ["the module's group, module not bought", ["crm"], ["billing"], "billing", false],
    ["another module's group", ["crm", "billing", "accounting"], ["crm"], "accounting", false],
    ["no group at all", ["crm", "billing", "accounting"], [], "crm", false],
  ])("%s", (_, modules, groups, module, allowed) => {
    expect(canUseModule(meWith(modules, groups), module)).toBe(allowed);
  });

  it("allows nothing without a signed-in user", () => {
    expect(canUseModule(undefined, "crm")).toBe(false);
  });
});
