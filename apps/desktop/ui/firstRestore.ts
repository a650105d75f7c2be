// The page's first "who is signed in" starts before anything else of the script is set up: the
// native side refreshes the session and the service answers while the screens' code is still
// being evaluated and first drawn. Only the API client is imported here, so that this module,
// imported first, runs first.
import { apiRequest } from "./core/api";
import { mePath } from "./records/paths";
import type { Me } from "./records/types";

let first: Promise<Me> | undefined = apiRequest<Me>("GET", mePath());
// The restore at start reads its outcome; until then a failure is no unhandled rejection.
first.catch(() => undefined);

/** The first request's answer, to the first caller only. */
export function takeFirstMe(): Promise<Me> | undefined {
  const taken = first;
  first = undefined;
  return taken;
}
