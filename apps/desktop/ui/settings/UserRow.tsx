// One user of the company in the administrators' list: names, rights, state and the actions on
// the account. The signed-in administrator can't take away their own administrator right nor
// disable themselves.
import { useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { userName } from "../core/users";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { dangerButton, secondaryButton } from "../kit";
import { usersPaths } from "../records/paths";
import type { User } from "../records/types";
import { GroupName } from "./GroupName";
import { ADMIN_GROUP, userState, withGroup } from "./userRights";
import { UserNameForm, type UserNames } from "./UserNameForm";

export interface UserRowProps {
  user: User;
  /** The signed-in user's own row. */
  self: boolean;
  assignable: readonly string[];
  onChange: () => void;
  /** What the last action on the list did to this user, shown in place of the button it pressed. */
  done?: string;
  /** Tells the list that an action starts (clearing the last one's line), or ended with this line. */
  onAction: (done?: string) => void;
}

const smallButton = "px-2 py-1 text-sm";

export function UserRow({ user, self, assignable, onChange, done, onAction }: UserRowProps) {
  const t = useText();
  const { busy, error, submit } = useSubmit();
  const [editing, setEditing] = useState(false);
  const [resent, setResent] = useState(false);
  const state = userState(user);
  const enabled = state !== "disabled";

  const send = (request: () => Promise<unknown>, followUp: () => void = () => undefined, line?: string) => {
    onAction();
    void submit(request, () => {
      followUp();
      if (line) onAction(line);
      onChange();
    });
  };
  const setGroup = (group: string, granted: boolean) =>
    send(() => apiRequest("PUT", usersPaths.one(user.userId), { groups: withGroup(user.groups, group, granted) }));
  const saveNames = (names: UserNames) =>
    send(
      () => apiRequest("PUT", usersPaths.one(user.userId), names),
      () => setEditing(false),
    );

  return (
    // Once the pointer has left the row, the opposite button can come back without surprise.
    <tr
      className={`border-t border-slate-100 align-top ${enabled ? "" : "text-slate-400"}`}
      data-testid="user-row"
      onMouseLeave={() => done !== undefined && onAction()}
    >
      <td className="py-2">
        {editing ? (
          <UserNameForm user={user} busy={busy} onSave={saveNames} onCancel={() => setEditing(false)} />
        ) : (
          <>
            <strong>{userName(user)}</strong>
            {self && ` (${t("settings.users.you")})`}
            <div className="text-xs text-slate-500">{user.email}</div>
          </>
        )}
        <ErrorNotice error={error} />
      </td>
      <td className="py-2">
        <div className="flex flex-wrap gap-x-3 gap-y-1">
          {assignable.map((group) => (
            <label key={group} className="flex items-center gap-1 text-sm">
              <input
                type="checkbox"
                checked={user.groups.includes(group)}
                disabled={busy || !enabled || (self && group === ADMIN_GROUP)}
                onChange={(event) => setGroup(group, event.target.checked)}
              />
              <GroupName group={group} />
            </label>
          ))}
        </div>
      </td>
      <td className="py-2 text-sm">
        {t(`settings.users.${state}`)}
        {resent && <div className="text-green-700">{t("settings.users.resent")}</div>}
      </td>
      <td className="py-2">
        <div className="flex flex-wrap justify-end gap-2">
          {!editing && (
            <button
              type="button"
              className={`${secondaryButton} ${smallButton}`}
              disabled={busy}
              onClick={() => {
                onAction();
                setEditing(true);
              }}
            >
              {t("common.edit")}
            </button>
          )}
          {state === "invited" && (
            <button
              type="button"
              className={`${secondaryButton} ${smallButton}`}
              disabled={busy}
              onClick={() =>
                send(
                  () => apiRequest("POST", usersPaths.invite(user.userId)),
                  () => setResent(true),
                )
              }
            >
              {t("settings.users.resend")}
            </button>
          )}
          {/* The button that was pressed gives way to what it did: the opposite button would
              otherwise come under the pointer. */}
          {done !== undefined ? (
            <span role="status" className={`${smallButton} text-slate-600`}>
              {done}
            </span>
          ) : (
            !self &&
            (enabled ? (
              <button
                type="button"
                className={`${dangerButton} ${smallButton}`}
                disabled={busy}
                onClick={() =>
                  send(
                    () => apiRequest("POST", usersPaths.disable(user.userId)),
                    undefined,
                    t("settings.users.doneDisabled"),
                  )
                }
              >
                {t("settings.users.disable")}
              </button>
            ) : (
              <button
                type="button"
                className={`${secondaryButton} ${smallButton}`}
                disabled={busy}
                onClick={() =>
                  send(
                    () => apiRequest("POST", usersPaths.enable(user.userId)),
                    undefined,
                    t("settings.users.doneEnabled"),
                  )
                }
              >
                {t("settings.users.enable")}
              </button>
            ))
          )}
        </div>
      </td>
    </tr>
  );
}
