// The window manager's close request (WM_DELETE_WINDOW), sent to the application's top-level
// window over the X connection of the suite's display, as a click on the close button does.
import { requestWindowClose, shownWindows } from "./xDisplay";

/** Asks the top-level window of the process `pid` to close. */
export async function requestClose(pid: number): Promise<void> {
  const [window] = await shownWindows(pid);
  if (window === undefined) throw new Error(`no top-level window of process ${pid}`);
  await requestWindowClose(window);
}
