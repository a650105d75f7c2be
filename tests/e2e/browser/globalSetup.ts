// Builds the web application (as `npm run build:ui` does) and the core test page and serves both
// from loopback; each test file starts its own service stand-in (`fileStandIn`) for that origin.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { build } from "vite";
import { startStaticServer } from "./staticServer";

const repo = fileURLToPath(new URL("../../../", import.meta.url));

/**
 * Builds with a configuration into a folder of this run, so that runs side by side never meet.
 * Vitest sets NODE_ENV to "test", which would give React's development build (effects run twice
 * under StrictMode); the suite tests the production build that ships.
 */
async function buildInto(configFile: string, outDir: string): Promise<string> {
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build({ configFile, mode: "production", logLevel: "warn", build: { outDir, emptyOutDir: true } });
  } finally {
    process.env.NODE_ENV = nodeEnv;
  }
  return outDir;
}

export default async function setup(project: TestProject) {
  const pages = mkdtempSync(join(tmpdir(), "vantorix-browser-pages-"));
  const app = await buildInto(`${repo}apps/desktop/ui/vite.config.ts`, join(pages, "app"));
  const harness = await buildInto(`${repo}tests/e2e/browser/harness/vite.config.ts`, join(pages, "harness"));
  const frameHarness = await buildInto(
    `${repo}tests/e2e/browser/frameHarness/vite.config.ts`,
    join(pages, "frame-harness"),
  );

  const { origin, server } = await startStaticServer([
    { prefix: "/", folder: app },
    { prefix: "/harness/", folder: harness },
    { prefix: "/frame-harness/", folder: frameHarness },
  ]);
  project.provide("pageOrigin", origin);

  return async () => {
    await new Promise<void>((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
    rmSync(pages, { recursive: true, force: true });
  };
}
