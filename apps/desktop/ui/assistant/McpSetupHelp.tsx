// How to register this program as an MCP server in Claude Desktop and Claude Code, with
// snippets made from the launch command the native side answers.
import { useEffect, useState } from "react";
import { invoke, type LaunchCommand } from "../core/native";
import { useText } from "../i18n";
import { CopyableSnippet } from "./CopyableSnippet";
import { claudeCodeCommand, configEntrySnippet, configFileSnippet } from "./mcpSetup";

/** The launch command, asked for each time the help is shown; none while unknown or refused. */
function useLaunchCommand(): LaunchCommand | undefined {
  const [launch, setLaunch] = useState<LaunchCommand>();
  useEffect(() => {
    let shown = true;
    invoke("assistant_command").then(
      (answer) => {
        if (shown) setLaunch(answer);
      },
      () => undefined, // a refused command hides the help
    );
    return () => {
      shown = false;
    };
  }, []);
  return launch;
}

export function McpSetupHelp() {
  const t = useText();
  const launch = useLaunchCommand();
  if (!launch) return null;
  return (
    <div className="space-y-3 text-sm" data-testid="mcp-setup-help">
      <p>{t("settings.assistant.setup")}</p>
      <h3 className="font-semibold">Claude Desktop</h3>
      <ol className="list-decimal space-y-2 pl-5">
        <li>{t("settings.assistant.desktopOpen")}</li>
        <li className="space-y-1">
          <p>{t("settings.assistant.desktopEmpty")}</p>
          <CopyableSnippet text={configFileSnippet(launch)} />
        </li>
        <li className="space-y-1">
          <p>{t("settings.assistant.desktopMerge")}</p>
          <CopyableSnippet text={configEntrySnippet(launch)} />
        </li>
        <li>{t("settings.assistant.desktopRestart")}</li>
        <li>{t("settings.assistant.desktopCheck")}</li>
      </ol>
      <h3 className="font-semibold">Claude Code</h3>
      <ol className="list-decimal space-y-2 pl-5">
        <li className="space-y-1">
          <p>{t("settings.assistant.codeAdd")}</p>
          <CopyableSnippet text={claudeCodeCommand(launch)} />
        </li>
        <li>{t("settings.assistant.codeCheck")}</li>
      </ol>
      <h3 className="font-semibold">{t("settings.assistant.tryTitle")}</h3>
      <p>{t("settings.assistant.try")}</p>
      <p className="text-slate-500">{t("settings.assistant.closed")}</p>
    </div>
  );
}
