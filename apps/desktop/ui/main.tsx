// The page's entry: the first reads go out before the rest of the script is evaluated, which then
// happens while their answers are on their way; at the latest after a moment, so that a slow
// refresh of the session does not leave the window blank. (The build keeps the dynamic import
// inside the one script bundle, as a module evaluated when it is first imported.)
import { firstReadsSent } from "./firstRestore";

const DRAW_AT_LATEST_MS = 100;

const aMoment = new Promise((resolve) => setTimeout(resolve, DRAW_AT_LATEST_MS));
void Promise.race([firstReadsSent, aMoment])
  .then(() => import("./root"))
  .then(({ drawRoot }) => drawRoot());
