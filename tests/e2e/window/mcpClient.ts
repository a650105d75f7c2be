// The official MCP client, started as an outside assistant starts the `mcp` mode of the executable
// for the user whose data home holds the running window's rendezvous file.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { executable } from "./harness";

export async function connect(dataHome: string): Promise<Client> {
  const transport = new StdioClientTransport({
    command: executable,
    args: ["mcp"],
    env: { PATH: process.env.PATH ?? "/usr/bin:/bin", HOME: dataHome, XDG_DATA_HOME: dataHome },
  });
  const mcp = new Client({ name: "vantorix-window-suite", version: "1.0.0" });
  await mcp.connect(transport);
  return mcp;
}

export async function callText(mcp: Client, name: string, args: Record<string, unknown> = {}) {
  const result = await mcp.callTool({ name, arguments: args });
  const content = result.content as { type: string; text: string }[];
  return { text: content[0]?.text, isError: result.isError === true };
}
