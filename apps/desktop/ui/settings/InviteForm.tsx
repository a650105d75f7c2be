// Inviting a user: the service makes the account and e-mails a temporary password in the chosen
// language.
import { useState, type FormEvent } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { isLanguage, languages, useText, type Language } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { usersPaths } from "../records/paths";
import type { User } from "../records/types";
import { GroupName } from "./GroupName";
import { withGroup } from "./userRights";

export interface InviteFormProps {
  assignable: readonly string[];
  /** Called with the e-mail the service answered for the invited user. */
  onDone: (email: string) => void;
  onCancel: () => void;
}

export function InviteForm({ assignable, onDone, onCancel }: InviteFormProps) {
  const t = useText();
  const defaultLanguage = useMe()?.tenant.defaultLanguage;
  const [email, setEmail] = useState("");
  const [givenName, setGivenName] = useState("");
  const [familyName, setFamilyName] = useState("");
  const [language, setLanguage] = useState<Language>(isLanguage(defaultLanguage) ? defaultLanguage : "en");
  const [groups, setGroups] = useState<string[]>([]);
  const { busy, error, submit } = useSubmit();

  const send = (event: FormEvent) => {
    event.preventDefault();
    void submit(
      async () => {
        const invited = await apiRequest<User>("POST", usersPaths.list(), {
          email,
          givenName,
          familyName,
          groups,
          language,
        });
        onDone(invited.email);
      },
      () => undefined,
    );
  };

  return (
    <form
      className="grid grid-cols-2 gap-3 rounded border border-slate-200 p-4"
      onSubmit={send}
      onKeyDown={enterSubmitsNothing}
      data-testid="invite-form"
    >
      <Field label={t("settings.users.email")} wide>
        <input
          type="email"
          required
          className={inputClass}
          value={email}
          onChange={(event) => setEmail(event.target.value)}
        />
      </Field>
      <Field label={t("settings.users.givenName")}>
        <input
          required
          className={inputClass}
          value={givenName}
          onChange={(event) => setGivenName(event.target.value)}
        />
      </Field>
      <Field label={t("settings.users.familyName")}>
        <input className={inputClass} value={familyName} onChange={(event) => setFamilyName(event.target.value)} />
      </Field>
      <Field label={t("settings.users.language")}>
        <select
          className={inputClass}
          value={language}
          onChange={(event) => isLanguage(event.target.value) && setLanguage(event.target.value)}
        >
          {languages.map(({ code, name }) => (
            <option key={code} value={code}>
              {name}
            </option>
          ))}
        </select>
      </Field>
      <fieldset>
        <legend className="mb-1 text-xs text-slate-500">{t("settings.users.groups")}</legend>
        <div className="flex flex-wrap gap-x-3 gap-y-1">
          {assignable.map((group) => (
            <label key={group} className="flex items-center gap-1 text-sm">
              <input
                type="checkbox"
                checked={groups.includes(group)}
                onChange={(event) => setGroups(withGroup(groups, group, event.target.checked))}
              />
              <GroupName group={group} />
            </label>
          ))}
        </div>
      </fieldset>
      <p className="col-span-2 text-sm text-slate-500">{t("settings.users.inviteHelp")}</p>
      <div className="col-span-2">
        <ErrorNotice error={error} />
      </div>
      <div className="col-span-2 flex gap-2">
        <button type="submit" className={primaryButton} disabled={busy}>
          {t("settings.users.send")}
        </button>
        <button type="button" className={secondaryButton} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
    </form>
  );
}
