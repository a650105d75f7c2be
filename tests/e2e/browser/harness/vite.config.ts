// The core test page: the web application's own core modules on a page of their own, built
// beside the application for the browser suite.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/harness/",
  logLevel: "warn",
  plugins: [react(), tailwindcss()],
  build: { outDir: fileURLToPath(new URL("../../../../build/browser-harness", import.meta.url)), target: "es2022" },
});
