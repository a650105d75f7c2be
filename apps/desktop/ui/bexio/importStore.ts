// The wizard's state while the user stays signed in, so that leaving the screen keeps what was
// read and a running import goes on; and the runner of a step's import with its tally, progress
// and stop.
import { create } from "zustand";
import { addCloseQuestion } from "../core/close";
import { ApiError } from "../core/api";
import { keptUntilSignOut } from "../base/signOut";
import type { BexioData, BexioRecord } from "./bexioRead";

export type StepId = "connect" | "chart" | "contacts" | "journal" | "files" | "done";

export interface ImportProgress {
  done: number;
  of: number;
}

export type TallyKind = "done" | "already" | "skipped" | "failed";

export type ImportTally = Record<TallyKind, number> & {
  /** The failure of the last item counted with one. */
  error?: unknown;
};

/** A supporting file that the files step found no entry for. */
export interface UnplacedFile {
  file: BexioRecord;
  /** The document numbers of its usages, in bexio's order. */
  documents: string[];
  attached?: boolean;
  /** The failure of the last attempt to attach it by hand. */
  error?: unknown;
}

export interface BexioImportState {
  step: StepId;
  read?: BexioData;
  reading?: ImportProgress;
  error?: unknown;
  running?: StepId;
  progress?: ImportProgress;
  tallies: Partial<Record<StepId, ImportTally>>;
  /** The rows of the journal export workbook the user chose. */
  sheet?: string[][];
  /** Account numbers ticked as exchange-difference accounts; absent until the user ticks one. */
  exchangeAccounts?: string[];
  unplaced: UnplacedFile[];
}

const startState = (): BexioImportState => ({ step: "connect", tallies: {}, unplaced: [] });

export const bexioImportStore = create<BexioImportState>(startState);

/** bexio file id → the usages bexio gave for it: asked once while the user stays signed in. */
export const fileUsageCache = new Map<string, unknown[]>();

/** Back to the start: nothing read, no tallies, no chosen workbook, no unplaced files. */
export function resetBexioImport(): void {
  fileUsageCache.clear();
  bexioImportStore.setState(startState(), true);
}

// Raised at sign-out: a connect still reading then belongs to the previous user and keeps nothing.
let signOuts = 0;

/** Tells, for a connect started now, whether the user who started it is still the one signed in. */
export function sameSignIn(): () => boolean {
  const started = signOuts;
  return () => started === signOuts;
}

/** Failures after which further items would fail alike: they end a run instead of counting. */
export const abortingImportErrors: readonly string[] = [
  "bexio.rateLimited",
  "bexio.unauthorized",
  "bexio.notConnected",
  "common.notLoggedIn",
];

export function isAbortingImportError(failure: unknown): boolean {
  const code = failure instanceof ApiError ? failure.code : typeof failure === "string" ? failure : undefined;
  return code !== undefined && abortingImportErrors.includes(code);
}

const emptyTally = (): ImportTally => ({ done: 0, already: 0, skipped: 0, failed: 0 });

let stopRequested = false;
let closeQuestionAdded = false;
let currentRun: Promise<void> | undefined;

// Registered once and kept: it only speaks while a step runs.
function addImportCloseQuestion(): void {
  if (closeQuestionAdded) return;
  closeQuestionAdded = true;
  addCloseQuestion(() => (bexioImportStore.getState().running ? "bexioImport.closeQuestion" : undefined));
}

/**
 * A run's own hold on the wizard. A sign-out does not wait for an item whose answer never comes:
 * when it comes late, the run is no longer the current one, and what it counts, shows or keeps
 * is dropped, so that nothing of it lands in the next user's wizard or run.
 */
export interface RunControl {
  count: typeof count;
  setProgress: typeof setProgress;
  /** True once the user asked to stop or the run is no longer the current one. */
  stopped: () => boolean;
  /** False once a sign-out or a later run took its place. */
  current: () => boolean;
}

// Raised by each run and each sign-out: the run whose number is the latest is the current one.
let runs = 0;

function controlOf(own: number): RunControl {
  const current = () => own === runs;
  return {
    count: (kind, error) => void (current() && count(kind, error)),
    setProgress: (done, of) => void (current() && setProgress(done, of)),
    stopped: () => !current() || stopRequested,
    current,
  };
}

async function runJob(job: (run: RunControl) => Promise<void>, run: RunControl): Promise<void> {
  try {
    await job(run);
  } catch (failure) {
    if (run.current()) bexioImportStore.setState({ error: failure });
  } finally {
    if (run.current()) bexioImportStore.setState({ running: undefined, progress: undefined });
  }
}

/** Runs a step's import with a fresh tally; a failure that escapes the job is shown above the step. */
export function runImportStep(step: StepId, job: (run: RunControl) => Promise<void>): Promise<void> {
  addImportCloseQuestion();
  stopRequested = false;
  runs += 1;
  bexioImportStore.setState((state) => ({
    error: undefined,
    running: step,
    progress: undefined,
    tallies: { ...state.tallies, [step]: emptyTally() },
  }));
  currentRun = runJob(job, controlOf(runs));
  return currentRun;
}

export const setProgress = (done: number, of: number) => bexioImportStore.setState({ progress: { done, of } });

/** Counts one item of the running step; an item's failure is kept to show with the tally. */
export function count(kind: TallyKind, error?: unknown): void {
  bexioImportStore.setState((state) => {
    const step = state.running;
    if (!step) return {};
    const tally = state.tallies[step] ?? emptyTally();
    const next: ImportTally = { ...tally, [kind]: tally[kind] + 1, ...(error !== undefined ? { error } : {}) };
    return { tallies: { ...state.tallies, [step]: next } };
  });
}

export const stop = () => void (stopRequested = true);
export const stopped = () => stopRequested;

/** A step still running stops after the item under way, before the session it imports with goes. */
async function stopRunningImport(): Promise<void> {
  if (bexioImportStore.getState().running === undefined) return;
  stop();
  await currentRun;
}

keptUntilSignOut({
  stop: stopRunningImport,
  forget: () => {
    signOuts += 1;
    runs += 1;
    resetBexioImport();
  },
});

// A run counts every item and moves its progress with each: only what shows a tally or the
// progress follows them, so that an item draws those lines and not the whole step again.
export interface ImportRunner {
  running: boolean;
  run: typeof runImportStep;
  setProgress: typeof setProgress;
  count: typeof count;
  stop: typeof stop;
  stopped: typeof stopped;
}

export function useImportRunner(): ImportRunner {
  const running = bexioImportStore((state) => state.running !== undefined);
  return { running, run: runImportStep, setProgress, count, stop, stopped };
}

export const useTally = (step: StepId) => bexioImportStore((state) => state.tallies[step]);

export const useProgress = () => bexioImportStore((state) => state.progress);

/** Whether a step's run left items out (skipped, failed or stopped by an error). */
export function leftItemsOut(tally: ImportTally | undefined): boolean {
  return tally !== undefined && (tally.skipped > 0 || tally.failed > 0 || tally.error !== undefined);
}
