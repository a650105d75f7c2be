// Screen settings kept in the address's query, so that a link or the back button restores them.
import { useEffect, useRef, useState } from "react";
import { useSearchParams } from "react-router";

/** The query with one parameter set; an empty or absent value removes it. */
export function withParam(query: URLSearchParams, key: string, value: string | undefined): URLSearchParams {
  const next = new URLSearchParams(query);
  if (value === undefined || value === "") next.delete(key);
  else next.set(key, value);
  return next;
}

/** The query with each parameter of `changes` set or removed as `withParam` does. */
export function withParams(
  query: URLSearchParams,
  changes: Readonly<Record<string, string | undefined>>,
): URLSearchParams {
  return Object.entries(changes).reduce((next, [key, value]) => withParam(next, key, value), query);
}

/**
 * Each change replaces the history entry, so the back button leaves the screen. `changeAll`
 * writes several parameters as one address, where consecutive `change`s would each start from
 * the same drawn query and keep only the last.
 */
export function useAddressQuery() {
  const [query, setQuery] = useSearchParams();
  const changeAll = (changes: Readonly<Record<string, string | undefined>>) =>
    setQuery((current) => withParams(current, changes), { replace: true });
  const change = (key: string, value: string | undefined) => changeAll({ [key]: value });
  return { query, change, changeAll };
}

/**
 * A typed text kept in the query under `key`. The field shows each keystroke at once; the address
 * follows a little later, so its echoes of the field's own writes are passed over (taking one
 * would undo the keystrokes typed since), and only a value from outside (a link, the back button)
 * replaces the text.
 */
export function useAddressText(key: string): [string, (text: string) => void] {
  const { query, change } = useAddressQuery();
  const inAddress = query.get(key) ?? "";
  const [text, setText] = useState(inAddress);
  const written = useRef<string[]>([]);
  useEffect(() => {
    const echo = written.current.indexOf(inAddress);
    if (echo >= 0) {
      written.current = written.current.slice(echo + 1);
      return;
    }
    written.current = [];
    setText(inAddress);
  }, [inAddress]);
  const type = (next: string) => {
    setText(next);
    written.current.push(next);
    change(key, next);
  };
  return [text, type];
}
