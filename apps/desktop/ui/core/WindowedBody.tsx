// A long table's body that draws only the rows in and near the view, so that a list of a thousand
// costs what a list of fifty does; blank rows above and below keep the height of the whole list,
// and with it the scroll bar, as if every row were drawn.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { scrollerOf } from "./scroller";

/** Rows drawn beyond each edge of the view, so that scrolling shows no gap. */
const MARGIN = 30;
/** The window moves in steps of this many rows, so scrolling redraws only now and then. */
const STEP = 10;
const GUESSED_ROW_HEIGHT = 33;

export interface RowWindow {
  first: number;
  last: number;
}

/**
 * The rows to draw: `top` is where the body starts, measured from the top of the view (negative
 * once scrolled past), `height` the view's height, both in pixels.
 */
export function rowWindow(count: number, rowHeight: number, top: number, height: number): RowWindow {
  const firstSeen = Math.floor(-top / rowHeight);
  const lastSeen = Math.ceil((height - top) / rowHeight);
  const last = Math.min(count, Math.max(MARGIN, Math.ceil((lastSeen + MARGIN) / STEP) * STEP));
  const first = Math.min(last, Math.max(0, Math.floor((firstSeen - MARGIN) / STEP) * STEP));
  return { first, last };
}

function viewOf(scroller: HTMLElement | undefined): { top: number; height: number } {
  return scroller ? { top: scroller.getBoundingClientRect().top, height: scroller.clientHeight } : { top: 0, height: window.innerHeight };
}

interface WindowedBodyProps<T> {
  rows: readonly T[];
  /** The table's number of columns, spanned by the blank rows. */
  columns: number;
  /** Draws one row: a <tr> with its key. */
  children: (row: T, index: number) => ReactNode;
  /** The index of a row to scroll to the middle of the view, whether it is drawn or not. */
  reveal?: number;
  /** Pixels at the bottom of the view that a panel covers: the row revealed goes to the middle of the rest. */
  coveredBelow?: number;
}

export function WindowedBody<T>({ rows, columns, children: drawRow, reveal, coveredBelow = 0 }: WindowedBodyProps<T>) {
  const body = useRef<HTMLTableSectionElement>(null);
  const rowHeight = useRef(GUESSED_ROW_HEIGHT);
  // Before the view is measured: the rows that fill the whole window as if the body began at its
  // top, so that the first draw holds no more rows than the measured one keeps.
  const [window_, setWindow] = useState<RowWindow>(() => rowWindow(Number.MAX_SAFE_INTEGER, GUESSED_ROW_HEIGHT, 0, window.innerHeight));
  const count = rows.length;

  const measure = useCallback(() => {
    const element = body.current;
    if (!element) return;
    const drawn = element.querySelectorAll<HTMLTableRowElement>(":scope > tr:not([data-blank])");
    if (drawn.length > 0) {
      const span = drawn[drawn.length - 1].getBoundingClientRect().bottom - drawn[0].getBoundingClientRect().top;
      if (span > 0) rowHeight.current = span / drawn.length;
    }
    const view = viewOf(scrollerOf(element));
    const next = rowWindow(count, rowHeight.current, element.getBoundingClientRect().top - view.top, view.height);
    setWindow((current) => (current.first === next.first && current.last === next.last ? current : next));
  }, [count]);

  useLayoutEffect(() => {
    const element = body.current;
    if (!element) return;
    measure();
    const scrolling: HTMLElement | Window = scrollerOf(element) ?? window;
    scrolling.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    return () => {
      scrolling.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
    };
  }, [measure]);

  // Read when a row is revealed, so that a new size of the panel alone moves nothing.
  const covered = useRef(coveredBelow);
  covered.current = coveredBelow;
  useEffect(() => {
    const element = body.current;
    if (reveal === undefined || reveal < 0 || !element) return;
    const scroller = scrollerOf(element);
    const view = viewOf(scroller);
    const shown = Math.max(rowHeight.current, view.height - covered.current);
    const rowTop = element.getBoundingClientRect().top - view.top + reveal * rowHeight.current;
    const by = rowTop - shown / 2 + rowHeight.current / 2;
    (scroller ?? window).scrollBy({ top: by, behavior: "smooth" });
  }, [reveal]);

  const first = Math.min(window_.first, count);
  const last = Math.min(window_.last, count);
  const blank = (rowsHidden: number, name: string) =>
    rowsHidden > 0 && (
      <tr key={name} data-blank aria-hidden style={{ height: rowsHidden * rowHeight.current }}>
        <td colSpan={columns} />
      </tr>
    );
  return (
    <tbody ref={body}>
      {blank(first, "before")}
      {rows.slice(first, last).map((row, offset) => drawRow(row, first + offset))}
      {blank(count - last, "after")}
    </tbody>
  );
}
