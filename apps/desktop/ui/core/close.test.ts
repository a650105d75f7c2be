import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const native = vi.hoisted(() => ({
  closeHandler: undefined as (() => void) | undefined,
  onCloseRequested: vi.fn(),
  destroyWindow: vi.fn(),
}));

vi.mock("./native", () => ({
  onCloseRequested: native.onCloseRequested,
  destroyWindow: native.destroyWindow,
}));

type CloseModule = typeof import("./close");
let close: CloseModule;
let page: EventTarget;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.resetModules();
  page = new EventTarget();
  vi.stubGlobal("window", page);
  native.closeHandler = undefined;
  native.onCloseRequested.mockReset().mockImplementation(async (handler: () => void) => {
    native.closeHandler = handler;
    return () => undefined;
  });
  native.destroyWindow.mockReset().mockResolvedValue(undefined);
  close = await import("./close");
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** A flush that ends when told to, recording when it started. */
function heldFlush(log: string[], name: string) {
  let finish!: () => void;
  const flush = vi.fn(() => {
    log.push(`start ${name}`);
    return new Promise<void>((resolve) => (finish = resolve));
  });
  return { flush, finish: () => finish() };
}

describe("the close flushes", () => {
  it("start together and end when the last one ends", async () => {
    const log: string[] = [];
    const first = heldFlush(log, "a");
    const second = heldFlush(log, "b");
    close.addCloseFlush(first.flush);
    close.addCloseFlush(second.flush);
    let ended = false;
    void close.runCloseFlushes().then(() => (ended = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["start a", "start b"]);
    first.finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(ended).toBe(false);
    second.finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(ended).toBe(true);
  });

  it("ignore a failing flush and give up on a hanging one after 2 s", async () => {
    close.addCloseFlush(() => Promise.reject(new Error("service gone")));
    close.addCloseFlush(() => {
      throw new Error("thrown at once");
    });
    close.addCloseFlush(() => new Promise<void>(() => undefined));
    let ended = false;
    void close.runCloseFlushes().then(() => (ended = true));
    await vi.advanceTimersByTimeAsync(1_999);
    expect(ended).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ended).toBe(true);
  });

  it("run, without being awaited, when the page is hidden", async () => {
    const flush = vi.fn(async () => undefined);
    close.addCloseFlush(flush);
    page.dispatchEvent(new Event("pagehide"));
    await vi.advanceTimersByTimeAsync(0);
    expect(flush).toHaveBeenCalledOnce();
  });

  it("an unregistered flush no longer runs", async () => {
    const flush = vi.fn(async () => undefined);
    close.addCloseFlush(flush)();
    await close.runCloseFlushes();
    expect(flush).not.toHaveBeenCalled();
  });
});

describe("the window's close request", () => {
  it("is left to the shell until something registers", async () => {
    expect(native.onCloseRequested).not.toHaveBeenCalled();
    close.addCloseQuestion(() => undefined);
    close.addCloseFlush(async () => undefined);
    expect(native.onCloseRequested).toHaveBeenCalledOnce();
  });

  it("without a reason runs the flushes, then destroys the window", async () => {
    const log: string[] = [];
    const lockRelease = heldFlush(log, "locks");
    close.addCloseQuestion(() => undefined);
    close.addCloseFlush(lockRelease.flush);
    native.destroyWindow.mockImplementation(async () => void log.push("destroy"));
    native.closeHandler!();
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["start locks"]);
    lockRelease.finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["start locks", "destroy"]);
    expect(close.closeStore.getState().reason).toBeUndefined();
  });

  it("is held with the first reason in registration order, and nothing is flushed", async () => {
    const flush = vi.fn(async () => undefined);
    const later = vi.fn(() => "bexioImport.closeQuestion");
    close.addCloseQuestion(() => undefined);
    close.addCloseQuestion(() => "common.kept.closeQuestion");
    close.addCloseQuestion(later);
    close.addCloseFlush(flush);
    native.closeHandler!();
    await vi.advanceTimersByTimeAsync(2_500);
    expect(close.closeStore.getState().reason).toBe("common.kept.closeQuestion");
    expect(later).not.toHaveBeenCalled();
    expect(flush).not.toHaveBeenCalled();
    expect(native.destroyWindow).not.toHaveBeenCalled();
  });

  it("asks again at the next request: a question removed meanwhile no longer holds it", async () => {
    const remove = close.addCloseQuestion(() => "common.kept.closeQuestion");
    native.closeHandler!();
    close.keepOpen();
    expect(close.closeStore.getState().reason).toBeUndefined();
    remove();
    native.closeHandler!();
    await vi.advanceTimersByTimeAsync(0);
    expect(native.destroyWindow).toHaveBeenCalledOnce();
  });

  it("closes anyway after the flushes, at most 2 s later", async () => {
    close.addCloseQuestion(() => "common.kept.closeQuestion");
    close.addCloseFlush(() => new Promise<void>(() => undefined));
    native.closeHandler!();
    void close.closeAnyway();
    expect(close.closeStore.getState().reason).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1_999);
    expect(native.destroyWindow).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(native.destroyWindow).toHaveBeenCalledOnce();
  });

  it("is forgotten at sign-out: the next user's close is not held by the last one's question", async () => {
    const { forgetSignedIn } = await import("../base/signOut");
    close.addCloseQuestion(() => "common.kept.closeQuestion");
    native.closeHandler!();
    forgetSignedIn();
    expect(close.closeStore.getState().reason).toBeUndefined();
  });

  it("a failed subscription leaves the window to close as usual", async () => {
    native.onCloseRequested.mockRejectedValue("unknown command");
    close.addCloseQuestion(() => "common.kept.closeQuestion");
    await vi.advanceTimersByTimeAsync(0);
    expect(native.closeHandler).toBeUndefined();
  });
});

describe("an update's restart", () => {
  it("is held by the same questions; closing anyway releases the locks, then restarts instead of closing", async () => {
    const log: string[] = [];
    const lockRelease = heldFlush(log, "locks");
    close.addCloseQuestion(() => "common.kept.closeQuestion");
    close.addCloseFlush(lockRelease.flush);
    const restart = vi.fn(async () => void log.push("restart"));
    await close.requestPageEnd(restart);
    expect(close.closeStore.getState().reason).toBe("common.kept.closeQuestion");
    expect(log).toEqual([]);
    void close.closeAnyway();
    await vi.advanceTimersByTimeAsync(0);
    lockRelease.finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(["start locks", "restart"]);
    expect(native.destroyWindow).not.toHaveBeenCalled();
  });

  it("kept open, it does not happen, and the next window close closes the window", async () => {
    const restart = vi.fn(async () => undefined);
    const remove = close.addCloseQuestion(() => "common.kept.closeQuestion");
    await close.requestPageEnd(restart);
    close.keepOpen();
    remove();
    native.closeHandler!();
    await vi.advanceTimersByTimeAsync(0);
    expect(restart).not.toHaveBeenCalled();
    expect(native.destroyWindow).toHaveBeenCalledOnce();
  });

  it("with nothing holding it, follows the flushes at once", async () => {
    const restart = vi.fn(async () => undefined);
    close.addCloseQuestion(() => undefined);
    await close.requestPageEnd(restart);
    expect(restart).toHaveBeenCalledOnce();
    expect(close.closeStore.getState().reason).toBeUndefined();
  });
});
