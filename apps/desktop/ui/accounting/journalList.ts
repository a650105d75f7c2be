// The journal's list: its columns' sort values, how many rows it shows and what an amount reads.
import { formatScaled } from "../core/format";
import type { Entry } from "../records/types";
import { entryAmount } from "./entryAmount";
import type { ScaleOf } from "./scale";
import type { SortAccessors, SortState } from "./sortState";

export const journalPageSize = 100;

export const journalInitialSort: SortState = { key: "date", dir: "desc" };

const DAY_MS = 86_400_000;
const NUMBERS_PER_DAY = 1e9;

/**
 * The day, then the number within it, so that one day's entries follow their numbers. A number,
 * not text: the whole journal is sorted on every keystroke, and numbers compare fastest.
 */
export const dateSortKey = (entry: Pick<Entry, "date" | "number">): number =>
  (Date.parse(`${entry.date}T00:00:00Z`) / DAY_MS) * NUMBERS_PER_DAY + entry.number;

export function journalSortAccessors(currency: string, counts: ReadonlyMap<string, number>): SortAccessors<Entry> {
  return {
    date: dateSortKey,
    number: (entry) => entry.number,
    description: (entry) => entry.description,
    amount: (entry) => entryAmount(entry, currency).amount,
    files: (entry) => counts.get(entry.id) ?? 0,
  };
}

/** The rows shown so that the row at `index` is among them: never fewer than a page. */
export function rowsToInclude(index: number, shown = journalPageSize): number {
  return Math.max(shown, index + 1);
}

/** The same entries in the same order, however often the list was computed anew. */
export function sameEntries(a: readonly Pick<Entry, "id">[], b: readonly Pick<Entry, "id">[]): boolean {
  return a === b || (a.length === b.length && a.every((entry, index) => entry.id === b[index].id));
}

/** An amount in its unit's decimals, a blank and the unit's code. */
export function formatUnitAmount(amount: number, unit: string, scaleOf: ScaleOf, locale: string): string {
  return `${formatScaled(amount, scaleOf(unit), locale)} ${unit}`;
}
