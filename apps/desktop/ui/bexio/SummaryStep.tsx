// The closing summary: what each step imported, and the reminder to delete the token.
import { useText } from "../i18n";
import { secondaryButton } from "../kit";
import { disconnect } from "./ConnectStep";
import { ImportTallyLine } from "./ImportStepParts";
import { bexioImportStore, type StepId } from "./importStore";

export function SummaryStep({ steps }: { steps: readonly StepId[] }) {
  const t = useText();
  const connected = bexioImportStore((state) => state.read !== undefined);
  const tallies = bexioImportStore((state) => state.tallies);
  const imports = steps.filter((step) => step !== "connect" && step !== "done");
  return (
    <div className="space-y-3">
      <ul className="space-y-2">
        {imports.map((step) => {
          return (
            <li key={step} data-testid={`summary-${step}`}>
              <p className="font-medium">{t(`bexioImport.steps.${step}`)}</p>
              {tallies[step] ? (
                <ImportTallyLine step={step} />
              ) : (
                <p className="text-sm text-slate-500">{t("bexioImport.notRun")}</p>
              )}
            </li>
          );
        })}
      </ul>
      <p className="text-sm">{t("bexioImport.after")}</p>
      {connected && (
        <button type="button" className={secondaryButton} onClick={disconnect}>
          {t("bexioImport.disconnect")}
        </button>
      )}
    </div>
  );
}
