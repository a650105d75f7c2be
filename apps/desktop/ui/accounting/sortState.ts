// Sortable tables: which column sorts and which way, and rows sorted by it. Numbers compare as
// numbers, anything else as text with digit runs in numeric order, case and accents ignored.
import { useCallback, useState } from "react";
import { collator } from "../core/format";

export type SortDirection = "asc" | "desc";

export interface SortState {
  key: string;
  dir: SortDirection;
}

export type SortAccessors<Row> = Record<string, (row: Row) => unknown>;

// Built on the first sort rather than as the script starts: a collator costs its locale's data.
const SORT_COLLATION: Intl.CollatorOptions = { numeric: true, sensitivity: "base" };

function compareValues(a: unknown, b: unknown, texts: Intl.Collator): number {
  if (typeof a === "number" && typeof b === "number") return a - b;
  return texts.compare(String(a ?? ""), String(b ?? ""));
}

/** A sorted copy; rows of equal value keep their order. Each row's value is read once. */
export function sortRows<Row>(rows: readonly Row[], sort: SortState, accessors: SortAccessors<Row>): Row[] {
  const value = accessors[sort.key];
  if (!value) return [...rows];
  const sign = sort.dir === "asc" ? 1 : -1;
  const texts = collator(undefined, SORT_COLLATION);
  return rows
    .map((row) => ({ row, value: value(row) }))
    .sort((a, b) => sign * compareValues(a.value, b.value, texts))
    .map((keyed) => keyed.row);
}

/** The next state after a click on a column's header. */
export function toggledSort(sort: SortState, key: string, initial: SortState): SortState {
  if (key === sort.key) return { key, dir: sort.dir === "asc" ? "desc" : "asc" };
  return key === initial.key ? initial : { key, dir: "asc" };
}

export function useSortState(initial: SortState) {
  const [sort, setSort] = useState(initial);
  const toggle = useCallback((key: string) => setSort((current) => toggledSort(current, key, initial)), [initial]);
  const apply = useCallback(
    <Row>(rows: readonly Row[], accessors: SortAccessors<Row>) => sortRows(rows, sort, accessors),
    [sort],
  );
  return { sort, toggle, apply };
}
