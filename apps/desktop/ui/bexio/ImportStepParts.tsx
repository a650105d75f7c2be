// The tally line and the row of buttons that every import step shares.
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { dangerButton, primaryButton, secondaryButton } from "../kit";
import { useProgress, useTally, type ImportRunner, type StepId } from "./importStore";

export function ImportTallyLine({ step }: { step: StepId }) {
  const t = useText();
  const tally = useTally(step);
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

function ImportProgressText() {
  const t = useText();
  const progress = useProgress();
  if (!progress) return null;
  return <span className="text-sm">{t("bexioImport.progress", { done: progress.done, of: progress.of })}</span>;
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
          <ImportProgressText />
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
