// The decimals of the currencies and units the service knows, for reading bexio's amounts: a code
// the service doesn't know gives nothing, so that its rows are refused rather than guessed.
import { useMemo } from "react";
import { useApiGet } from "../core/useApiGet";
import { currenciesPath, unitsPaths } from "../records/paths";
import type { Currency, Unit } from "../records/types";
import type { ImportScaleOf } from "./journalEntries";

export interface ImportScales {
  scaleOf: ImportScaleOf;
  /** Alike for alike scales, also across screens. */
  key: string;
  ready: boolean;
  error: unknown;
}

/** A unit's scale replaces a currency's of the same code. */
export function importScaleLookup(currencies: readonly Currency[], units: readonly Unit[]): ImportScaleOf {
  const scales = new Map<string, number>(currencies.map((currency) => [currency.code, currency.scale]));
  for (const unit of units) scales.set(unit.code, unit.scale);
  return (code) => scales.get(code);
}

export function useImportScales(): ImportScales {
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const units = useApiGet<Unit[]>(unitsPaths.list());
  const scaleOf = useMemo(
    () => importScaleLookup(currencies.data ?? [], units.data ?? []),
    [currencies.data, units.data],
  );
  const key = useMemo(() => JSON.stringify([currencies.data ?? [], units.data ?? []]), [currencies.data, units.data]);
  return {
    scaleOf,
    key,
    ready: currencies.data !== undefined && units.data !== undefined,
    error: currencies.error ?? units.error,
  };
}
