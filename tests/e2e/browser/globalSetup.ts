// Builds the web application and the core test page, serves both from loopback and starts the
// accounting-service stand-in with CORS for that page's origin.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { TestProject } from "vitest/node";
import { build } from "vite";
import { startServiceStandIn } from "../../stand-ins/service/server";
import { startStaticServer } from "./staticServer";

const repo = fileURLToPath(new URL("../../../", import.meta.url));

declare module "vitest" {
  export interface ProvidedContext {
    pageOrigin: string;
    apiUrl: string;
    documentsUrl: string;
  }
}

const portOf = (url: string) => Number(new URL(url).port);

export default async function setup(project: TestProject) {
  await build({ configFile: `${repo}apps/desktop/ui/vite.config.ts`, logLevel: "warn" });
  await build({ configFile: `${repo}tests/e2e/browser/harness/vite.config.ts` });

  const { origin, server } = await startStaticServer([
    { prefix: "/", folder: `${repo}build/ui-dist` },
    { prefix: "/harness/", folder: `${repo}build/browser-harness` },
  ]);
  const config = JSON.parse(readFileSync(`${repo}config/local.json`, "utf8")) as { api_url: string; documents_url: string };
  const standIn = await startServiceStandIn({
    apiPort: portOf(config.api_url),
    filesPort: portOf(config.documents_url),
    extraOrigins: [origin],
  });
  project.provide("pageOrigin", origin);
  project.provide("apiUrl", standIn.apiUrl);
  project.provide("documentsUrl", standIn.documentsUrl);

  return async () => {
    await standIn.close();
    await new Promise<void>((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
  };
}
