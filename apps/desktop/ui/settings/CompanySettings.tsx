// The company details printed on invoices: address, VAT number, the IBAN that decides the QR-bill's
// reference, and the contact data.
import { useState, type FormEvent } from "react";
import { ApiError } from "../core/api";
import { unknownCountry } from "../core/countries";
import { CountrySelect } from "../core/CountrySelect";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton, Section } from "../kit";
import type { Tenant } from "../records/types";
import {
  companyBody,
  companyFormChanged,
  formAfterSave,
  ibanKind,
  tenantCompanyForm,
  type CompanyForm,
} from "./companyForm";
import { saveTenantSettings } from "../core/tenantSettings";

export function CompanySettings() {
  const tenant = useMe()?.tenant;
  if (!tenant) return null;
  return <CompanyDetailsForm tenant={tenant} />;
}

function CompanyDetailsForm({ tenant }: { tenant: Tenant }) {
  const t = useText();
  const [form, setForm] = useState(() => tenantCompanyForm(tenant));
  const [saved, setSaved] = useState(false);
  const { busy: saving, error, submit } = useSubmit();
  const changed = companyFormChanged(form, tenant);
  const kind = ibanKind(form.iban);

  const edit = (changes: Partial<CompanyForm>) => {
    setForm((current) => ({ ...current, ...changes }));
    setSaved(false);
  };
  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!changed || saving) return;
    const sent = form;
    const request = async () => {
      // As a contact's: the invoices print the company's country and the QR-bill needs its code.
      const country = unknownCountry(sent.country);
      if (country !== undefined) throw new ApiError(400, "crm.countryInvalid", { country });
      const saved = tenantCompanyForm(await saveTenantSettings(companyBody(sent)));
      setForm((current) => formAfterSave(current, sent, saved));
    };
    void submit(request, () => setSaved(true));
  };

  const text = (field: keyof CompanyForm) => (
    <Field label={t(`settings.company.${field}`)}>
      <input className={inputClass} value={form[field]} onChange={(event) => edit({ [field]: event.target.value })} />
    </Field>
  );

  return (
    <Section title={t("settings.company.title")}>
      <form
        onSubmit={save}
        onKeyDown={enterSubmitsNothing}
        className="flex flex-col gap-3"
        data-testid="company-settings"
      >
        <p className="text-sm text-slate-500">{t("settings.company.help")}</p>
        <div className="grid grid-cols-[1fr_6rem] gap-3">
          {text("street")}
          {text("houseNumber")}
        </div>
        <div className="grid grid-cols-[6rem_1fr_14rem] gap-3">
          {text("postalCode")}
          {text("city")}
          <Field label={t("settings.company.country")}>
            <CountrySelect
              label={t("settings.company.country")}
              value={form.country}
              onChange={(country) => edit({ country })}
            />
          </Field>
        </div>
        {text("vatNumber")}
        <div>
          {text("iban")}
          {kind && (
            <p className="mt-1 text-sm text-slate-500" data-testid="iban-kind">
              {t(`settings.company.iban_${kind}`)}
            </p>
          )}
        </div>
        {/* An address is one word that never breaks: it has the whole row. */}
        {text("email")}
        <div className="grid grid-cols-2 gap-3">
          {text("phone")}
          {text("website")}
        </div>
        <ErrorNotice error={error} />
        <div className="flex items-center gap-3">
          <button type="submit" className={primaryButton} disabled={!changed || saving}>
            {t("common.save")}
          </button>
          {changed && (
            <button type="button" className={secondaryButton} onClick={() => setForm(tenantCompanyForm(tenant))}>
              {t("common.cancel")}
            </button>
          )}
          {saved && (
            <span className="text-sm text-green-700" role="status">
              {t("common.saved")}
            </span>
          )}
        </div>
      </form>
    </Section>
  );
}
