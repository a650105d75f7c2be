import { describe, expect, it } from "vitest";
import { offeredToolNames } from "../../../../tests/support/toolList";
import { assistantToolHandlers } from "./toolHandlers";

describe("the tool handlers", () => {
  it("are exactly the tools the MCP server offers, in its order", () => {
    expect(Object.keys(assistantToolHandlers)).toEqual(offeredToolNames());
  });
});
