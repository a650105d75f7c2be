// The journal's filters kept in its address, so that coming back to it (from a new entry, a copy,
// the back button) finds the search as it was left: `q` the search text, `year` the fiscal year
// ("all", "outside" or the year's first day; absent: the starting rule decides), `files` "with"
// or "without" (absent: all entries). Choosing a year drops `open`: the entry's own year wins over
// a `year` beside it, so keeping both would bring the entry's year back instead of the chosen one.
import { useAddressQuery, useAddressText } from "../core/addressQuery";
import type { FilesFilter, JournalFilterState, YearFilter } from "./useJournalSearch";

/** The `year` value of "All years", whose filter is empty, as an absent `year` is not. */
const ALL_YEARS = "all";

export function yearFromAddress(value: string | null): YearFilter | undefined {
  if (value === null) return undefined;
  return value === ALL_YEARS ? "" : value;
}

export function yearToAddress(year: YearFilter): string {
  return year === "" ? ALL_YEARS : year;
}

export function filesFromAddress(value: string | null): FilesFilter {
  return value === "with" || value === "without" ? value : "all";
}

export function useJournalAddressFilters(): JournalFilterState {
  const { query: address, change, changeAll } = useAddressQuery();
  const [query, setQuery] = useAddressText("q");
  return {
    query,
    setQuery,
    year: yearFromAddress(address.get("year")),
    setYear: (year) => changeAll({ year: yearToAddress(year), open: undefined }),
    files: filesFromAddress(address.get("files")),
    setFiles: (files) => change("files", files === "all" ? undefined : files),
  };
}
