// The rows of a long table that its scroll box shows, so that a table of thousands of rows draws
// a few dozen: the rows above and below the view are stood in for by two empty rows of their height.
// Rows have one fixed height and the box a height in parts of the window, so nothing is measured:
// measuring would make the browser lay out the whole page once more before it is drawn.
import { useCallback, useEffect, useState, type UIEvent } from "react";

/** Rows drawn beyond each edge of the view, so that scrolling and tabbing find them ready. */
const OVERSCAN = 12;

export interface RowWindow {
  onScroll: (event: UIEvent<HTMLElement>) => void;
  /** The drawn rows are first to end (exclusive). */
  first: number;
  end: number;
  /** The heights of the rows not drawn above and below. */
  before: number;
  after: number;
}

/** For a box at most viewShare of the window high, whose rows are rowHeight pixels high. */
export function useRowWindow(count: number, rowHeight: number, viewShare: number): RowWindow {
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(() => window.innerHeight * viewShare);
  useEffect(() => {
    const resize = () => setViewHeight(window.innerHeight * viewShare);
    window.addEventListener("resize", resize);
    return () => window.removeEventListener("resize", resize);
  }, [viewShare]);
  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop), []);

  const first = Math.max(0, Math.min(count, Math.floor(scrollTop / rowHeight)) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + OVERSCAN);
  return { onScroll, first, end, before: first * rowHeight, after: (count - end) * rowHeight };
}
