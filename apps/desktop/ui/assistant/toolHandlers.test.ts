import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { assistantToolHandlers } from "./toolHandlers";

/** The names of the tool list that the MCP server offers, from its C++ source. */
function offeredToolNames(): string[] {
  const source = readFileSync(new URL("../../native/bridge/tool_list.cpp", import.meta.url), "utf8");
  const list = /R"json\(([\s\S]*?)\)json"/.exec(source);
  if (!list) throw new Error("tool_list.cpp holds no raw JSON tool list");
  return (JSON.parse(list[1]) as { name: string }[]).map((tool) => tool.name);
}

describe("the tool handlers", () => {
  it("are exactly the tools the MCP server offers, in its order", () => {
    expect(Object.keys(assistantToolHandlers)).toEqual(offeredToolNames());
  });
});
