// Starts the real executable under WebKitWebDriver with a data folder of its own, so each test
// sees a fresh user. The display and the session bus come from the suite's runner script.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, chmodSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { newSession, waitFor, type Session } from "./webdriver";

export const executable = process.env.VANTORIX_EXE ?? "";

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => resolve(typeof address === "object" && address ? address.port : 0));
    });
  });
}

export interface App {
  session: Session;
  dataHome: string;
  /** The data folder of the application inside dataHome. */
  dataFolder: string;
  /** The executable's process id. */
  pid(): number;
  /** Resolves with the executable's exit code once it has ended. */
  exitCode(timeoutMs?: number): Promise<number>;
  /** Ends the driver and the executable; the data home stays for a restart when `keepData` is set. */
  close(keepData?: boolean): Promise<void>;
}

export interface StartOptions {
  /** Runs before the executable starts, with the data folder that it will use. */
  prepare?: (dataFolder: string) => void;
  env?: Record<string, string>;
  /** The data home of an earlier start (kept by its close), for a restart of the same user. */
  dataHome?: string;
  /** Another executable than the one under test (a benchmark compares builds). */
  executable?: string;
  /** The executable's working folder (where the native file dialogs open). */
  cwd?: string;
}

export async function startApp(options: StartOptions = {}): Promise<App> {
  const binary = options.executable ?? executable;
  if (!binary) throw new Error("VANTORIX_EXE names the executable under test");
  const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), "vantorix-window-"));
  const dataFolder = join(dataHome, "app.vantorix.desktop");
  options.prepare?.(dataFolder);

  // The driver starts this wrapper, which keeps the executable's exit code for the test.
  const exitFile = join(dataHome, "exit-code");
  rmSync(exitFile, { force: true });
  const pidFile = join(dataHome, "pid");
  const wrapper = join(dataHome, "launch.sh");
  // The start's time in ns since the epoch is kept for the benchmarks that time from exec.
  writeFileSync(
    wrapper,
    `#!/bin/sh\ndate +%s%N > "${join(dataHome, "exec-time")}"\n${options.cwd ? `cd "${options.cwd}"\n` : ""}"${binary}" "$@" &\necho $! > "${pidFile}"\nwait $!\necho $? > "${exitFile}"\n`,
  );
  chmodSync(wrapper, 0o755);

  const port = await freePort();
  const driver: ChildProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, VANTORIX_LOG: "warn", NO_AT_BRIDGE: "1", ...options.env },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const base = `http://127.0.0.1:${port}`;
  await waitFor("WebKitWebDriver", async () => ((await fetch(`${base}/status`)).ok ? true : undefined));
  const session = await newSession(base, wrapper);
  await waitFor("the page", async () => ((await session.title()) === "Vantorix" ? true : undefined));

  return {
    session,
    dataHome,
    dataFolder,
    pid: () => Number(readFileSync(pidFile, "utf8")),
    exitCode: (timeoutMs = 10_000) =>
      waitFor(
        "the executable to exit",
        async () => (existsSync(exitFile) ? Number(readFileSync(exitFile, "utf8").trim()) : undefined),
        timeoutMs,
      ),
    async close(keepData = false) {
      await session.delete();
      const ended = new Promise((resolve) => driver.once("exit", resolve));
      driver.kill();
      await ended;
      // The executable outlives the driver when the test left it running.
      if (existsSync(pidFile) && !existsSync(exitFile)) {
        try {
          process.kill(Number(readFileSync(pidFile, "utf8")), "SIGKILL");
        } catch {
          // already gone
        }
      }
      if (keepData) return;
      // The web view's helper processes may still be writing their caches for a while after the
      // executable ended (longer on a loaded machine): the folder goes once they are gone.
      await endProcessesStartedWith(dataHome);
      rmSync(dataHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

/** The processes started with this data home: the driver, the executable and its helpers (the web view's processes). */
export function startedWith(dataHome: string): number[] {
  const marker = `XDG_DATA_HOME=${dataHome}\0`;
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker);
      } catch {
        return false; // gone meanwhile, or not ours to read
      }
    })
    .map(Number);
}

const helpersGone = (dataHome: string) => async () => (startedWith(dataHome).length ? undefined : true);

/** Waits for them to end on their own, then ends those left. */
async function endProcessesStartedWith(dataHome: string): Promise<void> {
  try {
    await waitFor("the helper processes of the start to end", helpersGone(dataHome), 10_000);
  } catch {
    for (const pid of startedWith(dataHome)) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // already gone
      }
    }
    await waitFor("the helper processes of the start to be ended", helpersGone(dataHome), 5_000);
  }
}

/** Invokes a command from the page; answers { ok, value } or { ok: false, error }. */
export function invokeFromPage(session: Session, command: string, args: unknown = {}) {
  return session.executeAsync<{ ok: boolean; value?: unknown; error?: unknown }>(
    `const done = arguments[arguments.length - 1];
     window.__VANTORIX_IPC__.invoke(arguments[0], arguments[1])
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    [command, args],
  );
}
