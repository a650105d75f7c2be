import { useState, type FormEvent } from "react";
import { enterSubmitsNothing } from "../core/focusNext";
import { useText } from "../i18n";
import { sizedInput, primaryButton, secondaryButton } from "../kit";
import type { User } from "../records/types";

export interface UserNames {
  givenName: string;
  familyName: string;
}

export interface UserNameFormProps {
  user: User;
  onSave: (names: UserNames) => void;
  onCancel: () => void;
  busy: boolean;
}

/** A user's first and last name, changed in place in the users list. */
export function UserNameForm({ user, onSave, onCancel, busy }: UserNameFormProps) {
  const t = useText();
  const [givenName, setGivenName] = useState(user.givenName ?? "");
  const [familyName, setFamilyName] = useState(user.familyName ?? "");
  const save = (event: FormEvent) => {
    event.preventDefault();
    onSave({ givenName, familyName });
  };
  return (
    <form className="flex flex-wrap items-center gap-2" onSubmit={save} onKeyDown={enterSubmitsNothing}>
      <input
        required
        autoFocus
        className={sizedInput("w-36")}
        aria-label={t("settings.users.givenName")}
        placeholder={t("settings.users.givenName")}
        value={givenName}
        onChange={(event) => setGivenName(event.target.value)}
      />
      <input
        className={sizedInput("w-36")}
        aria-label={t("settings.users.familyName")}
        placeholder={t("settings.users.familyName")}
        value={familyName}
        onChange={(event) => setFamilyName(event.target.value)}
      />
      <button type="submit" className={primaryButton} disabled={busy}>
        {t("common.save")}
      </button>
      <button type="button" className={secondaryButton} disabled={busy} onClick={onCancel}>
        {t("common.cancel")}
      </button>
    </form>
  );
}
