// A text to paste elsewhere, shown as it stands with a button that copies it.
import { useState } from "react";
import { useText } from "../i18n";

export function CopyableSnippet({ text }: { text: string }) {
  const t = useText();
  const [copied, setCopied] = useState(false);
  // A failed clipboard write leaves the button as it was.
  const copy = () =>
    void navigator.clipboard?.writeText(text).then(
      () => setCopied(true),
      () => undefined,
    );
  return (
    // The button stands beside the text, never over it: a long command scrolls under nothing.
    <div className="flex items-start gap-2">
      <pre
        className="min-w-0 flex-1 overflow-x-auto rounded border border-slate-200 bg-slate-50 p-3 text-xs"
        data-testid="snippet"
      >
        {text}
      </pre>
      <button
        type="button"
        onClick={copy}
        className="shrink-0 whitespace-nowrap rounded border border-slate-300 bg-white px-2 py-0.5 text-xs hover:bg-slate-100"
      >
        {t(copied ? "settings.assistant.copied" : "settings.assistant.copy")}
      </button>
    </div>
  );
}
