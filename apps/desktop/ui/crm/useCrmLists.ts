// The four lookup lists of contacts, each sorted by name, and the name of any of their entries.
import { collator } from "../core/format";
import { useCallback, useMemo } from "react";
import { useFormatLocale } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { lookupListPaths, type LookupList } from "../records/paths";
import type { ListEntry } from "../records/types";

export const LOOKUP_LISTS: readonly LookupList[] = ["groups", "industries", "salutations", "titles"];

export interface CrmLists {
  groups: ListEntry[];
  industries: ListEntry[];
  salutations: ListEntry[];
  titles: ListEntry[];
  /** The entry's name in any of the four lists, or undefined. */
  nameOf: (id: string | null | undefined) => string | undefined;
  reload: (kind: LookupList) => void;
  /** The first load failure, in the order of the lists. */
  error: unknown;
  /** Every list has answered: until then an entry that exists looks new. */
  loaded: boolean;
}

export function sortedByName(entries: readonly ListEntry[] | undefined, locale: string): ListEntry[] {
  const byName = collator(locale);
  return [...(entries ?? [])].sort((a, b) => byName.compare(a.name, b.name));
}

/** The four lists; with `ask` false nothing is read (the screen around has read them already). */
export function useCrmLists(ask = true): CrmLists {
  const locale = useFormatLocale();
  const pathOf = (kind: LookupList) => (ask ? lookupListPaths(kind).list() : null);
  const groups = useApiGet<ListEntry[]>(pathOf("groups"));
  const industries = useApiGet<ListEntry[]>(pathOf("industries"));
  const salutations = useApiGet<ListEntry[]>(pathOf("salutations"));
  const titles = useApiGet<ListEntry[]>(pathOf("titles"));
  const reads = { groups, industries, salutations, titles };

  const sorted = useMemo(
    () => ({
      groups: sortedByName(groups.data, locale),
      industries: sortedByName(industries.data, locale),
      salutations: sortedByName(salutations.data, locale),
      titles: sortedByName(titles.data, locale),
    }),
    [groups.data, industries.data, salutations.data, titles.data, locale],
  );
  const nameOf = useCallback(
    (id: string | null | undefined) =>
      id ? LOOKUP_LISTS.flatMap((kind) => sorted[kind]).find((entry) => entry.id === id)?.name : undefined,
    [sorted],
  );
  const { reload: reloadGroups } = groups;
  const { reload: reloadIndustries } = industries;
  const { reload: reloadSalutations } = salutations;
  const { reload: reloadTitles } = titles;
  const reload = useCallback(
    (kind: LookupList) =>
      ({ groups: reloadGroups, industries: reloadIndustries, salutations: reloadSalutations, titles: reloadTitles })[
        kind
      ](),
    [reloadGroups, reloadIndustries, reloadSalutations, reloadTitles],
  );
  const error = LOOKUP_LISTS.map((kind) => reads[kind].error).find((failure) => failure !== undefined);
  const loaded = LOOKUP_LISTS.every((kind) => reads[kind].data !== undefined);
  return { ...sorted, nameOf, reload, error, loaded };
}
