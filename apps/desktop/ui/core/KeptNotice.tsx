import { History } from "lucide-react";
import { useText } from "../i18n";

/** Tells that a kept draft came back, with the way to drop it. */
export function KeptNotice({ restored, onDiscard }: { restored: boolean; onDiscard: () => void }) {
  const t = useText();
  if (!restored) return null;
  return (
    <div
      role="status"
      data-testid="kept-notice"
      className="flex items-center gap-2 rounded border border-sky-200 bg-sky-50 px-3 py-2 text-sm text-sky-900"
    >
      <History size={16} aria-hidden />
      <span className="flex-1">{t("common.kept.restored")}</span>
      <button type="button" onClick={onDiscard} className="font-medium underline hover:text-sky-700">
        {t("common.kept.discard")}
      </button>
    </div>
  );
}
