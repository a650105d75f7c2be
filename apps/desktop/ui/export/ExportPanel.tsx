// The export panel of the settings: everything of the company into a new folder that the user
// picks, with the step under way, what was written and a way to open the folder.
import { useState } from "react";
import { ErrorNotice } from "../core/ErrorNotice";
import { invoke } from "../core/native";
import { useMe } from "../core/session";
import { useText } from "../i18n";
import { secondaryButton, Section } from "../kit";
import { exportContextOf } from "./exportContext";
import { exportFolderName } from "./exportNames";
import { runExport, type ExportProgress, type ExportResult } from "./runExport";

/** Today's day in UTC, as the folder name and the README carry it. */
const utcDay = () => new Date().toISOString().slice(0, 10);

interface Finished extends ExportResult {
  folder: string;
}

export function ExportPanel() {
  const t = useText();
  const me = useMe();
  const [running, setRunning] = useState(false);
  const [step, setStep] = useState<ExportProgress>();
  const [result, setResult] = useState<Finished>();
  const [error, setError] = useState<unknown>();
  if (!me) return null;

  const start = async () => {
    setResult(undefined);
    setError(undefined);
    const date = utcDay();
    const company = me.tenant.name;
    let folder: string | null;
    try {
      folder = await invoke<string | null>("export_begin", { name: exportFolderName(company, date) });
    } catch (failure) {
      setError(failure);
      return;
    }
    if (folder === null) return;
    setRunning(true);
    try {
      const readme = t("export.readme", { company, date });
      setResult({ ...(await runExport(exportContextOf(me, readme, setStep))), folder });
    } catch (failure) {
      setError(failure);
    } finally {
      setRunning(false);
      setStep(undefined);
    }
  };
  const reveal = () => invoke("export_reveal").catch(setError);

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
            {result.failures.length > 0 && <p className="text-red-700">{t("export.failures", {}, result.failures.length)}</p>}
            <button type="button" className="text-slateblue underline hover:text-midnight" onClick={() => void reveal()}>
              {t("export.reveal")}
            </button>
          </div>
        )}
        <ErrorNotice error={error} />
      </div>
    </Section>
  );
}
