import { useLayoutEffect, useState } from "react";

/**
 * The value, but the first time it is there only from a later task of the page on: the task that
 * brought it (a large answer's parse, a computation over it) ends first, and the page may paint
 * and answer in between, before what the value starts. Later changes pass at once.
 */
export function useFirstAfterTurn<T>(value: T | undefined): T | undefined {
  const [taken, setTaken] = useState(false);
  const arrived = value !== undefined;
  useLayoutEffect(() => {
    if (taken || !arrived) return;
    const timer = setTimeout(() => setTaken(true));
    return () => clearTimeout(timer);
  }, [taken, arrived]);
  return taken ? value : undefined;
}
