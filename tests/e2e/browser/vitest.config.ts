import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts", "../../stand-ins/service/**/*.test.ts"],
    exclude: ["**/node_modules/**", "harness/**"],
    globalSetup: ["./globalSetup.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
    // The files share one stand-in and its request log.
    fileParallelism: false,
  },
});
