// The data export under way belongs to the signed-in session, not to the panel that started it:
// the panel shows it wherever it was started and offers no second one until it ends. The sign-out
// and the window's close stop it between two requests or writes, while the session still holds,
// so that errors.txt says what is missing and nothing is read with the next user's token.
import { create } from "zustand";
import { addCloseFlush } from "../core/close";
import { invoke, type BegunExport } from "../core/native";
import { keptUntilSignOut } from "../base/signOut";
import type { Me } from "../records/types";
import { exportContextOf } from "./exportContext";
import { exportFolderName } from "./exportNames";
import { runExport, type ExportProgress, type ExportResult } from "./runExport";

export interface FinishedExport extends ExportResult, BegunExport {}

export interface ExportView {
  running: boolean;
  step?: ExportProgress;
  result?: FinishedExport;
  error?: unknown;
}

const idle: ExportView = { running: false, step: undefined, result: undefined, error: undefined };

export const exportStore = create<ExportView>(() => idle);

/** Today's day in UTC, as the folder name and the README carry it. */
const utcDay = () => new Date().toISOString().slice(0, 10);

let underWay: { stop: AbortController; ended: Promise<void> } | undefined;
let choosingFolder = false;
// A sign-out while the folder dialog is open: the folder chosen then is not exported into.
let signOuts = 0;

/**
 * The export of the session that `signOutsAtStart` names. The sign-out does not wait for a read or
 * a write that never answers: a run that ends after it shows nothing to the next user and holds
 * back none of their exports (the native side refuses what it still writes).
 */
async function run(
  me: Me,
  readme: string,
  begun: BegunExport,
  stop: AbortController,
  signOutsAtStart: number,
): Promise<void> {
  const ours = () => signOuts === signOutsAtStart;
  const show = (view: Partial<ExportView>) => void (ours() && exportStore.setState(view));
  const removeFlush = addCloseFlush(stopExport);
  show({ ...idle, running: true });
  try {
    const result = await runExport(
      exportContextOf(me, readme, { run: begun.run, signal: stop.signal }, (step) => show({ step })),
    );
    show({ result: { ...result, ...begun } });
  } catch (failure) {
    show({ error: failure });
  } finally {
    removeFlush();
    if (ours()) underWay = undefined;
    show({ running: false, step: undefined });
  }
}

/**
 * The panel's "Export…": the folder dialog, then the whole export into the new folder. Does nothing
 * while an export is under way or its folder is being chosen.
 */
export async function startExport(me: Me, readmeOf: (company: string, date: string) => string): Promise<void> {
  if (underWay || choosingFolder) return;
  exportStore.setState({ result: undefined, error: undefined });
  const date = utcDay();
  const company = me.tenant.name;
  const signOutsBefore = signOuts;
  let begun: BegunExport | null;
  choosingFolder = true;
  try {
    begun = await invoke("export_begin", { name: exportFolderName(company, date) });
  } catch (failure) {
    exportStore.setState({ error: failure });
    return;
  } finally {
    choosingFolder = false;
  }
  if (begun === null || signOuts !== signOutsBefore) return;
  const stop = new AbortController();
  const ended = run(me, readmeOf(company, date), begun, stop, signOutsBefore);
  underWay = { stop, ended };
  await ended;
}

/** Stops the export under way before its next request or write; settles once it has ended. */
export async function stopExport(): Promise<void> {
  if (!underWay) return;
  underWay.stop.abort();
  await underWay.ended;
}

/** Shows the finished export's folder in the file manager. */
export function revealExport(result: FinishedExport): Promise<void> {
  return invoke("export_reveal", { run: result.run }).then(
    () => undefined,
    (failure: unknown) => exportStore.setState({ error: failure }),
  );
}

keptUntilSignOut({
  stop: stopExport,
  forget: () => {
    signOuts += 1;
    underWay = undefined;
    exportStore.setState(idle);
  },
});
