// The administrators' list of the company's users. It asks the list itself and, after every
// change, also forces the shared users cache to reload, so user names elsewhere follow at once.
import { useState } from "react";
import { useSteadyColumns } from "../core/actedRows";
import { errorText } from "../core/errorText";
import { useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { loadUsers } from "../core/users";
import { useText } from "../i18n";
import { primaryButton, Section } from "../kit";
import { usersPaths } from "../records/paths";
import type { User } from "../records/types";
import { InviteForm } from "./InviteForm";
import { offeredGroups } from "./userRights";
import { UserRow } from "./UserRow";

export function UserSettings() {
  const t = useText();
  const me = useMe();
  const users = useApiGet<User[]>(usersPaths.list());
  const [inviting, setInviting] = useState(false);
  const [sentTo, setSentTo] = useState<string>();
  const [done, setDone] = useState<{ userId: string; text: string }>();
  const steadyColumns = useSteadyColumns();
  const assignable = offeredGroups(me?.tenant.modules ?? []);

  const changed = () => {
    users.reload();
    void loadUsers(true);
  };
  const invited = (email: string) => {
    setInviting(false);
    setSentTo(email);
    changed();
  };
  const openInvite = () => {
    setSentTo(undefined);
    setInviting(true);
  };

  const invite = inviting ? undefined : (
    <button type="button" className={primaryButton} onClick={openInvite}>
      {t("settings.users.invite")}
    </button>
  );
  return (
    <Section title={t("settings.users.title")} actions={invite}>
      <div className="flex flex-col gap-3" data-testid="user-settings">
        {sentTo !== undefined && (
          <p className="text-sm text-green-700">{t("settings.users.sent", { email: sentTo })}</p>
        )}
        {inviting && <InviteForm assignable={assignable} onDone={invited} onCancel={() => setInviting(false)} />}
        {users.error !== undefined && <p className="text-sm text-red-700">{errorText(users.error, t)}</p>}
        {users.loading && <p>{t("common.loading")}</p>}
        {users.data && (
          <table ref={steadyColumns} className="w-full text-left text-sm">
            <thead className="text-slate-500">
              <tr>
                <th className="py-1">{t("settings.users.name")}</th>
                <th>{t("settings.users.groups")}</th>
                <th>{t("settings.users.status")}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {users.data.map((user) => (
                <UserRow
                  key={user.userId}
                  user={user}
                  self={user.userId === me?.userId}
                  assignable={assignable}
                  onChange={changed}
                  done={done?.userId === user.userId ? done.text : undefined}
                  onAction={(text) => setDone(text === undefined ? undefined : { userId: user.userId, text })}
                />
              ))}
            </tbody>
          </table>
        )}
      </div>
    </Section>
  );
}
