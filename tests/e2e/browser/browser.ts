// Debian's Chromium driven by playwright-core, and the stand-in's test controls.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type BrowserContext } from "playwright-core";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, inject } from "vitest";
import { apiUrl } from "../../stand-ins/service/fileStandIn";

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
 * it opened), the service stand-in reset before each test. The pages a test opened are closed after
 * it: a page left open would go on reading (a reload after its run) and use up the answers the next
 * test scripted.
 */
export function useSuiteBrowser(): Pick<Browser, "context"> {
  let launched: Browser | undefined;
  let kept = new Set<Page>();
  beforeAll(async () => {
    launched = await launchBrowser();
  });
  afterAll(async () => {
    await launched?.close();
  });
  beforeEach(async () => {
    kept = new Set(launched?.context.pages());
    await service.reset();
  });
  afterEach(async () => {
    const opened = launched?.context.pages().filter((page) => !kept.has(page)) ?? [];
    await Promise.all(opened.map((page) => page.close()));
  });
  return {
    get context() {
      if (!launched) throw new Error("the suite's browser is used before it was launched");
      return launched.context;
    },
  };
}

/** The test controls of the file's service stand-in. */
export const service = {
  async control(method: string, path: string, body?: unknown): Promise<unknown> {
    const response = await fetch(`${apiUrl}/__control/${path}`, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`stand-in control ${path} answered ${response.status}`);
    return response.status === 204 ? undefined : response.json();
  },
  reset: () => service.control("POST", "reset"),
  log: () =>
    service.control("GET", "log") as Promise<{ method: string; path: string; origin?: string; userId?: string }[]>,
  /** A direct call of the service as the holder of a token (another user, another window). */
  async call(token: string, method: string, path: string, body?: unknown): Promise<{ status: number; body: unknown }> {
    const response = await fetch(`${apiUrl}/v1${path}`, {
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
