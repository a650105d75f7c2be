import { useCallback, useState } from "react";

export interface RunAndReload {
  error: unknown;
  setError: (error: unknown) => void;
  /** Runs the action and reloads after it; answers whether it succeeded. */
  run: (action: () => Promise<unknown>) => Promise<boolean>;
}

/** The changes of one list: each clears the last failure first, and the list is asked again after success. */
export function useRunAndReload(reload: () => void): RunAndReload {
  const [error, setError] = useState<unknown>();
  const run = useCallback(
    async (action: () => Promise<unknown>) => {
      setError(undefined);
      try {
        await action();
        reload();
        return true;
      } catch (failure) {
        setError(failure);
        return false;
      }
    },
    [reload],
  );
  return { error, setError, run };
}
