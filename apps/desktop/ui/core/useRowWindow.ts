// The rows of a long table that its scroll box shows, so that a table of thousands of rows draws
// a few dozen: the rows above and below the view are stood in for by two empty rows of their height.
import { useCallback, useLayoutEffect, useState, type UIEvent } from "react";

/** Rows drawn beyond each edge of the view, so that scrolling and tabbing find them ready. */
const OVERSCAN = 12;
/** Until a row is measured: a one-line row of the small table text. */
const FIRST_ROW_HEIGHT = 30;
/** Until the box is measured: a box of about the window's height. */
const FIRST_VIEW_HEIGHT = 800;

export interface RowWindow {
  /** The scroll box: give it a bounded height and overflow auto. */
  boxRef: (box: HTMLElement | null) => void;
  onScroll: (event: UIEvent<HTMLElement>) => void;
  /** Put on one drawn row: its height is the height of every row. */
  measureRef: (row: HTMLElement | null) => void;
  /** The drawn rows are first to end (exclusive). */
  first: number;
  end: number;
  /** The heights of the rows not drawn above and below. */
  before: number;
  after: number;
}

export function useRowWindow(count: number): RowWindow {
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(FIRST_VIEW_HEIGHT);
  const [rowHeight, setRowHeight] = useState(FIRST_ROW_HEIGHT);
  const [box, setBox] = useState<HTMLElement | null>(null);

  useLayoutEffect(() => {
    if (!box) return;
    const measure = () => setViewHeight(box.clientHeight || FIRST_VIEW_HEIGHT);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [box]);

  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop), []);
  const measureRef = useCallback((row: HTMLElement | null) => {
    const height = row?.getBoundingClientRect().height ?? 0;
    if (height > 0) setRowHeight(height);
  }, []);

  const first = Math.max(0, Math.min(count, Math.floor(scrollTop / rowHeight)) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + OVERSCAN);
  return { boxRef: setBox, onScroll, measureRef, first, end, before: first * rowHeight, after: (count - end) * rowHeight };
}
