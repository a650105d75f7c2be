import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Me } from "../records/types";
import type { ExportContext } from "./runExport";

const invoke = vi.fn();
vi.mock("../core/native", () => ({ invoke, invokeWithBody: vi.fn() }));
const flushes = new Set<() => Promise<void>>();
vi.mock("../core/close", () => ({
  addCloseFlush: (flush: () => Promise<void>) => {
    flushes.add(flush);
    return () => flushes.delete(flush);
  },
}));
// The run itself: it reports a step and then waits until it is stopped, as a long download does.
const runExport = vi.fn(async (context: ExportContext & { run: number }) => {
  context.progress({ step: "files", done: 0, total: 1 });
  await new Promise((resolve) => context.signal.addEventListener("abort", resolve));
  return { files: 3, failures: ["files/a.pdf: export.stopped"] };
});
vi.mock("./runExport", async (original) => ({ ...(await original<object>()), runExport }));
vi.mock("./exportContext", () => ({
  exportContextOf: (
    me: Me,
    readme: string,
    target: { run: number; signal: AbortSignal },
    progress: ExportContext["progress"],
  ) => ({
    me,
    readme,
    progress,
    ...target,
  }),
}));

const { exportStore, startExport } = await import("./exportStore");
const { forgetSignedIn, stopSignedInWork } = await import("../base/signOut");

const me = {
  userId: "u-1",
  email: "anna@example.ch",
  groups: ["admin"],
  tenant: { name: "Alpenblick GmbH", modules: [] },
} as unknown as Me;
const readme = () => "read me";
const begun = { folder: "/home/anna/Vantorix Alpenblick GmbH 2025-03-01", run: 4 };
const runningNow = () => vi.waitUntil(() => exportStore.getState().step !== undefined);

beforeEach(async () => {
  await stopSignedInWork();
  forgetSignedIn();
  invoke.mockReset();
  runExport.mockClear();
});

describe("the export under way", () => {
  it("is the session's: a second start while it runs opens no dialog and starts no run", async () => {
    invoke.mockResolvedValue(begun);
    const first = startExport(me, readme);
    await runningNow();
    await startExport(me, readme);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(runExport).toHaveBeenCalledTimes(1);
    expect(exportStore.getState()).toMatchObject({ running: true, step: { step: "files" } });
    expect(runExport.mock.calls[0][0].run).toBe(4);

    await stopSignedInWork();
    await first;
    expect(exportStore.getState()).toMatchObject({ running: false, result: { ...begun, files: 3 } });
  });

  it("stops at sign-out before the session goes, and is forgotten after it", async () => {
    invoke.mockResolvedValue(begun);
    const started = startExport(me, readme);
    await runningNow();
    const signal = runExport.mock.calls[0][0].signal;
    await stopSignedInWork();
    expect(signal.aborted).toBe(true);
    await started; // ended by the time the stop settled
    forgetSignedIn();
    expect(exportStore.getState()).toEqual({ running: false, step: undefined, result: undefined, error: undefined });
  });

  it("stops when the window closes, through a close flush held only while it runs", async () => {
    invoke.mockResolvedValue(begun);
    const started = startExport(me, readme);
    await runningNow();
    expect(flushes.size).toBe(1);
    await Promise.all([...flushes].map((flush) => flush()));
    expect(runExport.mock.calls[0][0].signal.aborted).toBe(true);
    await started;
    expect(flushes.size).toBe(0);
  });

  it("that outlives its sign-out (a write that never answers) shows nothing to the next user and holds back none of their exports", async () => {
    let answerLate: () => void = () => undefined;
    runExport.mockImplementationOnce(async (context) => {
      context.progress({ step: "files", done: 0, total: 1 });
      await new Promise<void>((resolve) => (answerLate = resolve)); // deaf to the stop
      context.progress({ step: "files", done: 1, total: 1 });
      throw new Error("export.writeFailed"); // its errors.txt, refused once the run has ended
    });
    invoke.mockResolvedValueOnce(begun);
    const annas = startExport(me, readme);
    await runningNow();
    void stopSignedInWork(); // the sign-out goes on without it once its wait is over
    forgetSignedIn();

    const next = { folder: "/home/chiara/Vantorix Seeblick AG 2025-03-01", run: 5 };
    invoke.mockResolvedValueOnce(next);
    const chiaras = startExport({ ...me, userId: "u-2", email: "chiara@example.ch" }, readme);
    await runningNow();
    expect(runExport.mock.calls[1][0].run).toBe(5);
    answerLate();
    await annas;
    expect(exportStore.getState()).toMatchObject({
      running: true,
      step: { done: 0 },
      result: undefined,
      error: undefined,
    });

    await stopSignedInWork();
    await chiaras;
    expect(exportStore.getState()).toMatchObject({ running: false, result: { ...next, files: 3 }, error: undefined });
  });

  it("exports nothing into a folder chosen while the user signed out", async () => {
    let choose: (answer: unknown) => void = () => undefined;
    invoke.mockReturnValue(new Promise((resolve) => (choose = resolve)));
    const started = startExport(me, readme);
    forgetSignedIn();
    choose(begun);
    await started;
    expect(runExport).not.toHaveBeenCalled();
    expect(exportStore.getState().running).toBe(false);
  });
});
