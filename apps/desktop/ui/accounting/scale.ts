// The number of decimals of a currency or unit code, from the currencies and the company's live
// and archived units (an archived unit still names amounts of earlier entries).
import { useCallback, useMemo } from "react";
import { useApiGet } from "../core/useApiGet";
import { currenciesPath, unitsPaths } from "../records/paths";
import type { Currency, Unit } from "../records/types";

export type ScaleOf = (code: string) => number;

type ScaleList = readonly { code: string; scale: number }[] | undefined;

/** The decimals of the first list that names the code, in the lists' order; none when no list does. */
export function listedScale(lists: readonly ScaleList[], code: string): number | undefined {
  for (const list of lists) {
    const found = list?.find((item) => item.code === code);
    if (found) return found.scale;
  }
  return undefined;
}

/** Currencies first, then live and archived units; a code none of them lists has 0 decimals. */
export function scaleLookup(...lists: readonly ScaleList[]): ScaleOf {
  return (code) => listedScale(lists, code) ?? 0;
}

export interface ScaleLookup {
  /** Absent until the currencies and both unit lists have loaded. */
  scaleOf: ScaleOf | undefined;
  /**
   * The decimals of one code as soon as they are certain: a currency's once the currencies are in
   * (they come first in the lookup), any other code's once every list is.
   */
  knownScaleOf: (code: string) => number | undefined;
  error: unknown;
}

/**
 * The lookup once every list is in: a lookup made earlier would read every amount with 0 decimals
 * (1500 typed as CHF would be booked as 15.00). A screen that needs the archived units only later
 * asks them once `askArchived` holds, so that its own reads go out before them.
 */
export function useScaleOf(askArchived = true): ScaleLookup {
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const live = useApiGet<Unit[]>(unitsPaths.list());
  const archived = useApiGet<Unit[]>(askArchived ? unitsPaths.list({ deleted: true }) : null);
  const scaleOf = useMemo(
    () =>
      currencies.data && live.data && archived.data
        ? scaleLookup(currencies.data, live.data, archived.data)
        : undefined,
    [currencies.data, live.data, archived.data],
  );
  const knownScaleOf = useCallback(
    (code: string) => (scaleOf ? scaleOf(code) : currencies.data?.find((currency) => currency.code === code)?.scale),
    [scaleOf, currencies.data],
  );
  const error = [currencies, live, archived].find((load) => load.error !== undefined)?.error;
  return { scaleOf, knownScaleOf, error };
}
