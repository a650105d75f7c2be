// A dashboard figure computed from one or more reads: loading, failed (or not computable) or known.
// The figure never shows an error text; its mark stands in its place.

export type Figure<T> = { state: "loading" } | { state: "failed" } | { state: "known"; value: T };

interface Read {
  data: unknown;
  error: unknown;
}

/** A failed read fails the figure even while others are still loading; `compute` runs once all are in. */
export function figureOf<T>(reads: readonly Read[], compute: () => T | undefined): Figure<T> {
  if (reads.some((read) => read.error !== undefined)) return { state: "failed" };
  if (reads.some((read) => read.data === undefined)) return { state: "loading" };
  const value = compute();
  return value === undefined ? { state: "failed" } : { state: "known", value };
}

export const LOADING_MARK = "…";
export const UNKNOWN_MARK = "—";

/** The figure's value as `show` renders it, else its mark. */
export function shownFigure<T, R>(figure: Figure<T>, show: (value: T) => R): R | string {
  if (figure.state === "loading") return LOADING_MARK;
  if (figure.state === "failed") return UNKNOWN_MARK;
  return show(figure.value);
}

export const knownValue = <T>(figure: Figure<T>): T | undefined =>
  figure.state === "known" ? figure.value : undefined;
