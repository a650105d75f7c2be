// The edit-lock ticks against a scripted service: acquire, renewal, a lost lock, late answers
// and the bounded release at close.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Lock } from "../records/types";

const apiRequest = vi.fn();
const addCloseFlush = vi.fn();
vi.mock("./api", () => ({ apiRequest }));
vi.mock("./close", () => ({ addCloseFlush }));

type Answer = Lock | Error | "hang";

/** Answers lock requests in order from a script; every request is noted as "action resource". */
function service(script: Answer[]) {
  const sent: string[] = [];
  apiRequest.mockImplementation((_method: string, _path: string, body: { action: string; resource: string }) => {
    sent.push(`${body.action} ${body.resource}`);
    const answer = script.shift() ?? { held: false };
    if (answer === "hang") return new Promise(() => undefined);
    return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
  });
  return sent;
}

async function fresh() {
  vi.resetModules();
  return import("./locks");
}

const mine: Lock = { held: true };
const beats: Lock = { held: false, by: "u-beat", since: "2025-03-10T08:15:00Z" };

beforeEach(() => {
  vi.useFakeTimers();
  apiRequest.mockReset();
  addCloseFlush.mockReset();
});

afterEach(() => vi.useRealTimers());

describe("holdLock", () => {
  it("acquires at once, renews every minute while held and releases at the stop", async () => {
    const { holdLock } = await fresh();
    const sent = service([mine, mine, mine]);
    const answers: Lock[] = [];
    const stop = holdLock("invoice:i-7", (lock) => answers.push(lock));
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(["acquire invoice:i-7"]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sent).toEqual(["acquire invoice:i-7", "heartbeat invoice:i-7", "heartbeat invoice:i-7"]);
    stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sent.at(-1)).toBe("release invoice:i-7");
    expect(sent).toHaveLength(4);
    expect(answers).toEqual([mine, mine, mine]);
  });

  it.each([
    [
      "a renewal that finds the lock lost acquires again at once",
      [mine, { held: false }, beats],
      ["acquire", "heartbeat", "acquire"],
      [mine, beats],
    ],
    ["another user's hold is asked for again, not renewed", [beats, beats], ["acquire", "acquire"], [beats, beats]],
    ["a failed tick is left to the next one", [new Error("unreachable"), mine], ["acquire", "acquire"], [mine]],
  ] as const)("%s", async (_, script, actions, answers) => {
    const { holdLock } = await fresh();
    const sent = service([...script]);
    const taken: Lock[] = [];
    holdLock("contact:c-1", (lock) => taken.push(lock));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(sent.map((request) => request.split(" ")[0])).toEqual(actions);
    expect(taken).toEqual(answers);
  });

  it("answers a held lock that arrives after the stop with a release, and passes it on no more", async () => {
    const { holdLock } = await fresh();
    let answerAcquire!: (lock: Lock) => void;
    const sent: string[] = [];
    apiRequest.mockImplementation((_m: string, _p: string, body: { action: string }) => {
      sent.push(body.action);
      return body.action === "acquire"
        ? new Promise((resolve) => (answerAcquire = resolve))
        : Promise.resolve({ held: false });
    });
    const taken: Lock[] = [];
    const stop = holdLock("contact:c-1", (lock) => taken.push(lock));
    stop();
    answerAcquire(mine);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual(["acquire", "release", "release"]);
    expect(taken).toEqual([]);
  });

  it("keeps the lock for a form shown again on the same record before the old one's answers came", async () => {
    const { holdLock } = await fresh();
    const waiting: ((lock: Lock) => void)[] = [];
    const sent: string[] = [];
    apiRequest.mockImplementation((_m: string, _p: string, body: { action: string }) => {
      sent.push(body.action);
      return new Promise((resolve) => waiting.push(resolve));
    });
    const answerNext = async (lock: Lock) => {
      waiting.shift()!(lock);
      await vi.advanceTimersByTimeAsync(0);
    };
    const taken: Lock[] = [];
    holdLock("invoice:i-7", () => undefined)(); // shown and left at once
    holdLock("invoice:i-7", (lock) => taken.push(lock));
    // one request at a time, in the order made
    expect(sent).toEqual(["acquire"]);
    await answerNext(mine);
    expect(sent).toEqual(["acquire", "release"]);
    await answerNext({ held: false });
    expect(sent).toEqual(["acquire", "release", "acquire"]);
    await answerNext(mine);
    // the late held answer of the first form sends no release: the second one holds the lock
    expect(sent).toEqual(["acquire", "release", "acquire"]);
    expect(taken).toEqual([mine]);
  });
});

describe("releaseAllLocks", () => {
  it("releases every held lock at once and never waits longer than 2 s", async () => {
    const { holdLock, releaseAllLocks } = await fresh();
    const sent = service([mine, beats, mine, "hang", new Error("gone")]);
    holdLock("contact:c-1", () => undefined);
    holdLock("contact:c-2", () => undefined);
    holdLock("invoice:i-7", () => undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(addCloseFlush).toHaveBeenCalledTimes(1);
    expect(addCloseFlush).toHaveBeenCalledWith(releaseAllLocks);

    let done = false;
    void releaseAllLocks().then(() => (done = true));
    expect(sent.slice(3)).toEqual(["release contact:c-1", "release invoice:i-7"]);
    await vi.advanceTimersByTimeAsync(1_999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);

    // the set is empty afterwards: a second flush sends nothing
    await releaseAllLocks();
    expect(sent).toHaveLength(5);
  });
});
