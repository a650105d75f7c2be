// Debian's Chromium driven by playwright-core, a fake of the native side, and the stand-in's
// test controls.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, inject } from "vitest";

export const CHROMIUM = "/usr/bin/chromium";

const ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface Browser {
  context: BrowserContext;
  close: () => Promise<void>;
}

/** A headless Chromium on a fresh user-data folder of its own. */
export async function launchBrowser(): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), "vantorix-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * The browser of one test file: launched before its tests and closed after them (with every page
 * it opened), the service stand-in reset before each test.
 */
export function useSuiteBrowser(): Pick<Browser, "context"> {
  let launched: Browser | undefined;
  beforeAll(async () => {
    launched = await launchBrowser();
  });
  afterAll(async () => {
    await launched?.close();
  });
  beforeEach(async () => {
    await service.reset();
  });
  return {
    get context() {
      if (!launched) throw new Error("the suite's browser is used before it was launched");
      return launched.context;
    },
  };
}

/** What a fake native command answers: a rejection with a plain string when given, else the value. */
export interface NativeAnswer {
  value?: unknown;
  reject?: string;
}

export interface NativeFake {
  api_url?: NativeAnswer;
  api_token?: NativeAnswer;
  [command: string]: NativeAnswer | undefined;
}

export function signedInAs(token: string): NativeFake {
  return { api_url: { value: inject("apiUrl") }, api_token: { value: token } };
}

/**
 * Installs window.__VANTORIX_IPC__ before any page script runs. Commands without an answer
 * reject with "unknown command"; every invocation is kept in window.__NATIVE_CALLS__.
 */
export async function installNativeFake(page: Page, answers: NativeFake): Promise<void> {
  await page.addInitScript((given: Record<string, NativeAnswer>) => {
    const calls: { command: string; payload: unknown }[] = [];
    Object.assign(window, { __NATIVE_CALLS__: calls });
    Object.assign(window, {
      __VANTORIX_IPC__: {
        invoke(command: string, payload?: unknown) {
          calls.push({ command, payload });
          const answer = given[command];
          if (!answer) return Promise.reject("unknown command");
          return answer.reject !== undefined ? Promise.reject(answer.reject) : Promise.resolve(answer.value);
        },
        subscribe() {
          return () => undefined;
        },
      },
    });
  }, answers as Record<string, NativeAnswer>);
}

export async function nativeCalls(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    ((window as unknown as { __NATIVE_CALLS__: { command: string }[] }).__NATIVE_CALLS__ ?? []).map((call) => call.command),
  );
}

/** The test controls of the service stand-in. */
export const service = {
  async control(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(`${inject("apiUrl")}/__control/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`stand-in control ${path} answered ${response.status}`);
    return response.status === 204 ? undefined : response.json();
  },
  reset: () => service.control("POST", "reset"),
  log: () => service.control("GET", "log") as Promise<{ method: string; path: string; origin?: string; userId?: string }[]>,
  /** A direct call of the service as the holder of a token (another user, another window). */
  async call(token: string, method: string, path: string, body?: unknown): Promise<{ status: number; body: unknown }> {
    const response = await fetch(`${inject("apiUrl")}/v1${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    return { status: response.status, body: text ? JSON.parse(text) : undefined };
  },
};

export function harnessUrl(query: Record<string, string>): string {
  return `${inject("pageOrigin")}/harness/?${new URLSearchParams(query)}`;
}
