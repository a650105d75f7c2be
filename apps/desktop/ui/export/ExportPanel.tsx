// The export panel of the settings: everything of the company into a new folder that the user
// picks, with the step under way, what was written and a way to open the folder. The export
// itself is the session's (exportStore): leaving the settings does not end or forget it.
import { ErrorNotice } from "../core/ErrorNotice";
import { useMe } from "../core/session";
import { useText } from "../i18n";
import { secondaryButton, Section } from "../kit";
import { exportStore, revealExport, startExport } from "./exportStore";

export function ExportPanel() {
  const t = useText();
  const me = useMe();
  const { running, step, result, error } = exportStore();
  if (!me) return null;

  const start = () => startExport(me, (company, date) => t("export.readme", { company, date }));
  const reveal = () => result && revealExport(result);

  return (
    <Section title={t("export.title")}>
      <div className="flex flex-col gap-3" data-testid="export-panel">
        <p className="text-sm text-slate-500">{t("export.help")}</p>
        <div>
          <button type="button" className={secondaryButton} disabled={running} onClick={() => void start()}>
            {t(running ? "export.running" : "export.start")}
          </button>
        </div>
        {step && (
          <p className="text-sm" role="status" data-testid="export-step">
            {t(`export.step.${step.step}`)}
            {step.total !== undefined && ` ${step.done ?? 0} / ${step.total}`}
          </p>
        )}
        {result && (
          <div className="space-y-1 text-sm" data-testid="export-result">
            <p>{t("export.done", { folder: result.folder }, result.files)}</p>
            {result.failures.length > 0 && (
              <p className="text-red-700">{t("export.failures", {}, result.failures.length)}</p>
            )}
            <button
              type="button"
              className="text-slateblue underline hover:text-midnight"
              onClick={() => void reveal()}
            >
              {t("export.reveal")}
            </button>
          </div>
        )}
        <ErrorNotice error={error} />
      </div>
    </Section>
  );
}
