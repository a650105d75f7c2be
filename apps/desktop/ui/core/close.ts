// The window's close request: registered questions may hold it (unsaved drafts, a running
// import), registered flushes get a last, bounded moment to tidy up (edit-lock release).
import { create } from "zustand";
import { destroyWindow, onCloseRequested } from "./native";
import { keptUntilSignOut } from "../base/signOut";

/** Answers the message key of a reason to keep the window open, or nothing. */
export type CloseQuestion = () => string | undefined;
export type CloseFlush = () => Promise<void>;

export interface CloseState {
  /** The message key of the question that held the last close request. */
  reason?: string;
}

export const closeStore = create<CloseState>(() => ({}));

/** A hanging flush cannot keep the window open longer than this. */
export const FLUSH_LIMIT_MS = 2_000;

// Sets keep registration order, and a registrant removes exactly what it added.
const questions = new Set<CloseQuestion>();
const flushes = new Set<CloseFlush>();
let handlerInstalled = false;

export function addCloseQuestion(question: CloseQuestion): () => void {
  questions.add(question);
  installCloseHandler();
  return () => void questions.delete(question);
}

export function addCloseFlush(flush: CloseFlush): () => void {
  flushes.add(flush);
  installCloseHandler();
  return () => void flushes.delete(flush);
}

/** Starts every flush at once; ends when all have ended or the time limit has passed. */
export function runCloseFlushes(): Promise<void> {
  const running = [...flushes].map((flush) =>
    Promise.resolve()
      .then(flush)
      .catch(() => undefined),
  );
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, FLUSH_LIMIT_MS)));
  return Promise.race([Promise.all(running).then(() => undefined), limit]).finally(() => clearTimeout(timer));
}

/** The first reason a registered question gives, in registration order. */
export function closeReason(): string | undefined {
  for (const question of questions) {
    const reason = question();
    if (reason) return reason;
  }
  return undefined;
}

/** What ends the page once nothing holds it: the window's close, or an update's restart. */
export type PageEnd = () => Promise<void>;

// What the held close request will do when the user closes anyway.
let heldEnd: PageEnd = destroyWindow;

async function flushAndEnd(end: PageEnd): Promise<void> {
  await runCloseFlushes();
  await end();
}

/**
 * Asks the close questions before the page ends: a reason holds the end and shows the close bar,
 * else the flushes run and the end follows. Ends a window close and an update's restart alike.
 */
export function requestPageEnd(end: PageEnd): Promise<void> {
  const reason = closeReason();
  if (reason) {
    heldEnd = end;
    closeStore.setState({ reason });
    return Promise.resolve();
  }
  return flushAndEnd(end);
}

/** The close bar's "Close anyway". */
export function closeAnyway(): Promise<void> {
  const end = heldEnd;
  keepOpen();
  return flushAndEnd(end);
}

export function keepOpen(): void {
  heldEnd = destroyWindow;
  closeStore.setState({ reason: undefined });
}

// A close held for the user who signs out asked about that user's work: the next one starts
// without it.
keptUntilSignOut({ forget: keepOpen });

function onClose(): void {
  void requestPageEnd(destroyWindow);
}

// Until something registers, the page takes no part in closing and the window simply closes.
function installCloseHandler(): void {
  if (handlerInstalled) return;
  handlerInstalled = true;
  window.addEventListener("pagehide", () => void runCloseFlushes());
  onCloseRequested(onClose).catch(() => undefined); // without the event the window closes as usual
}
