import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import type { LaunchCommand } from "../core/native";
import { claudeCodeCommand, configEntrySnippet, configFileSnippet, quoteCommandWord } from "./mcpSetup";

const installed: LaunchCommand = { command: "/opt/vantorix/bin/vantorix-desktop", args: ["mcp"] };
const withBlanks: LaunchCommand = { command: "/home/anna/My Apps/vantorix-desktop", args: ["mcp", "--profile=a:b"] };

describe("quoteCommandWord", () => {
  const words: [string, string][] = [
    ["vantorix-desktop", "vantorix-desktop"],
    ["/usr/lib/vantorix_2.1/bin", "/usr/lib/vantorix_2.1/bin"],
    ["My Apps", "'My Apps'"],
    ["a:b", "'a:b'"],
    ["", "''"],
    ["Büro", "'Büro'"],
    ['say "hi"', `'say "hi"'`],
    ["$HOME/bin", "'$HOME/bin'"],
    ["`id`", "'`id`'"],
    ["Anna's Apps", "'Anna'\\''s Apps'"],
    ["a\\b; rm -rf x", "'a\\b; rm -rf x'"],
  ];
  it.each(words)("%j gives %j", (word, quoted) => {
    expect(quoteCommandWord(word)).toBe(quoted);
  });

  it("gives back each word unchanged through a POSIX shell", () => {
    const line = words.map(([word]) => quoteCommandWord(word)).join(" ");
    const printed = execFileSync("sh", ["-c", `printf '%s\\0' ${line}`], { encoding: "utf8" });
    expect(printed.split("\0").slice(0, -1)).toEqual(words.map(([word]) => word));
  });
});

describe("the Claude Desktop snippets", () => {
  it("hold the whole file in ten lines and the entry in six for a plain path and mcp", () => {
    const file = configFileSnippet(installed);
    expect(file.split("\n")).toHaveLength(10);
    expect(JSON.parse(file)).toEqual({ mcpServers: { vantorix: installed } });

    const entry = configEntrySnippet(installed);
    expect(entry).toBe(
      [
        '"vantorix": {',
        '  "command": "/opt/vantorix/bin/vantorix-desktop",',
        '  "args": [',
        '    "mcp"',
        "  ]",
        "}",
      ].join("\n"),
    );
    expect(JSON.parse(`{${entry}}`)).toEqual({ vantorix: installed });
  });

  it("keep words with blanks or colons as they are, and command before args whatever the answer's order", () => {
    const reordered = { args: withBlanks.args, command: withBlanks.command };
    const file = configFileSnippet(reordered);
    expect(JSON.parse(file)).toEqual({ mcpServers: { vantorix: withBlanks } });
    expect(file.indexOf('"command"')).toBeLessThan(file.indexOf('"args"'));
    expect(JSON.parse(`{${configEntrySnippet(reordered)}}`)).toEqual({ vantorix: withBlanks });
  });
});

describe("the Claude Code command", () => {
  it.each([
    [installed, "claude mcp add vantorix -- /opt/vantorix/bin/vantorix-desktop mcp"],
    [withBlanks, "claude mcp add vantorix -- '/home/anna/My Apps/vantorix-desktop' mcp '--profile=a:b'"],
    [{ command: "vantorix-desktop", args: [] }, "claude mcp add vantorix -- vantorix-desktop"],
  ])("of %j is %j", (launch, line) => {
    expect(claudeCodeCommand(launch)).toBe(line);
  });
});
