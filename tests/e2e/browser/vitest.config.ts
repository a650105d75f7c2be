import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  // Vite and Vitest caches stay with the repository's packages, out of the work tree.
  cacheDir: fileURLToPath(new URL("../../../node_modules/.vite/browser-suite", import.meta.url)),
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts", "../../stand-ins/service/**/*.test.ts", "../../stand-ins/bexio/**/*.test.ts"],
    exclude: ["**/node_modules/**", "harness/**"],
    globalSetup: ["./globalSetup.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
    // A poll waits for what the page does next; Vitest's own second is less than a loaded two-core
    // machine may take for it (a page's first reads once it opened, for one).
    expect: { poll: { timeout: 10_000 } },
    // Each file has its own stand-ins and browser, so files run side by side, as many as there are
    // cores: with more, a loaded two-core machine ran the page's own work too slowly for its time limits.
    maxWorkers: availableParallelism(),
  },
});
