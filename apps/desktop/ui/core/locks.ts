// Edit locks: advisory marks at the service that someone edits a contact or an invoice draft.
// They block nothing; the record revision still catches a conflicting save.
import { useEffect, useState } from "react";
import { addCloseFlush } from "./close";
import { locksPath } from "../records/paths";
import type { Lock } from "../records/types";
import { apiRequest } from "./api";

export type LockAction = "acquire" | "heartbeat" | "release";

export const LOCK_TICK_MS = 60_000;
export const RELEASE_LIMIT_MS = 2_000;

export function lockRequest(action: LockAction, resource: string): Promise<Lock> {
  return apiRequest<Lock>("POST", locksPath(), { action, resource });
}

/** The resources whose lock an answer said is ours, while their form is shown. */
const held = new Set<string>();

/** How many shown forms hold each resource: a form left and opened again overlaps its old self. */
const liveHolds = new Map<string, number>();

// The requests of one resource go one after the other, so that the service sees a release and
// the next acquire in the order in which they were made.
const queues = new Map<string, Promise<unknown>>();

function inTurn<T>(resource: string, send: () => Promise<T>): Promise<T> {
  const previous = queues.get(resource);
  const next = previous ? previous.then(send, send) : send();
  const settled = next.catch(() => undefined);
  queues.set(resource, settled);
  void settled.then(() => {
    if (queues.get(resource) === settled) queues.delete(resource);
  });
  return next;
}

function release(resource: string): Promise<void> {
  return inTurn(resource, () => lockRequest("release", resource)).then(
    () => undefined,
    () => undefined, // a lock left behind runs out at the service
  );
}

/** Releases every held lock at once; ends when all have answered or after 2 s. */
export function releaseAllLocks(): Promise<void> {
  const releases = [...held].map(release);
  held.clear();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => (timer = setTimeout(resolve, RELEASE_LIMIT_MS)));
  return Promise.race([Promise.all(releases).then(() => undefined), limit]).finally(() => clearTimeout(timer));
}

let flushRegistered = false;

function registerFlush(): void {
  if (flushRegistered) return;
  flushRegistered = true;
  addCloseFlush(releaseAllLocks);
}

/**
 * Holds the lock of a resource from now until the returned stop: acquire at once, renew every
 * 60 s, acquire again at once when a renewal finds it lost, and release at the stop unless
 * another shown form holds the same resource. Each answer goes to `onAnswer` until the stop;
 * failures are left to the next tick.
 */
export function holdLock(resource: string, onAnswer: (lock: Lock) => void): () => void {
  registerFlush();
  liveHolds.set(resource, (liveHolds.get(resource) ?? 0) + 1);
  let gone = false;
  let last: Lock | undefined;
  const request = (action: LockAction) => inTurn(resource, () => lockRequest(action, resource));

  const take = (lock: Lock) => {
    if (gone) {
      // An answer from after the form went; a form shown again on the same record keeps it.
      if (lock.held && !liveHolds.has(resource)) void release(resource);
      return;
    }
    last = lock;
    if (lock.held) held.add(resource);
    onAnswer(lock);
  };

  const tick = async () => {
    try {
      const renewing = last?.held === true;
      let lock = await request(renewing ? "heartbeat" : "acquire");
      if (renewing && !lock.held) lock = await request("acquire");
      take(lock);
    } catch {
      // the next tick tries again; a failing service only means no holder is shown
    }
  };

  void tick();
  const timer = setInterval(() => void tick(), LOCK_TICK_MS);
  return () => {
    gone = true;
    clearInterval(timer);
    const others = (liveHolds.get(resource) ?? 1) - 1;
    if (others > 0) {
      liveHolds.set(resource, others);
      return;
    }
    liveHolds.delete(resource);
    held.delete(resource);
    void release(resource);
  };
}

export interface LockHolder {
  by: string;
  since?: string;
}

/** Holds the lock of a resource while the form is shown; answers another user's hold. */
export function useEditLock(resource: string | undefined): { heldBy?: LockHolder } {
  const [answer, setAnswer] = useState<{ resource: string; lock: Lock }>();

  useEffect(() => {
    if (!resource) return;
    const stop = holdLock(resource, (lock) => setAnswer({ resource, lock }));
    return () => {
      stop();
      setAnswer(undefined);
    };
  }, [resource]);

  const lock = answer && answer.resource === resource ? answer.lock : undefined;
  if (!lock || lock.held || !lock.by) return {};
  return { heldBy: { by: lock.by, since: lock.since ?? undefined } };
}
