// The frame test page: the frame with screens made for the tests, and the close bar above a
// form that keeps its draft.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/frame-harness/",
  logLevel: "warn",
  plugins: [react(), tailwindcss()],
  build: { target: "es2022" },
});
