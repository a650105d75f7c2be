import { useCallback, useEffect, useState } from "react";
import { apiRequest } from "./api";

export interface ApiGet<T> {
  data: T | undefined;
  error: unknown;
  loading: boolean;
  /** Asks the same path again; the shown data stays until the new answer replaces it. */
  reload: () => void;
}

interface Outcome<T> {
  path: string | null;
  data?: T;
  error?: unknown;
}

/** Reads a path through apiRequest; a null path asks nothing. Outcomes of older requests are dropped. */
export function useApiGet<T>(path: string | null): ApiGet<T> {
  const [outcome, setOutcome] = useState<Outcome<T>>({ path });
  const [round, setRound] = useState(0);

  useEffect(() => {
    if (path === null) return;
    let current = true;
    setOutcome((previous) => ({ path, data: previous.path === path ? previous.data : undefined }));
    apiRequest<T>("GET", path).then(
      (data) => {
        if (current) setOutcome({ path, data });
      },
      (error: unknown) => {
        if (current) setOutcome((previous) => ({ ...previous, error }));
      },
    );
    return () => {
      current = false;
    };
  }, [path, round]);

  const reload = useCallback(() => setRound((value) => value + 1), []);
  // Another path's answer is never shown under this one, not even for the render before the effect.
  const mine = outcome.path === path ? outcome : { path };
  return {
    data: mine.data,
    error: mine.error,
    loading: path !== null && mine.data === undefined && mine.error === undefined,
    reload,
  };
}
