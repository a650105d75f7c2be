// An empty chart starts from the built-in Swiss SME chart in a chosen language, or from bexio.
import { useState } from "react";
import { Link } from "react-router";
import { apiRequest } from "../core/api";
import { errorText } from "../core/errorText";
import { languages, useLanguage, useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton, Section } from "../kit";
import { accountsPaths } from "../records/paths";
import { bexioImportPath } from "../screenPaths/settings";

export function ChartTemplatePanel({ onFilled }: { onFilled: () => void }) {
  const t = useText();
  const [language, setLanguage] = useState<string>(useLanguage());
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();

  const start = async () => {
    setBusy(true);
    setError(undefined);
    try {
      await apiRequest("POST", accountsPaths.template(language));
      onFilled();
    } catch (failure) {
      setError(failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="grid gap-4 md:grid-cols-2">
      <Section title={t("accounting.chart.template")}>
        <p className="mb-3 text-sm text-slate-600">{t("accounting.chart.templateHelp")}</p>
        <div className="flex items-end gap-2">
          <Field label={t("accounting.chart.templateLanguage")}>
            <select className={inputClass} value={language} onChange={(event) => setLanguage(event.target.value)}>
              {languages.map(({ code, name }) => (
                <option key={code} value={code}>
                  {name}
                </option>
              ))}
            </select>
          </Field>
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void start()}>
            {t("accounting.chart.useTemplate")}
          </button>
        </div>
        {error !== undefined && <p className="mt-2 text-sm text-red-700">{errorText(error)}</p>}
      </Section>
      <Section title={t("bexioImport.title")}>
        <p className="mb-3 text-sm text-slate-600">{t("accounting.chart.fromBexio")}</p>
        <Link to={bexioImportPath()} className={secondaryButton}>
          {t("bexioImport.open")}
        </Link>
      </Section>
    </div>
  );
}
