// The page's first "who is signed in" starts before anything else of the script is set up: the
// native side refreshes the session and the service answers while the screens' code is still
// being evaluated and first drawn. The company's logo goes out with it: the frame shows it, it
// needs no answer of the first question, and it takes a slot that the first question leaves free,
// not one of the home's reads that follow that answer. Only the API client and the logo cache are
// imported here, so that this module, imported first, runs first.
import { apiRequest, readAhead } from "./core/api";
import { loadLogo } from "./core/logo";
import { mePath, tenantLogoPath } from "./records/paths";
import type { Me } from "./records/types";

/** Settles once both are on their way (or refused before anything was sent, signed out). */
export const firstReadsSent = readAhead([mePath(), tenantLogoPath()]);

let first: Promise<Me> | undefined = apiRequest<Me>("GET", mePath());
// The restore at start reads its outcome; until then a failure is no unhandled rejection.
first.catch(() => undefined);
// Signed out, it is refused before anything is sent, and the frame asks again after the sign-in.
void loadLogo();

/** The first request's answer, to the first caller only. */
export function takeFirstMe(): Promise<Me> | undefined {
  const taken = first;
  first = undefined;
  return taken;
}
