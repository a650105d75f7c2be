// The snippets with which an outside MCP client is told how to start this program's MCP mode,
// built from the launch command the native side answers.
import type { LaunchCommand } from "../core/native";

const SERVER_NAME = "vantorix";

/** Always command before args, whatever order the answer had. */
const serverEntry = (launch: LaunchCommand) => ({ command: launch.command, args: launch.args });

/** The whole content of a Claude Desktop configuration file holding only this server. */
export function configFileSnippet(launch: LaunchCommand): string {
  return JSON.stringify({ mcpServers: { [SERVER_NAME]: serverEntry(launch) } }, null, 2);
}

/** The server's entry alone, to add inside an existing "mcpServers" section. */
export function configEntrySnippet(launch: LaunchCommand): string {
  const lines = JSON.stringify({ [SERVER_NAME]: serverEntry(launch) }, null, 2).split("\n");
  return lines
    .slice(1, -1)
    .map((line) => line.slice(2))
    .join("\n");
}

/**
 * A word a shell takes as it stands, or the word in single quotes, inside which the shell expands
 * nothing ($HOME, backticks and double quotes stay text); an apostrophe ends the quotes, is
 * written escaped and the quotes open again.
 */
export function quoteCommandWord(word: string): string {
  return /^[A-Za-z0-9_./-]+$/.test(word) ? word : `'${word.replaceAll("'", "'\\''")}'`;
}

/** The Claude Code command that registers this server. */
export function claudeCodeCommand(launch: LaunchCommand): string {
  return [`claude mcp add ${SERVER_NAME} --`, ...[launch.command, ...launch.args].map(quoteCommandWord)].join(" ");
}
