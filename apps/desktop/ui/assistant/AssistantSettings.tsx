// The settings' section on the AI assistant: the administrator allows it for the company, each
// user switches it on for themselves on this computer and then finds how to set a client up.
import { ErrorNotice } from "../core/ErrorNotice";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Section } from "../kit";
import { saveTenantSettings } from "../core/tenantSettings";
import { assistantStore } from "./assistantStore";
import { McpSetupHelp } from "./McpSetupHelp";

export function AssistantSettings() {
  const t = useText();
  const me = useMe();
  if (!me) return null;
  const admin = me.groups.includes("admin");
  const allowed = me.tenant.assistant === true;
  return (
    <Section title={t("settings.assistant.title")}>
      <div className="space-y-4" data-testid="assistant-settings">
        {admin && <CompanySwitch allowed={allowed} />}
        {allowed && <OwnSwitch />}
        {!allowed && !admin && <p className="text-sm text-slate-500">{t("settings.assistant.notAllowed")}</p>}
      </div>
    </Section>
  );
}

function CompanySwitch({ allowed }: { allowed: boolean }) {
  const t = useText();
  const { busy, error, submit } = useSubmit();
  // The answered tenant replaces the session's, which switches the bridge for this user at once.
  const change = (assistant: boolean) =>
    void submit(
      () => saveTenantSettings({ assistant }),
      () => undefined,
    );
  return (
    <div className="space-y-1">
      <label className="flex items-center gap-2">
        <input type="checkbox" checked={allowed} disabled={busy} onChange={(event) => change(event.target.checked)} />
        {t("settings.assistant.allow")}
      </label>
      <p className="text-sm text-slate-500">{t("settings.assistant.allowHelp")}</p>
      <ErrorNotice error={error} />
    </div>
  );
}

function OwnSwitch() {
  const t = useText();
  const on = assistantStore((state) => state.on);
  const setOn = assistantStore((state) => state.setOn);
  const startFailure = assistantStore((state) => state.error);
  return (
    <div className="space-y-3">
      <div className="space-y-1">
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={on} onChange={(event) => setOn(event.target.checked)} />
          {t("settings.assistant.on")}
        </label>
        <p className="text-sm text-slate-500">{t("settings.assistant.onHelp")}</p>
        {on && startFailure !== undefined && (
          <p role="alert" className="text-sm text-red-700">
            {t("settings.assistant.failed", { error: startFailure })}
          </p>
        )}
      </div>
      {on && <McpSetupHelp />}
    </div>
  );
}
