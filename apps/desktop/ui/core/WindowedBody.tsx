// A long table whose rows are drawn only in and near the view, so that a list of a thousand costs
// what a list of fifty does; blank rows above and below keep the height of the whole list, and
// with it the scroll bar, as if every row were drawn. Rows may differ in height: each row drawn
// keeps its height by its key, and a row never drawn counts as the average of those measured.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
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

const FIRST_DRAW: Growth = { limit: STEP, margin: 0 };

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
}

interface Windowed {
  /** Take the blank elements before and after the drawn rows; the first is where the list starts. */
  start: (element: HTMLElement | null) => void;
  end: (element: HTMLElement | null) => void;
  drawn: ReactNode[];
  /** The heights of the blanks, in pixels. */
  above: number;
  below: number;
}

function useWindowedRows<T>({
  rows,
  rowKey,
  children: drawRow,
  guessedRowHeight = GUESSED_ROW_HEIGHT,
  reveal,
  coveredBelow = 0,
}: WindowedRowsProps<T>): Windowed {
  const blanks = useRef<{ start?: HTMLElement; end?: HTMLElement }>({});
  const start = useCallback((element: HTMLElement | null) => void (blanks.current.start = element ?? undefined), []);
  const end = useCallback((element: HTMLElement | null) => void (blanks.current.end = element ?? undefined), []);
  const heights = useRef(new Map<string, number>());
  // Before the view is measured: the rows that fill the whole window as if the list began at its
  // top, so that the first draw holds no more rows than the measured one keeps.
  const [window_, setWindow] = useState<RowWindow>(() =>
    windowAround(0, Math.ceil(window.innerHeight / guessedRowHeight), Number.MAX_SAFE_INTEGER, 0),
  );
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

  // What the last draw put between the blanks, for the measure after it and on scroll.
  const drawn = useRef({ keys, first, window: window_, guessed: guessedRowHeight, margin });
  const scroller = useRef<HTMLElement | undefined>(undefined);
  const measure = useCallback(() => {
    const { start: from, end: to } = blanks.current;
    if (!from || !to) return;
    const { keys: drawnKeys, first: drawnFirst, window: current, guessed, margin: drawnMargin } = drawn.current;
    let changed = false;
    let index = drawnFirst;
    for (
      let element = from.nextElementSibling;
      element && element !== to && index < drawnKeys.length;
      element = element.nextElementSibling, index++
    ) {
      const height = element.getBoundingClientRect().height;
      const key = drawnKeys[index];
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

  // After every draw: the rows drawn may have other heights, or the list another length.
  useLayoutEffect(() => {
    drawn.current = { keys, first, window: window_, guessed: guessedRowHeight, margin };
    measure();
  });

  // Read when a row is revealed, so that a new size of the panel alone moves nothing.
  const covered = useRef(coveredBelow);
  covered.current = coveredBelow;
  const revealTops = useRef(tops);
  revealTops.current = tops;
  useEffect(() => {
    const element = blanks.current.start;
    if (reveal === undefined || reveal < 0 || reveal >= revealTops.current.length - 1 || !element) return;
    const view = viewOf(scroller.current);
    const rowTop = revealTops.current[reveal];
    const rowHeight = revealTops.current[reveal + 1] - rowTop;
    const shownHeight = Math.max(rowHeight, view.height - covered.current);
    const by = element.getBoundingClientRect().top - view.top + rowTop - shownHeight / 2 + rowHeight / 2;
    (scroller.current ?? window).scrollBy({ top: by, behavior: "smooth" });
  }, [reveal]);

  return {
    start,
    end,
    drawn: rows.slice(first, last).map((row, offset) => drawRow(row, first + offset)),
    above: tops[first],
    below: tops[count] - tops[last],
  };
}

/** The rows of a table as one body of <tr> rows. */
export function WindowedBody<T>(props: WindowedRowsProps<T>) {
  const { start, end, drawn, above, below } = useWindowedRows(props);
  return (
    <tbody>
      <tr ref={start} data-blank aria-hidden style={{ height: above }}>
        <td colSpan={props.columns} />
      </tr>
      {drawn}
      <tr ref={end} data-blank aria-hidden style={{ height: below }}>
        <td colSpan={props.columns} />
      </tr>
    </tbody>
  );
}

/** The rows of a table as a <tbody> each, for rows that open more rows below them. */
export function WindowedGroups<T>(props: WindowedRowsProps<T>) {
  const { start, end, drawn, above, below } = useWindowedRows(props);
  const blank = (ref: Windowed["start"], height: number) => (
    <tbody ref={ref} data-blank aria-hidden>
      <tr style={{ height }}>
        <td colSpan={props.columns} />
      </tr>
    </tbody>
  );
  return (
    <>
      {blank(start, above)}
      {drawn}
      {blank(end, below)}
    </>
  );
}
