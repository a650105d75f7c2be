// The bottom sheet that creates or edits an account or a group of the chart. A new account's typing
// is kept as a draft (Escape closes the sheet as leaving the screen does; Cancel forgets it).
import { useState, type FormEvent } from "react";
import { apiRequest } from "../core/api";
import { useDraft } from "../core/drafts";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { KeptNotice } from "../core/KeptNotice";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { accountsPaths } from "../records/paths";
import type { Account } from "../records/types";
import { accountBody, type AccountFormData } from "./accountForm";
import type { AccountTreeRow } from "../records/accounts";
import { accountRoles, accountTypes, allVatCodes, vatRoles } from "../records/vocabulary";

export interface AccountFormProps {
  initial: AccountFormData;
  /** The account being edited, for the heading. */
  account?: Account;
  /** The live chart in tree order, for the groups it may sit in. */
  tree: readonly AccountTreeRow[];
  vatRegistered: boolean;
  /** A failed archive or restore of the page while the form is open. */
  pageError?: unknown;
  onSaved: () => void;
  onClose: () => void;
  onStale: () => void;
}

export function AccountForm({
  initial,
  account,
  tree,
  vatRegistered,
  pageError,
  onSaved,
  onClose,
  onStale,
}: AccountFormProps) {
  const t = useText();
  const { form, restored, set, discard, forget } = useAccountFormState(initial);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();
  const complete = form.number.trim() !== "" && form.name.trim() !== "";
  const groups = tree.filter((row) => row.account.group === true && row.account.id !== form.id);
  const roles = accountRoles.filter((role) => vatRegistered || !vatRoles.includes(role) || role === initial.role);

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!complete || busy) return;
    setBusy(true);
    setError(undefined);
    try {
      if (form.id === undefined) await apiRequest("POST", accountsPaths.list(), accountBody(form));
      else await apiRequest("PUT", accountsPaths.one(form.id), accountBody(form));
      forget();
      onSaved();
    } catch (failure) {
      setError(failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div
      role="dialog"
      aria-label={t(account ? "accounting.chart.edit" : "accounting.chart.newAccount")}
      className="fixed inset-x-0 bottom-0 z-30 max-h-[60vh] overflow-y-auto border-t border-slate-300 bg-white p-4 shadow-lg"
    >
      <form onKeyDown={enterSubmitsNothing} onSubmit={(event) => void save(event)} className="flex flex-col gap-3">
        <h2 className="font-semibold">
          {account
            ? `${t("accounting.chart.edit")} ${account.number} ${account.name}`
            : t("accounting.chart.newAccount")}
        </h2>
        <KeptNotice restored={restored} onDiscard={discard} />
        {pageError !== undefined && <ErrorNotice error={pageError} onReload={onStale} />}
        {error !== undefined && <ErrorNotice error={error} onReload={onStale} />}
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          <Field label={t("accounting.chart.number")}>
            <input
              className={inputClass}
              placeholder="1020"
              value={form.number}
              disabled={form.id !== undefined}
              onChange={(e) => set({ number: e.target.value })}
            />
          </Field>
          <Field label={t("accounting.chart.name")}>
            <input className={inputClass} value={form.name} onChange={(e) => set({ name: e.target.value })} />
          </Field>
          <label className="col-span-2 flex items-center gap-2 self-end pb-2 text-sm">
            <input type="checkbox" checked={form.group} onChange={(e) => set({ group: e.target.checked })} />
            {t("accounting.chart.group")}
          </label>
          <Field label={t("accounting.chart.parent")}>
            <select className={inputClass} value={form.parentId} onChange={(e) => set({ parentId: e.target.value })}>
              <option value="">{t("accounting.chart.top")}</option>
              {groups.map(({ account: group }) => (
                <option key={group.id} value={group.id}>{`${group.number} ${group.name}`}</option>
              ))}
            </select>
          </Field>
          <Field label={t("accounting.chart.type")}>
            <select
              className={inputClass}
              value={form.type}
              onChange={(e) => set({ type: e.target.value as AccountFormData["type"] })}
            >
              <option value="">{t("accounting.chart.typeFromGroup")}</option>
              {accountTypes.map((type) => (
                <option key={type} value={type}>
                  {t(`accounting.types.${type}`)}
                </option>
              ))}
            </select>
          </Field>
        </div>
        {!form.group && (
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <Field label={t("accounting.chart.role")}>
              <select className={inputClass} value={form.role} onChange={(e) => set({ role: e.target.value })}>
                <option value="">—</option>
                {roles.map((role) => (
                  <option key={role} value={role}>
                    {t(`accounting.roles.${role}`)}
                  </option>
                ))}
              </select>
            </Field>
            <Field label={t("accounting.chart.units")}>
              <input
                className={`${inputClass} font-mono`}
                placeholder="EUR"
                value={form.units}
                onChange={(e) => set({ units: e.target.value })}
              />
            </Field>
            {(vatRegistered || initial.vatCode !== "") && (
              <Field label={t("accounting.chart.vatCode")}>
                <select className={inputClass} value={form.vatCode} onChange={(e) => set({ vatCode: e.target.value })}>
                  <option value="">—</option>
                  {allVatCodes.map((code) => (
                    <option key={code} value={code}>
                      {t(`accounting.vatCodes.${code}`)}
                    </option>
                  ))}
                </select>
              </Field>
            )}
          </div>
        )}
        {!form.group && <p className="text-xs text-slate-500">{t("accounting.chart.unitsHelp")}</p>}
        <div className="flex gap-2">
          <button type="submit" className={primaryButton} disabled={!complete || busy}>
            {t("common.save")}
          </button>
          <button
            type="button"
            className={secondaryButton}
            onClick={() => {
              forget();
              onClose();
            }}
          >
            {t("common.cancel")}
          </button>
        </div>
      </form>
    </div>
  );
}

export const NEW_ACCOUNT_KEY = "account:new";

/** A new account's form state is kept under its draft key; an existing account's lives with the sheet. */
function useAccountFormState(initial: AccountFormData) {
  const kept = useDraft<AccountFormData>(NEW_ACCOUNT_KEY);
  const [own, setOwn] = useState(initial);
  const keeps = initial.id === undefined;
  const form = keeps ? (kept.draft ?? initial) : own;
  const set = (changes: Partial<AccountFormData>) =>
    keeps
      ? kept.edit((current) => ({ ...(current ?? initial), ...changes }))
      : setOwn((current) => ({ ...current, ...changes }));
  return {
    form,
    restored: keeps && kept.restored,
    set,
    discard: () => kept.start(undefined),
    forget: () => keeps && kept.forget(),
  };
}
