// Shown while a close request is held: the user decides whether unfinished work may go.
import { useText } from "./i18n";
import { closeAnyway, closeStore, keepOpen } from "./close";

export function CloseBar() {
  const t = useText();
  const reason = closeStore((state) => state.reason);
  if (!reason) return null;
  return (
    <div role="alertdialog" aria-label={t(reason)} className="flex items-center gap-3 border-b border-amber-300 bg-amber-100 px-4 py-2 text-amber-950">
      <span className="flex-1">{t(reason)}</span>
      <button type="button" onClick={() => void closeAnyway()} className="rounded border border-amber-700 px-3 py-1 hover:bg-amber-200">
        {t("common.closeAnyway")}
      </button>
      <button type="button" onClick={keepOpen} className="rounded bg-midnight px-3 py-1 text-white hover:bg-slateblue">
        {t("common.keepOpen")}
      </button>
    </div>
  );
}
