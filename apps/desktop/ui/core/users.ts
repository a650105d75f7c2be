// The company's users, asked once and shared by every screen that names users.
import { useCallback, useLayoutEffect, useState } from "react";
import { usersPaths } from "../records/paths";
import type { User } from "../records/types";
import { apiRequest } from "./api";
import { keptUntilSignOut } from "../base/signOut";

type Listener = (users: User[]) => void;

let remembered: Promise<User[]> | undefined;
// Raised at sign-out: an answer asked before it belongs to the previous session and is dropped.
let generation = 0;
const listeners = new Set<Listener>();

/** The users list; all callers share one request, `force` asks anew. A failure gives an empty list. */
export function loadUsers(force = false): Promise<User[]> {
  if (!force && remembered) return remembered;
  const asked = generation;
  const request: Promise<User[]> = apiRequest<User[]>("GET", usersPaths.list()).then(
    (users) => {
      if (asked !== generation) return [];
      for (const listener of listeners) listener(users);
      return users;
    },
    () => {
      if (remembered === request) remembered = undefined; // the next use asks again
      return [];
    },
  );
  remembered = request;
  return request;
}

/** Forgets the list at sign-out, including any answer still on its way. */
export function forgetUsers(): void {
  generation += 1;
  remembered = undefined;
}

keptUntilSignOut({ forget: forgetUsers });

/** The given and family name joined by a blank, else the e-mail. */
export function userName(user: Pick<User, "givenName" | "familyName" | "email">): string {
  const name = [user.givenName, user.familyName].filter((part) => part && part.trim() !== "").join(" ");
  return name || user.email;
}

export interface UsersView {
  users: User[] | undefined;
  /** The user's name, or undefined for an absent id or a user not in the list. */
  nameOf: (userId: string | null | undefined) => string | undefined;
}

/** The users list for a screen; it follows every later (forced) reload while mounted. */
export function useUsers(): UsersView {
  const [users, setUsers] = useState<User[]>();
  // Asked before the browser paints, with the screen's other reads, rather than after the first
  // frame of a large form.
  useLayoutEffect(() => {
    let mounted = true;
    const listener: Listener = (list) => {
      if (mounted) setUsers(list);
    };
    listeners.add(listener);
    void loadUsers().then(listener);
    return () => {
      mounted = false;
      listeners.delete(listener);
    };
  }, []);
  const nameOf = useCallback(
    (userId: string | null | undefined) => {
      const user = userId ? users?.find((candidate) => candidate.userId === userId) : undefined;
      return user ? userName(user) : undefined;
    },
    [users],
  );
  return { users, nameOf };
}
