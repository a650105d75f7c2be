// Kept drafts: what a user typed into a form survives leaving the screen until the form saves,
// the user discards it or signs out. Held in this page's memory only, never written anywhere.
import { useCallback, useEffect, useRef, useState } from "react";
import { create } from "zustand";
import { addCloseQuestion } from "./close";
import { keptUntilSignOut } from "../base/signOut";

/** Where a kept draft is edited: the form's title and the address that shows it. */
export interface DraftPlace {
  title: string;
  path: string;
}

export interface KeptDraft {
  state: unknown;
  /** Absent for a form that gives no title. */
  place?: DraftPlace;
  /** The revision of the record the draft started from: a save sends it, so that the service
   *  refuses a draft that another user's save has made stale. Absent for a new record. */
  revision?: number;
}

export interface DraftStoreState {
  drafts: Readonly<Record<string, KeptDraft>>;
}

export const draftStore = create<DraftStoreState>(() => ({ drafts: {} }));

function keep(key: string, draft: KeptDraft): void {
  draftStore.setState((store) => ({ drafts: { ...store.drafts, [key]: draft } }));
}

function drop(key: string): void {
  draftStore.setState((store) => {
    if (!(key in store.drafts)) return store;
    const { [key]: _dropped, ...rest } = store.drafts;
    return { drafts: rest };
  });
}

/** Drops every kept draft at once (sign-out). */
export function forgetAllDrafts(): void {
  draftStore.setState({ drafts: {} });
}

keptUntilSignOut({ forget: forgetAllDrafts });

/** The forms whose drafts are kept, one per address (a contact's relations go with its form). */
export function keptPlaces(drafts: DraftStoreState["drafts"]): DraftPlace[] {
  const byPath = new Map<string, DraftPlace>();
  for (const { place } of Object.values(drafts)) if (place && !byPath.has(place.path)) byPath.set(place.path, place);
  return [...byPath.values()];
}

function anyDraftKept(): boolean {
  return Object.keys(draftStore.getState().drafts).length > 0;
}

export const DRAFTS_CLOSE_QUESTION = "common.kept.closeQuestion";

function isReloadKey(event: KeyboardEvent): boolean {
  return (
    event.key === "F5" ||
    event.key === "BrowserRefresh" ||
    ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "r")
  );
}

let guarded = false;

/**
 * Once per page: the close question, and a reload of the page while drafts are kept is no
 * silent loss. Reload keys are ignored then; any other reload asks through the page's unload
 * question.
 */
function guardDrafts(): void {
  if (guarded) return;
  guarded = true;
  addCloseQuestion(() => (anyDraftKept() ? DRAFTS_CLOSE_QUESTION : undefined));
  window.addEventListener(
    "keydown",
    (event) => {
      if (isReloadKey(event) && anyDraftKept()) event.preventDefault();
    },
    { capture: true },
  );
  window.addEventListener("beforeunload", (event) => {
    if (anyDraftKept()) event.preventDefault();
  });
}

interface DraftView<T> {
  key: string;
  draft: T | undefined;
  revision: number | undefined;
  restored: boolean;
}

function viewOf<T>(key: string, initial?: () => T): DraftView<T> {
  const kept = draftStore.getState().drafts[key];
  if (kept) return { key, draft: kept.state as T, revision: kept.revision, restored: true };
  return { key, draft: initial?.(), revision: undefined, restored: false };
}

/** Whether a draft is kept under the key (another form's, for a way to it). */
export function useDraftKept(key: string): boolean {
  return draftStore((store) => key in store.drafts);
}

export type DraftEdit<T> = T | ((state: T | undefined) => T);

export interface Draft<T> {
  /** The form's state: the kept draft under the key (restored), else the initial state. */
  draft: T | undefined;
  restored: boolean;
  /** The revision of the record the draft started from; a save sends this one. */
  revision: number | undefined;
  /** Sets the state and keeps it: the only way a draft becomes kept. */
  edit: (next: DraftEdit<T>) => void;
  /** Drops the kept draft and sets the state, not kept until the next edit. */
  start: (state: T | undefined, revision?: number) => void;
  /** Drops the kept draft; the state stays as it is. */
  forget: () => void;
}

/**
 * The state of a form that keeps its drafts under a form key ("contact:c-1", "invoice:new"…); its
 * title names it, with the address it was edited at, where the close bar lists the kept drafts.
 */
export function useDraft<T>(key: string, initial?: () => T, title?: string): Draft<T> {
  const [view, setView] = useState(() => viewOf(key, initial));
  // Another record in the same form: its kept draft, or nothing.
  const current = view.key === key ? view : viewOf<T>(key);
  if (current !== view) setView(current);
  const latest = useRef(current);
  latest.current = current;
  const titleRef = useRef(title);
  titleRef.current = title;

  useEffect(guardDrafts, []);

  const show = useCallback((next: DraftView<T>) => {
    latest.current = next;
    setView(next);
  }, []);

  const edit = useCallback(
    (next: DraftEdit<T>) => {
      const base = latest.current;
      const state = typeof next === "function" ? (next as (state: T | undefined) => T)(base.draft) : next;
      const place = titleRef.current
        ? { title: titleRef.current, path: `${window.location.pathname}${window.location.search}` }
        : undefined;
      keep(base.key, { state, revision: base.revision, place });
      show({ ...base, draft: state });
    },
    [show],
  );

  const start = useCallback(
    (state: T | undefined, revision?: number) => {
      const { key: shownKey } = latest.current;
      drop(shownKey);
      show({ key: shownKey, draft: state, revision, restored: false });
    },
    [show],
  );

  const forget = useCallback(() => drop(latest.current.key), []);

  return { draft: current.draft, restored: current.restored, revision: current.revision, edit, start, forget };
}

export interface RecordDraft<T> extends Draft<T> {
  /** The reload after a save was refused as stale: the user's changes go, and the form starts
   *  again from the record once one newer than the draft's revision is loaded. */
  dropStale: () => void;
}

/**
 * A form over an existing record: without a draft it starts from the loaded record once its
 * revision is above the floor (0 when the form opens).
 */
export function useRecordDraft<T, R extends { revision: number }>(
  key: string,
  record: R | undefined,
  toForm: (record: R) => T,
  title?: string,
): RecordDraft<T> {
  const draft = useDraft<T>(key, undefined, title);
  const [floor, setFloor] = useState({ key, revision: 0 });
  const floorRevision = floor.key === key ? floor.revision : 0;
  const { start } = draft;
  const toFormRef = useRef(toForm);
  toFormRef.current = toForm;

  useEffect(() => {
    if (draft.draft === undefined && record && record.revision > floorRevision)
      start(toFormRef.current(record), record.revision);
  }, [draft.draft, record, floorRevision, start]);

  const { revision } = draft;
  const dropStale = useCallback(() => {
    setFloor({ key, revision: revision ?? record?.revision ?? 0 });
    start(undefined);
  }, [key, revision, record, start]);

  return { ...draft, dropStale };
}
