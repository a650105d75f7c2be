// The side bar's note that an AI assistant may read the data, coloured while it reads. The icon stays
// still: an endless animation keeps the compositor drawing for as long as a read or an import waits.
import { Link } from "react-router";
import { Bot } from "lucide-react";
import { useText } from "../i18n";
import { settingsPath } from "../screenPaths/settings";
import { assistantStore } from "./assistantStore";
import { useAssistantEnabled } from "./useAssistantBridge";

export function AssistantIndicator() {
  const t = useText();
  const enabled = useAssistantEnabled();
  const reading = assistantStore((state) => state.busy > 0);
  if (!enabled) return null;
  return (
    <Link
      to={settingsPath()}
      title={t("layout.assistantHelp")}
      className="flex items-center gap-2 rounded px-3 py-1 text-xs text-slate-600 hover:bg-white/50"
      data-testid="assistant-indicator"
    >
      <Bot size={14} aria-hidden className={reading ? "text-crimson" : undefined} />
      {t(reading ? "layout.assistantBusy" : "layout.assistant")}
    </Link>
  );
}
