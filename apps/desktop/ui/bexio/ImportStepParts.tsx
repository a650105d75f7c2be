// The tally line and the row of buttons that every import step shares.
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { dangerButton, primaryButton, secondaryButton } from "../kit";
import type { ImportRunner, ImportTally } from "./importStore";

export function ImportTallyLine({ tally }: { tally: ImportTally | undefined }) {
  const t = useText();
  if (!tally) return null;
  return (
    <div className="text-sm" data-testid="import-tally">
      <p>
        {t("bexioImport.tally", {
          done: tally.done,
          already: tally.already,
          skipped: tally.skipped,
          failed: tally.failed,
        })}
      </p>
      {tally.error !== undefined && <p className="text-red-700">{errorText(tally.error, t)}</p>}
    </div>
  );
}

export interface ImportStepFooterProps {
  runner: ImportRunner;
  importLabel: string;
  canImport: boolean;
  onImport?: () => void;
  onNext: () => void;
}

export function ImportStepFooter({ runner, importLabel, canImport, onImport, onNext }: ImportStepFooterProps) {
  const t = useText();
  return (
    <div className="mt-4 flex flex-wrap items-center gap-3 border-t border-slate-200 pt-3">
      {onImport && !runner.running && (
        <button type="button" className={primaryButton} disabled={!canImport} onClick={onImport}>
          {importLabel}
        </button>
      )}
      {runner.running && (
        <>
          {runner.progress && (
            <span className="text-sm">
              {t("bexioImport.progress", { done: runner.progress.done, of: runner.progress.of })}
            </span>
          )}
          <button type="button" className={dangerButton} onClick={runner.stop}>
            {t("bexioImport.stop")}
          </button>
        </>
      )}
      <button type="button" className={`${secondaryButton} ml-auto`} disabled={runner.running} onClick={onNext}>
        {t("bexioImport.next")}
      </button>
    </div>
  );
}
