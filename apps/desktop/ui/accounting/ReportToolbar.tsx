// The comparison switch and the PDF button of the balance sheet and the income statement.
import { Download } from "lucide-react";
import { useState } from "react";
import { ApiError } from "../core/api";
import { errorText } from "../core/errorText";
import { saveFailedText, saveFile } from "../core/saveFile";
import { useText, type Translate } from "../i18n";
import { secondaryButton } from "../kit";

export interface ReportPdf {
  /** The file name the save dialog suggests. */
  name: string;
  build: () => Promise<Uint8Array>;
}

export interface ReportToolbarProps {
  compare: boolean;
  setCompare: (compare: boolean) => void;
  /** Absent while the report is not loaded. */
  pdf?: () => ReportPdf;
}

type Outcome = { kind: "saved" } | { kind: "failed"; text: string };

/** A service failure keeps its own text; anything else failed the saving. */
const failureText = (failure: unknown, t: Translate) =>
  failure instanceof ApiError ? errorText(failure, t) : saveFailedText(failure, t);

export function ReportToolbar({ compare, setCompare, pdf }: ReportToolbarProps) {
  const t = useText();
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<Outcome>();

  const save = async (make: () => ReportPdf) => {
    setBusy(true);
    setOutcome(undefined);
    try {
      const { name, build } = make();
      // Cancelled in the dialog: nothing to say.
      if (await saveFile(name, await build())) setOutcome({ kind: "saved" });
    } catch (failure) {
      setOutcome({ kind: "failed", text: failureText(failure, t) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="flex flex-wrap items-center gap-3 self-end pb-1.5">
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={compare} onChange={(event) => setCompare(event.target.checked)} />
        {t("accounting.report.compare")}
      </label>
      <button
        type="button"
        className={`${secondaryButton} inline-flex items-center gap-1`}
        disabled={busy || !pdf}
        onClick={() => pdf && void save(pdf)}
      >
        <Download size={14} aria-hidden />
        {busy ? t("common.loading") : t("accounting.report.pdf")}
      </button>
      {outcome?.kind === "saved" && <span className="text-sm text-green-700">{t("accounting.report.saved")}</span>}
      {outcome?.kind === "failed" && (
        <span role="alert" className="text-sm text-red-700">
          {outcome.text}
        </span>
      )}
    </div>
  );
}
