// The side bar's status of a running bexio import, leading back to the wizard.
import { Link } from "react-router";
import { Download } from "lucide-react";
import { useText } from "../i18n";
import { bexioImportPath } from "../screenPaths/settings";
import { bexioImportStore } from "./importStore";

export function BexioImportIndicator() {
  const t = useText();
  const running = bexioImportStore((state) => state.running);
  const progress = bexioImportStore((state) => state.progress);
  if (!running) return null;
  const step = t(`bexioImport.steps.${running}`);
  return (
    <Link
      to={bexioImportPath()}
      role="status"
      className="flex items-center gap-2 rounded px-3 py-1 text-xs text-slate-600 hover:bg-white/50"
      data-testid="bexio-import-indicator"
    >
      <Download size={16} aria-hidden className="text-crimson" />
      {progress
        ? t("bexioImport.status", { step, done: progress.done, of: progress.of })
        : t("bexioImport.statusStep", { step })}
    </Link>
  );
}
