// Signing in and out as the frame sees it: the session store follows the service's answer to
// "who am I", and a sign-out forgets everything kept for the user.
import { ApiError, apiRequest, whenSessionGone } from "./core/api";
import { RESTORED_MARK } from "./core/marks";
import { invoke } from "./core/native";
import { sessionStore } from "./core/session";
import { forgetSignedIn, keptUntilSignOut, stopSignedInWork } from "./base/signOut";
import { applyTenantLanguage } from "./i18n";
import { mePath } from "./records/paths";
import type { Me } from "./records/types";
import { runCloseFlushes } from "./core/close";

// The address holds the last screen of the user who signs out: the next sign-in opens the home.
keptUntilSignOut({ forget: () => window.history.replaceState(null, "", "/") });

/** A missing or refused session is no error: the sign-in screen then shows nothing extra. */
function keptError(failure: unknown): string | undefined {
  return failure instanceof ApiError && failure.code !== "common.notLoggedIn" ? failure.code : undefined;
}

/**
 * Asks the service who is signed in; at start and after each successful sign-in. At start the
 * question may already be on its way, and what the first screen reads can go out with the answer,
 * before the frame is drawn (the store's change draws it at once).
 */
export async function restore(asked?: Promise<Me>, beforeShown?: (me: Me) => Promise<void>): Promise<void> {
  try {
    const me = await (asked ?? apiRequest<Me>("GET", mePath()));
    await beforeShown?.(me);
    applyTenantLanguage(me.tenant.defaultLanguage);
    sessionStore.setState({ status: "ready", me, error: undefined });
  } catch (failure) {
    sessionStore.setState({ status: "loggedOut", me: undefined, error: keptError(failure) });
  }
  // When the frame or the sign-in screen, with its reason, came: what an offline start costs.
  performance.mark(RESTORED_MARK);
}

/**
 * How long the sign-out waits for running work to stop after the item under way (a bexio import's
 * item that never answers must not keep the session open); the close flushes then have their own
 * 2 s, so that the sign-out ends within 10 s. Work that has not stopped by then is dropped when it
 * ends (the bexio import's late answer), and a lock release that did not finish is left to the
 * lock's expiry.
 */
export const STOP_WORK_LIMIT_MS = 6_000;

function withinLimit(work: Promise<void>, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, ms)));
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

/**
 * The side bar's "Log out". Running work ends and held edit locks are released first, while the
 * session still allows it; when the native side refuses to sign out, the user stays signed in
 * with everything kept. Otherwise all that was kept for the user goes, and the sign-in screen
 * shows `reason` (a session that ended by itself), if any.
 */
export async function logout(reason?: string): Promise<void> {
  if (sessionStore.getState().leaving) return;
  sessionStore.setState({ leaving: true });
  try {
    await withinLimit(stopSignedInWork(), STOP_WORK_LIMIT_MS);
    await runCloseFlushes();
    try {
      await invoke("logout");
    } catch {
      return;
    }
    forgetSignedIn();
    sessionStore.setState({ status: "loggedOut", me: undefined, error: reason });
  } finally {
    sessionStore.setState({ leaving: false });
  }
}

// A refresh refused while the window is open (the token revoked, the user disabled, its lifetime
// over): the native side has forgotten the session, so every screen would only say so. The page
// signs out as "Log out" does and shows why on the sign-in screen.
whenSessionGone(() => {
  if (sessionStore.getState().status === "ready") void logout("common.notLoggedIn");
});
