import { describe, expect, it } from "vitest";
import type { Me, ModuleId } from "../records/types";
import { importSteps, stepAfter } from "./BexioImportPage";

const admin = (modules: ModuleId[]) =>
  ({ userId: "u", email: "a@b.ch", groups: ["admin"], tenant: { modules } }) as unknown as Me;

describe("the wizard's steps", () => {
  it.each([
    [[], ["connect", "done"]],
    [["crm"], ["connect", "contacts", "done"]],
    [
      ["billing", "accounting"],
      ["connect", "chart", "journal", "files", "done"],
    ],
    [
      ["crm", "billing", "accounting"],
      ["connect", "chart", "contacts", "journal", "files", "done"],
    ],
  ] as [ModuleId[], string[]][])("for a company with %j are %j", (modules, steps) => {
    expect(importSteps(admin(modules))).toEqual(steps);
  });

  it.each([
    ["connect", "chart"],
    ["done", "done"],
    ["contacts", "connect"],
  ] as const)("after %s comes %s", (step, next) => {
    expect(stepAfter(["connect", "chart", "done"], step)).toBe(next);
  });
});
