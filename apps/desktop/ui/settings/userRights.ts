// The rights an administrator hands out and a user's state, as the users list shows them.
import type { ModuleId, User } from "../records/types";

export const ADMIN_GROUP = "admin";

/** The administrator right, then the company's modules in the company's order. */
export function offeredGroups(modules: readonly ModuleId[]): string[] {
  return [ADMIN_GROUP, ...modules];
}

/** The groups with the group added at the end, or without it. */
export function withGroup(groups: readonly string[], group: string, granted: boolean): string[] {
  const others = groups.filter((held) => held !== group);
  return granted ? [...others, group] : others;
}

export type UserState = "disabled" | "invited" | "active";

export function userState(user: Pick<User, "enabled" | "status">): UserState {
  if (user.enabled === false) return "disabled";
  return user.status === "invited" ? "invited" : "active";
}
