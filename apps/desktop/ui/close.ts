// The window's close request: registered questions may hold it (unsaved drafts, a running
// import), registered flushes get a last, bounded moment to tidy up (edit-lock release).
import { create } from "zustand";
import { destroyWindow, onCloseRequested } from "./core/native";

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
  const running = [...flushes].map((flush) => Promise.resolve().then(flush).catch(() => undefined));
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

async function flushAndDestroy(): Promise<void> {
  await runCloseFlushes();
  await destroyWindow();
}

/** The close bar's "Close anyway". */
export function closeAnyway(): Promise<void> {
  closeStore.setState({ reason: undefined });
  return flushAndDestroy();
}

export function keepOpen(): void {
  closeStore.setState({ reason: undefined });
}

function onClose(): void {
  const reason = closeReason();
  if (reason) {
    closeStore.setState({ reason });
    return;
  }
  void flushAndDestroy();
}

// Until something registers, the page takes no part in closing and the window simply closes.
function installCloseHandler(): void {
  if (handlerInstalled) return;
  handlerInstalled = true;
  window.addEventListener("pagehide", () => void runCloseFlushes());
  onCloseRequested(onClose).catch(() => undefined); // without the event the window closes as usual
}
