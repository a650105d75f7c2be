// The manual entry form as a kept draft: every change is an edit (kept from the first one on),
// every restart drops the kept draft. A prefill from the navigation replaces a kept draft; rates
// of foreign lines are proposed from the price list as their unit or the date changes.
import { useCallback, useEffect, useRef } from "react";
import { useLocation } from "react-router";
import { apiRequest } from "../core/api";
import { useDraft } from "../core/drafts";
import { useText } from "../i18n";
import { pricesPaths } from "../records/paths";
import type { DateString, Price } from "../records/types";
import type { EntryForm, EntryLineForm } from "./entryCheck";
import {
  newEntryDraft,
  rateRequest,
  rateRequestsAfterDate,
  withDate,
  withLine,
  withSide,
  withSuggestedRate,
  withUnit,
  type EntrySide,
  type RateRequest,
} from "./entryDraft";

const ENTRY_DRAFT_KEY = "entry:new";

/** What the journal's "Copy to a new entry" hands over in the navigation state. */
export interface EntryPrefill {
  draft?: EntryForm;
}

export interface EntryFormControl {
  form: EntryForm;
  restored: boolean;
  setDate: (date: DateString) => void;
  setDescription: (description: string) => void;
  setLine: (index: number, change: Partial<EntryLineForm>) => void;
  setSide: (index: number, side: EntrySide, value: string) => void;
  setUnit: (index: number, unit: string) => void;
  addLine: (line: EntryLineForm) => void;
  removeLine: (index: number) => void;
  /** Starts afresh from an empty form on the date; the kept draft goes. */
  restart: (date?: DateString) => void;
}

// The history entries whose prefill was taken: going back to one keeps the draft made since.
const takenPrefills = new Set<string>();

/** Starts from the navigation's prefill once per history entry. */
function usePrefill(start: (form: EntryForm) => void): void {
  const location = useLocation();
  const prefill = (location.state as EntryPrefill | null)?.draft;
  useEffect(() => {
    if (!prefill || takenPrefills.has(location.key)) return;
    takenPrefills.add(location.key);
    start(prefill);
  }, [prefill, location.key, start]);
}

export function useEntryForm(currency: string): EntryFormControl {
  const t = useText();
  const { draft, restored, edit, start } = useDraft<EntryForm>(
    ENTRY_DRAFT_KEY,
    () => newEntryDraft(),
    t("accounting.manualEntry.title"),
  );
  const form = draft ?? newEntryDraft();
  // Changes build on the latest form, also when several come before the next render.
  const latest = useRef(form);
  latest.current = form;

  const change = useCallback(
    (next: EntryForm) => {
      latest.current = next;
      edit(next);
    },
    [edit],
  );
  const startWith = useCallback(
    (next: EntryForm) => {
      latest.current = next;
      start(next);
    },
    [start],
  );
  usePrefill(startWith);

  // A late price is compared with the form as it is then; an answer that changes nothing keeps nothing.
  const askRate = useCallback(
    (request: RateRequest | undefined) => {
      if (!request) return;
      apiRequest<Price>("GET", pricesPaths.one(request.unit, request.date)).then(
        ({ price }) => {
          const next = withSuggestedRate(latest.current, request, price);
          if (next !== latest.current) change(next);
        },
        () => undefined,
      );
    },
    [change],
  );

  const changeLine = (index: number, update: (line: EntryLineForm) => EntryLineForm) =>
    change(withLine(latest.current, index, update));

  const setDate = (date: DateString) => {
    if (date === latest.current.date) return;
    const next = withDate(latest.current, date, currency);
    change(next);
    rateRequestsAfterDate(next, currency).forEach(askRate);
  };

  const setUnit = (index: number, unit: string) => {
    changeLine(index, (line) => withUnit(line, unit));
    askRate(rateRequest(latest.current, index, currency));
  };

  return {
    form,
    restored,
    setDate,
    setDescription: (description) => change({ ...latest.current, description }),
    setLine: (index, patch) => changeLine(index, (line) => ({ ...line, ...patch })),
    setSide: (index, side, value) => changeLine(index, (line) => withSide(line, side, value)),
    setUnit,
    addLine: (line) => change({ ...latest.current, lines: [...latest.current.lines, line] }),
    removeLine: (index) => change({ ...latest.current, lines: latest.current.lines.filter((_, at) => at !== index) }),
    restart: (date) => startWith(newEntryDraft(date)),
  };
}
