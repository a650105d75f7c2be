// Who is signed in. The sign-in flow fills the store; core reads the user and the company's
// country from it for names, the formatting locale and the changed-meanwhile notice.
import { create } from "zustand";
import { useLanguage } from "../i18n";
import type { Me } from "../records/types";
import { localeOf } from "./format";

export type SessionStatus = "loading" | "ready" | "loggedOut";

export interface SessionState {
  status: SessionStatus;
  /** Present only while "ready". */
  me?: Me;
  /** An error code for the sign-in screen when the last restore failed for another reason. */
  error?: string;
  /** True from the click on "Log out" (or the session's end) until the sign-out has ended. */
  leaving?: boolean;
}

export const sessionStore = create<SessionState>(() => ({ status: "loading" }));

export function useMe(): Me | undefined {
  return sessionStore((state) => state.me);
}

/** The formatting locale of the UI language and the signed-in company's country. */
export function useFormatLocale(): string {
  const language = useLanguage();
  const country = sessionStore((state) => state.me?.tenant.country);
  return localeOf(language, country);
}
