// The tool list that the MCP server offers, read from its one source, the C++ file that holds it
// as raw JSON: the assistant's handlers and the server's answer are both checked against it.
import { readFileSync } from "node:fs";

export interface OfferedTool {
  name: string;
  description: string;
  inputSchema: Record<string, unknown>;
}

export function offeredTools(): OfferedTool[] {
  const source = readFileSync(new URL("../../apps/desktop/native/bridge/tool_list.cpp", import.meta.url), "utf8");
  const list = /R"json\(([\s\S]*?)\)json"/.exec(source);
  if (!list) throw new Error("tool_list.cpp holds no raw JSON tool list");
  return JSON.parse(list[1]) as OfferedTool[];
}

export const offeredToolNames = (): string[] => offeredTools().map((tool) => tool.name);
