// The close test page: the close bar above a form that keeps its draft, with a slow flush.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/close-harness/",
  logLevel: "warn",
  plugins: [react(), tailwindcss()],
  build: { target: "es2022" },
});
