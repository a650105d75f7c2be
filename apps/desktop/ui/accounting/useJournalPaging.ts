// How much of the journal's list is shown: a page of rows at a time, and at first as far down as the
// entry the address asks to open, which is then scrolled into view.
import { useEffect, useRef, useState } from "react";
import type { Entry } from "../records/types";
import { journalPageSize, rowsToInclude, sameEntries } from "./journalList";

export interface JournalPaging {
  /** How many of the rows are shown. */
  limit: number;
  /** Shows the next page of rows. */
  showMore: () => void;
  /** The index of the entry to open, once the list holds it: the row to scroll into view. */
  reveal: number | undefined;
}

export function useJournalPaging(rows: readonly Entry[] | undefined, entryToOpen: string | undefined): JournalPaging {
  // Any other list starts on its first page; a list recomputed with the same entries keeps its rows.
  // Decided while rendering, so that a new list is drawn once, not once more by an effect.
  const [paging, setPaging] = useState<{ rows: readonly Entry[]; limit: number }>({ rows: [], limit: journalPageSize });
  const sameList = rows !== undefined && sameEntries(paging.rows, rows);
  if (rows && !sameList) setPaging({ rows, limit: journalPageSize });
  const limit = sameList ? paging.limit : journalPageSize;

  // The entry to open is revealed once, as soon as the list holds it.
  const revealed = useRef(false);
  const [reveal, setReveal] = useState<number>();
  useEffect(() => {
    if (revealed.current || !entryToOpen || !rows) return;
    const index = rows.findIndex((entry) => entry.id === entryToOpen);
    if (index < 0) return;
    revealed.current = true;
    setPaging({ rows, limit: rowsToInclude(index) });
    setReveal(index);
  }, [rows, entryToOpen]);

  const showMore = () => {
    if (rows) setPaging({ rows, limit: limit + journalPageSize });
  };
  return { limit, showMore, reveal };
}
