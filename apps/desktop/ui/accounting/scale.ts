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

export function useScaleOf(): ScaleOf {
  const currencies = useApiGet<Currency[]>(currenciesPath()).data;
  const live = useApiGet<Unit[]>(unitsPaths.list()).data;
  const archived = useApiGet<Unit[]>(unitsPaths.list({ deleted: true })).data;
  return useMemo(() => scaleLookup(currencies, live, archived), [currencies, live, archived]);
}
