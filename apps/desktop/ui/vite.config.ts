import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { documentFontAssets } from "./documentFontAssets";
import { pdfjsAssets } from "./pdfjsAssets";

const root = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root,
  base: "/",
  plugins: [react(), tailwindcss(), pdfjsAssets(), documentFontAssets()],
  build: {
    outDir: fileURLToPath(new URL("../../../build/ui-dist", import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: "es2022",
    modulePreload: { polyfill: false },
    // One script bundle: a dynamic import stays inside it, as a module evaluated on first use.
    rolldownOptions: { output: { codeSplitting: false } },
  },
  test: {
    root,
    include: ["**/*.test.ts", "**/*.test.tsx"],
    environment: "node",
    // Some tests check against outside tools (Python's csv and zipfile, zip, pdftoppm), whose start
    // takes seconds on a loaded machine.
    testTimeout: 30_000,
  },
});
