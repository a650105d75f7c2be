// The settings screen: the interface language, the company's facts and the AI assistant for
// everyone; the VAT registration, the invoice details, the logo, the bexio import, the data export
// and, in a wider block below, the users for administrators.
import { Link } from "react-router";
import { AssistantSettings } from "../assistant/AssistantSettings";
import { ErrorNotice } from "../core/ErrorNotice";
import { ExportPanel } from "../export/ExportPanel";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { chooseLanguage, isLanguage, languages, useLanguage, useText } from "../i18n";
import { DetailRow, Field, sizedInput, secondaryButton, Section } from "../kit";
import { isVatRegistered } from "../records/helpers";
import type { Tenant } from "../records/types";
import { bexioImportPath } from "../screenPaths/settings";
import { CompanySettings } from "./CompanySettings";
import { LogoSettings } from "./LogoSettings";
import { saveTenantSettings } from "../core/tenantSettings";
import { UserSettings } from "./UserSettings";

export function SettingsPage() {
  const t = useText();
  const me = useMe();
  const admin = me?.groups.includes("admin") === true;
  return (
    <div className="space-y-6 p-6" data-testid="settings-page">
      <div className="max-w-2xl space-y-6">
        <h1 className="text-xl font-semibold">{t("settings.title")}</h1>
        <LanguageChoice />
        {me && <TenantFacts tenant={me.tenant} />}
        {me && admin && (
          <>
            <VatRegistration tenant={me.tenant} />
            <CompanySettings />
            <LogoSettings />
          </>
        )}
        <AssistantSettings />
        {me && admin && (
          <>
            <BexioImportLink />
            <ExportPanel />
          </>
        )}
      </div>
      {me && admin && (
        <div className="max-w-5xl">
          <UserSettings />
        </div>
      )}
    </div>
  );
}

function LanguageChoice() {
  const t = useText();
  const language = useLanguage();
  return (
    <div>
      <Field label={t("settings.language")}>
        <select
          className={sizedInput("w-auto")}
          value={language}
          onChange={(event) => isLanguage(event.target.value) && chooseLanguage(event.target.value)}
        >
          {languages.map(({ code, name }) => (
            <option key={code} value={code}>
              {name}
            </option>
          ))}
        </select>
      </Field>
      <p className="mt-1 text-sm text-slate-500">{t("settings.languageHelp")}</p>
    </div>
  );
}

function TenantFacts({ tenant }: { tenant: Tenant }) {
  const t = useText();
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-1" data-testid="tenant-facts">
      <DetailRow label={t("settings.tenant")} value={tenant.name} />
      <DetailRow label={t("settings.currency")} value={tenant.currency} />
      <DetailRow label={t("settings.country")} value={tenant.country} />
      <DetailRow label={t("settings.accountingCurrency")} value={tenant.accountingCurrency} />
      <DetailRow label={t("settings.vat")} value={t(isVatRegistered(tenant) ? "settings.vatYes" : "settings.vatNo")} />
    </dl>
  );
}

function VatRegistration({ tenant }: { tenant: Tenant }) {
  const t = useText();
  const { busy, error, submit } = useSubmit();
  const change = (vatRegistered: boolean) =>
    void submit(
      () => saveTenantSettings({ vatRegistered }),
      () => undefined,
    );
  return (
    <div className="space-y-1">
      <label className="flex items-center gap-2">
        <input
          type="checkbox"
          checked={isVatRegistered(tenant)}
          disabled={busy}
          onChange={(event) => change(event.target.checked)}
        />
        {t("settings.vatRegistered")}
      </label>
      <p className="text-sm text-slate-500">{t("settings.vatHelp")}</p>
      <ErrorNotice error={error} />
    </div>
  );
}

function BexioImportLink() {
  const t = useText();
  return (
    <Section title={t("bexioImport.title")}>
      <p className="mb-3 text-sm text-slate-500">{t("bexioImport.teaser")}</p>
      <Link to={bexioImportPath()} className={secondaryButton}>
        {t("bexioImport.open")}
      </Link>
    </Section>
  );
}
