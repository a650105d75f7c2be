import { useCallback, useState } from "react";

export interface Submit {
  busy: boolean;
  /** The failure of the last request, until the next one starts. */
  error: unknown;
  /** Shows a failure found before any request (a form that can't be sent), or clears it. */
  setError: (error: unknown) => void;
  /** Runs the request; its success calls onDone. */
  submit: (request: () => Promise<unknown>, onDone: () => void) => Promise<void>;
}

/** A write to the service started by a button: busy while it runs, its failure kept to show. */
export function useSubmit(): Submit {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();
  const submit = useCallback(async (request: () => Promise<unknown>, onDone: () => void) => {
    setBusy(true);
    setError(undefined);
    try {
      await request();
      onDone();
    } catch (failure) {
      setError(failure);
    } finally {
      setBusy(false);
    }
  }, []);
  return { busy, error, setError, submit };
}
