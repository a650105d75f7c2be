// Lists that stay still under the pointer. A row that an action takes away (matched, deleted,
// restored elsewhere) leaves a line of the same height saying what was done, and the columns keep
// the widths they were first drawn with: a second click at the same place never lands on the next
// row's button or a column that moved.
import { useCallback, useRef, useState, type RefCallback } from "react";

export interface ActedLine {
  text: string;
  /** The row's height when the action ended, in CSS pixels. */
  height: number;
}

export interface ActedRows {
  /** The line that stands in a row's place, if an action took it away. */
  lineOf: (key: string) => ActedLine | undefined;
  /** Replaces the row with the line saying what was done. */
  keep: (key: string, text: string) => void;
  /** The ref of the row's element, whose height the line takes over. */
  rowRef: (key: string) => RefCallback<HTMLElement>;
  /** Drops every line: the user changed the list itself (a filter), so it is drawn anew. */
  clear: () => void;
}

/**
 * Lines stay until the user changes the list (or leaves the screen): dropping them at the next
 * action would move the rows below at the very moment of that action's click, which is what they
 * are there to prevent.
 */
export function useActedRows(): ActedRows {
  const [lines, setLines] = useState<ReadonlyMap<string, ActedLine>>(() => new Map());
  const elements = useRef(new Map<string, HTMLElement>());
  const refs = useRef(new Map<string, RefCallback<HTMLElement>>());

  const rowRef = useCallback((key: string) => {
    let ref = refs.current.get(key);
    if (!ref) {
      ref = (element: HTMLElement | null) => {
        if (element) elements.current.set(key, element);
        else elements.current.delete(key);
      };
      refs.current.set(key, ref);
    }
    return ref;
  }, []);

  const keep = useCallback((key: string, text: string) => {
    const height = elements.current.get(key)?.getBoundingClientRect().height ?? 0;
    setLines((current) => new Map(current).set(key, { text, height: current.get(key)?.height ?? height }));
  }, []);

  const clear = useCallback(() => setLines(new Map()), []);
  const lineOf = useCallback((key: string) => lines.get(key), [lines]);
  return { lineOf, keep, rowRef, clear };
}

/**
 * Keeps a table's column widths as it first drew them with content, as shares of its width. A
 * window resized to another width draws the columns anew for their content at that width (no
 * action is under way then). The first row must have one cell per column.
 */
export function useSteadyColumns(): RefCallback<HTMLTableElement> {
  return useCallback((table: HTMLTableElement | null) => {
    if (!table) return;
    fixColumnShares(table);
    // The room the table is given, not its own width, which the columns' layout itself changes.
    const room = table.parentElement ?? table;
    let width = room.clientWidth;
    const observer = new ResizeObserver(() => {
      if (Math.abs(room.clientWidth - width) < 1) return;
      width = room.clientWidth;
      releaseColumns(table);
      fixColumnShares(table);
    });
    observer.observe(room);
    return () => observer.disconnect();
  }, []);
}

function headCells(table: HTMLTableElement): HTMLTableCellElement[] {
  return [...(table.rows[0]?.cells ?? [])];
}

function fixColumnShares(table: HTMLTableElement) {
  const cells = headCells(table);
  const width = table.getBoundingClientRect().width;
  if (width === 0 || cells.length === 0 || cells.some((cell) => cell.colSpan > 1)) return;
  const shares = cells.map((cell) => (cell.getBoundingClientRect().width / width) * 100);
  cells.forEach((cell, index) => (cell.style.width = `${shares[index]}%`));
  table.style.tableLayout = "fixed";
}

function releaseColumns(table: HTMLTableElement) {
  headCells(table).forEach((cell) => (cell.style.width = ""));
  table.style.tableLayout = "";
}
