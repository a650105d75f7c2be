// Screen settings kept in the address's query, so that a link or the back button restores them.
import { useSearchParams } from "react-router";

/** The query with one parameter set; an empty or absent value removes it. */
export function withParam(query: URLSearchParams, key: string, value: string | undefined): URLSearchParams {
  const next = new URLSearchParams(query);
  if (value === undefined || value === "") next.delete(key);
  else next.set(key, value);
  return next;
}

/** Each change replaces the history entry, so the back button leaves the screen. */
export function useAddressQuery() {
  const [query, setQuery] = useSearchParams();
  const change = (key: string, value: string | undefined) => setQuery((current) => withParam(current, key, value), { replace: true });
  return { query, change };
}
