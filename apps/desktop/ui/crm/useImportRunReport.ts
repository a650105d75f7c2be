// A running import's outcomes and progress, reported to the screen in batches.
import { useEffect, useMemo, useRef } from "react";
import type { ImportProgress } from "./importRun";
import type { ImportOutcome } from "./importScreen";

export interface RunReport {
  outcome: (line: number, outcome: ImportOutcome) => void;
  progress: (progress: ImportProgress) => void;
  /** Lays what is pending into the screen's state now, as a run ends. */
  flush: () => void;
}

/** How often a running import's outcomes and progress reach the screen. */
const REPORT_EVERY_MS = 1000;

/**
 * A run's outcomes and progress, laid into the screen's state once a second: the service takes
 * contacts faster than a screen is drawn, and in the window every drawing also holds up the
 * requests sent while it is made, so that five drawings a second cost a quarter of the pace.
 */
export function useImportRunReport(
  setOutcomes: (update: (previous: Record<number, ImportOutcome>) => Record<number, ImportOutcome>) => void,
  setProgress: (progress: ImportProgress) => void,
): RunReport {
  const pending = useRef<{ outcomes: Record<number, ImportOutcome>; progress?: ImportProgress }>({ outcomes: {} });
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  return useMemo(() => {
    const flush = () => {
      window.clearTimeout(timer.current);
      timer.current = undefined;
      const { outcomes, progress } = pending.current;
      pending.current = { outcomes: {} };
      setOutcomes((previous) => ({ ...previous, ...outcomes }));
      if (progress) setProgress(progress);
    };
    const schedule = () => {
      timer.current ??= window.setTimeout(flush, REPORT_EVERY_MS);
    };
    return {
      outcome: (line, outcome) => {
        pending.current.outcomes[line] = outcome;
        schedule();
      },
      progress: (next) => {
        pending.current.progress = next;
        schedule();
      },
      flush,
    };
  }, [setOutcomes, setProgress]);
}
