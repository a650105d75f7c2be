// The number of decimals of a currency or unit code, from the currencies and the company's live
// and archived units (an archived unit still names amounts of earlier entries).
import { useMemo } from "react";
import { useApiGet } from "../core/useApiGet";
import { currenciesPath, unitsPaths } from "../records/paths";
import type { Currency, Unit } from "../records/types";

export type ScaleOf = (code: string) => number;

/** Currencies first, then live and archived units; a code none of them lists has 0 decimals. */
export function scaleLookup(...lists: readonly (readonly { code: string; scale: number }[] | undefined)[]): ScaleOf {
  return (code) => {
    for (const list of lists) {
      const found = list?.find((item) => item.code === code);
      if (found) return found.scale;
    }
    return 0;
  };
}

export interface ScaleLookup {
  /** Absent until the currencies and both unit lists have loaded. */
  scaleOf: ScaleOf | undefined;
  error: unknown;
}

/**
 * The lookup once every list is in: a lookup made earlier would read every amount with 0 decimals
 * (1500 typed as CHF would be booked as 15.00).
 */
export function useScaleOf(): ScaleLookup {
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const live = useApiGet<Unit[]>(unitsPaths.list());
  const archived = useApiGet<Unit[]>(unitsPaths.list({ deleted: true }));
  const scaleOf = useMemo(
    () => (currencies.data && live.data && archived.data ? scaleLookup(currencies.data, live.data, archived.data) : undefined),
    [currencies.data, live.data, archived.data],
  );
  const error = [currencies, live, archived].find((load) => load.error !== undefined)?.error;
  return { scaleOf, error };
}
