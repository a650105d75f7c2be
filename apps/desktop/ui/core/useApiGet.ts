import { useCallback, useLayoutEffect, useState } from "react";
import { apiRequest, type RequestOptions } from "./api";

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
export function useApiGet<T>(path: string | null, options?: Pick<RequestOptions, "sameWhenAlike">): ApiGet<T> {
  const sameWhenAlike = options?.sameWhenAlike;
  const [outcome, setOutcome] = useState<Outcome<T>>({ path });
  const [round, setRound] = useState(0);

  // Started before the browser paints what was just rendered: a path that became known with an
  // answer (the fiscal years for a report, the user for the dashboard) is asked without waiting
  // for the frame.
  useLayoutEffect(() => {
    if (path === null) return;
    let current = true;
    // Unchanged outcomes are kept as they are, so that starting a request draws nothing again.
    setOutcome((previous) => {
      if (previous.path !== path) return { path };
      return previous.error === undefined ? previous : { path, data: previous.data };
    });
    apiRequest<T>("GET", path, undefined, { sameWhenAlike }).then(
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
  }, [path, round, sameWhenAlike]);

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
