// The names of account numbers from the live chart and the archived accounts, which still name
// the lines of earlier entries.
import { useMemo } from "react";
import { useApiGet } from "../core/useApiGet";
import { accountsPaths } from "../records/paths";
import type { Account } from "../records/types";

export interface AccountNames {
  /** The name of an account number, live or archived (numbers are unique across both). */
  nameOf: (number: string) => string | undefined;
  loaded: boolean;
  error: unknown;
}

function nameLookup(...lists: (readonly Account[])[]): (number: string) => string | undefined {
  const names = new Map(lists.flat().map((account) => [account.number, account.name]));
  return (number) => names.get(number);
}

export function useAccountNames(): AccountNames {
  const live = useApiGet<Account[]>(accountsPaths.list());
  const archived = useApiGet<Account[]>(accountsPaths.list({ deleted: true }));
  const nameOf = useMemo(() => nameLookup(live.data ?? [], archived.data ?? []), [live.data, archived.data]);
  return {
    nameOf,
    loaded: live.data !== undefined && archived.data !== undefined,
    error: live.error ?? archived.error,
  };
}
