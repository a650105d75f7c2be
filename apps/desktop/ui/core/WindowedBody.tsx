// A long table whose rows are drawn only in and near the view, so that a list of a thousand costs
// what a list of fifty does; blank rows above and below keep the height of the whole list, and
// with it the scroll bar, as if every row were drawn. Rows may differ in height: each row drawn
// keeps its height by its key, and a row never drawn counts as the average of those measured.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { scrollerOf } from "./scroller";

/** Rows drawn beyond each edge of the view, so that scrolling shows no gap. */
const MARGIN = 30;
/**
 * The window moves in steps of this many rows, so scrolling redraws only now and then. A list
 * that has just come in is drawn in steps too, one a frame: its first rows in one short task, the
 * rest of the view in the next ones, then its margins, so that no task with its layout and paint
 * holds the page long.
 */
const STEP = 10;
const GUESSED_ROW_HEIGHT = 33;

export interface RowWindow {
  first: number;
  last: number;
}

/** How many of the first `count` indexes `holds` is true of, when it holds for a leading run only. */
function leadingRun(count: number, holds: (index: number) => boolean): number {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (holds(middle)) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The rows seen and the margins around them, in steps. */
function windowAround(firstSeen: number, lastSeen: number, count: number, margin: number): RowWindow {
  const last = Math.min(count, Math.max(margin, Math.ceil((lastSeen + margin) / STEP) * STEP));
  const first = Math.min(last, Math.max(0, Math.floor((firstSeen - margin) / STEP) * STEP));
  return { first, last };
}

/**
 * The rows to draw: `tops` holds each row's top from the start of the list and, last, the list's
 * height; `top` is where the list starts, measured from the top of the view (negative once
 * scrolled past), `height` the view's height, all in pixels; `margin` rows more on each side.
 */
export function rowWindow(tops: readonly number[], top: number, height: number, margin = MARGIN): RowWindow {
  const count = tops.length - 1;
  const above = leadingRun(count, (index) => tops[index + 1] <= -top);
  const seenTo = leadingRun(count, (index) => tops[index] < height - top);
  return windowAround(above, seenTo, count, margin);
}

/** Each row's top from the start of the list, and the list's height last. */
export function rowTops(keys: readonly string[], heights: ReadonlyMap<string, number>, guessed: number): number[] {
  const tops = new Array<number>(keys.length + 1);
  tops[0] = 0;
  keys.forEach((key, index) => (tops[index + 1] = tops[index] + (heights.get(key) ?? guessed)));
  return tops;
}

/** How far a list that has just come in is drawn: at most `limit` rows, `margin` rows around the view. */
interface Growth {
  limit: number;
  margin: number;
}

/** The first draw of a list holds few rows: with its layout and paint it stays one short task. */
const FIRST_DRAW: Growth = { limit: 5, margin: 0 };

/** The next step: more of the view while it is cut short, then more of the margins. */
function grown({ limit, margin }: Growth, cut: boolean): Growth {
  return cut ? { limit: limit + STEP, margin } : { limit: Number.POSITIVE_INFINITY, margin: margin + STEP };
}

function viewOf(scroller: HTMLElement | undefined): { top: number; height: number } {
  return scroller
    ? { top: scroller.getBoundingClientRect().top, height: scroller.clientHeight }
    : { top: 0, height: window.innerHeight };
}

/** The height of a row not measured yet: the average of those that were. */
function unmeasuredHeight(heights: ReadonlyMap<string, number>, guessed: number): number {
  let sum = 0;
  for (const height of heights.values()) sum += height;
  return heights.size > 0 ? sum / heights.size : guessed;
}

interface WindowedRowsProps<T> {
  rows: readonly T[];
  /** What tells a row from the others while the list changes: its height is kept under it. */
  rowKey: (row: T) => string;
  /** The table's number of columns, spanned by the blank rows. */
  columns: number;
  /** Draws one row as one element with its key: a <tr> in a body, a <tbody> in groups. */
  children: (row: T, index: number) => ReactNode;
  /** The height a row is taken to have until rows are measured. */
  guessedRowHeight?: number;
  /** The index of a row to scroll to the middle of the view, whether it is drawn or not. */
  reveal?: number;
  /** Pixels at the bottom of the view that a panel covers: the row revealed goes to the middle of the rest. */
  coveredBelow?: number;
  /**
   * The index of a row drawn wherever the view is, as in a full table: what it holds keeps its
   * state. The row that holds the focus is kept so as well.
   */
  keep?: number;
}

interface Windowed {
  /** The blank before the rows drawn, where the list starts, and the one after them. */
  above: ReactNode;
  below: ReactNode;
  drawn: ReactNode[];
}

/** The keys of the blanks between the rows drawn and the rows kept: no row's key starts with a NUL. */
const GAP_KEY = "\u0000gap";

/** Draws a blank of this height; the first and the last take a ref. */
type DrawBlank = (key: string, height: number, ref?: (element: HTMLElement | null) => void) => ReactNode;

/** The indexes drawn, in their order: the window's, and the rows kept before or after them. */
export function drawnIndexes(first: number, last: number, kept: readonly number[]): number[] {
  const outside = [...new Set(kept.filter((index) => index < first || index >= last))].sort((a, b) => a - b);
  const indexes = outside.filter((index) => index < first);
  for (let index = first; index < last; index++) indexes.push(index);
  for (const index of outside) if (index >= last) indexes.push(index);
  return indexes;
}

/** The rows' elements between the first and the last blank, past the blank between them. */
function rowElements(from: Element, to: Element): Element[] {
  const elements: Element[] = [];
  for (let element = from.nextElementSibling; element && element !== to; element = element.nextElementSibling)
    if (!element.hasAttribute("data-blank")) elements.push(element);
  return elements;
}

/** Scrolls so that the element is in the middle of the view above `covered` pixels at its bottom. */
function scrollToMiddle(element: Element, scroller: HTMLElement | undefined, covered: number, smooth: boolean): void {
  const view = viewOf(scroller);
  const box = element.getBoundingClientRect();
  const shownHeight = Math.max(box.height, view.height - covered);
  const by = box.top - view.top - shownHeight / 2 + box.height / 2;
  (scroller ?? window).scrollBy({ top: by, behavior: smooth ? "smooth" : "auto" });
}

function useWindowedRows<T>(
  {
    rows,
    rowKey,
    children: drawRow,
    guessedRowHeight = GUESSED_ROW_HEIGHT,
    reveal,
    coveredBelow = 0,
    keep,
  }: WindowedRowsProps<T>,
  drawBlank: DrawBlank,
): Windowed {
  const blanks = useRef<{ start?: HTMLElement; end?: HTMLElement }>({});
  const start = useCallback((element: HTMLElement | null) => void (blanks.current.start = element ?? undefined), []);
  const end = useCallback((element: HTMLElement | null) => void (blanks.current.end = element ?? undefined), []);
  const heights = useRef(new Map<string, number>());
  // None before the view is measured: the measure after the first draw, before it is painted,
  // draws the rows in view, no more.
  const [window_, setWindow] = useState<RowWindow>({ first: 0, last: 0 });
  const [growth, setGrowth] = useState<Growth>(FIRST_DRAW);
  const { limit, margin } = growth;
  const [, setMeasured] = useState(0);
  const keys = rows.map(rowKey);
  const tops = rowTops(keys, heights.current, unmeasuredHeight(heights.current, guessedRowHeight));
  const count = rows.length;
  const first = Math.min(window_.first, count);
  const last = Math.min(window_.last, count, first + limit);
  const cut = Math.min(window_.last, count) > last;
  useEffect(() => {
    if (growth.margin >= MARGIN) return;
    // Once these rows are on the screen.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => setGrowth(grown(growth, cut)))));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [growth, cut]);
  // The row holding the focus stays drawn: scrolled away, it keeps the focus.
  const [focusedKey, setFocusedKey] = useState<string>();
  const kept = [keep ?? -1, focusedKey === undefined ? -1 : keys.indexOf(focusedKey)];
  const indexes = drawnIndexes(
    first,
    last,
    kept.filter((index) => index >= 0 && index < count),
  );

  // What the last draw put between the blanks, for the measure after it and on scroll.
  const drawn = useRef({ keys, indexes, window: window_, guessed: guessedRowHeight, margin });
  const scroller = useRef<HTMLElement | undefined>(undefined);
  const measure = useCallback(() => {
    const { start: from, end: to } = blanks.current;
    if (!from || !to) return;
    const { keys: drawnKeys, indexes: drawnAt, window: current, guessed, margin: drawnMargin } = drawn.current;
    let changed = false;
    const elements = rowElements(from, to);
    for (let position = 0; position < elements.length && position < drawnAt.length; position++) {
      const height = elements[position].getBoundingClientRect().height;
      const key = drawnKeys[drawnAt[position]];
      if (Math.abs((heights.current.get(key) ?? -1) - height) >= 0.5) {
        heights.current.set(key, height);
        changed = true;
      }
    }
    const view = viewOf(scroller.current);
    const measuredTops = rowTops(drawnKeys, heights.current, unmeasuredHeight(heights.current, guessed));
    const next = rowWindow(measuredTops, from.getBoundingClientRect().top - view.top, view.height, drawnMargin);
    if (next.first !== current.first || next.last !== current.last) setWindow(next);
    // The blanks take the new heights.
    else if (changed) setMeasured((times) => times + 1);
  }, []);

  useLayoutEffect(() => {
    scroller.current = blanks.current.start && scrollerOf(blanks.current.start);
    const scrolling: HTMLElement | Window = scroller.current ?? window;
    scrolling.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    return () => {
      scrolling.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
    };
  }, [measure]);

  useLayoutEffect(() => {
    const list = blanks.current.start?.parentElement;
    if (!list) return;
    /** The row that holds the event's target, and its index. */
    const rowOf = (event: Event): { element: Element; index: number } | undefined => {
      const { start: from, end: to } = blanks.current;
      const elements = from && to ? rowElements(from, to) : [];
      const position = elements.findIndex((row) => row.contains(event.target as Node));
      return position >= 0 ? { element: elements[position], index: drawn.current.indexes[position] } : undefined;
    };
    const focusIn = (event: FocusEvent) => {
      const row = rowOf(event);
      setFocusedKey(row && drawn.current.keys[row.index]);
    };
    // Tab in a row kept away from the window goes on to the row beside it, as in a full table:
    // the view goes to the row, and the rows around it are drawn before the focus moves.
    const keyDown = (event: KeyboardEvent) => {
      if (event.key !== "Tab") return;
      const row = rowOf(event);
      const { first, last } = drawn.current.window;
      if (!row || (row.index >= first && row.index < last)) return;
      row.element.scrollIntoView({ block: "nearest" });
      flushSync(measure);
    };
    const focusOut = (event: FocusEvent) => {
      if (!list.contains(event.relatedTarget as Node | null)) setFocusedKey(undefined);
    };
    list.addEventListener("focusin", focusIn);
    list.addEventListener("focusout", focusOut);
    list.addEventListener("keydown", keyDown);
    return () => {
      list.removeEventListener("focusin", focusIn);
      list.removeEventListener("focusout", focusOut);
      list.removeEventListener("keydown", keyDown);
    };
  }, [measure]);

  // A row to reveal that is not drawn is drawn first, with the rows around it, and scrolled to
  // once it is: its place is where the rows drawn put it, whatever the guesses above it.
  const revealing = useRef<{ index: number; smooth: boolean } | undefined>(undefined);
  const covered = useRef(coveredBelow);
  covered.current = coveredBelow;
  const windowNow = useRef(window_);
  windowNow.current = window_;
  // Read when a row is revealed: only a new row to reveal scrolls, not a new size of the panel or the list.
  const rowCount = useRef(count);
  rowCount.current = count;
  useEffect(() => {
    if (reveal === undefined || reveal < 0 || reveal >= rowCount.current) return;
    const { first: drawnFirst, last: drawnLast } = windowNow.current;
    const drawnNow = reveal >= drawnFirst && reveal < drawnLast;
    revealing.current = { index: reveal, smooth: drawnNow };
    if (drawnNow) setMeasured((times) => times + 1);
    else setWindow(windowAround(reveal, reveal + 1, rowCount.current, MARGIN));
  }, [reveal]);

  // After every draw: the rows drawn may have other heights, or the list another length.
  useLayoutEffect(() => {
    drawn.current = { keys, indexes, window: window_, guessed: guessedRowHeight, margin };
    const target = revealing.current;
    const { start: from, end: to } = blanks.current;
    const at = target ? indexes.indexOf(target.index) : -1;
    if (target && from && to && at >= 0) {
      revealing.current = undefined;
      const element = rowElements(from, to)[at];
      if (element) scrollToMiddle(element, scroller.current, covered.current, target.smooth);
    }
    measure();
  });

  // One keyed list, so that a row kept moves between its places without being drawn anew.
  const drawnRows: ReactNode[] = [];
  indexes.forEach((index, position) => {
    const before = indexes[position - 1];
    if (position > 0 && index !== before + 1)
      drawnRows.push(drawBlank(`${GAP_KEY}${position}`, tops[index] - tops[before + 1]));
    drawnRows.push(drawRow(rows[index], index));
  });
  const firstDrawn = indexes.length > 0 ? indexes[0] : first;
  const afterDrawn = indexes.length > 0 ? indexes[indexes.length - 1] + 1 : last;
  return {
    above: drawBlank("start", tops[firstDrawn], start),
    drawn: drawnRows,
    below: drawBlank("end", tops[count] - tops[afterDrawn], end),
  };
}

/** The rows of a table as one body of <tr> rows. */
export function WindowedBody<T>(props: WindowedRowsProps<T>) {
  const { above, drawn, below } = useWindowedRows(props, (key, height, ref) => (
    <tr key={key} ref={ref} data-blank aria-hidden style={{ height }}>
      <td colSpan={props.columns} />
    </tr>
  ));
  return (
    <tbody>
      {above}
      {drawn}
      {below}
    </tbody>
  );
}

/** The rows of a table as a <tbody> each, for rows that open more rows below them. */
export function WindowedGroups<T>(props: WindowedRowsProps<T>) {
  const { above, drawn, below } = useWindowedRows(props, (key, height, ref) => (
    <tbody key={key} ref={ref} data-blank aria-hidden>
      <tr style={{ height }}>
        <td colSpan={props.columns} />
      </tr>
    </tbody>
  ));
  return (
    <>
      {above}
      {drawn}
      {below}
    </>
  );
}
