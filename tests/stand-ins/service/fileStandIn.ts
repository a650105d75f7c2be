// The stand-in of one test file of the browser suite: started when the file first imports this,
// on free ports with CORS for the suite's page origin, and closed after the file's tests. Files run
// side by side, each with its own data and request log.
import { afterAll, inject } from "vitest";
import { startServiceStandIn } from "./server";

declare module "vitest" {
  export interface ProvidedContext {
    /** The origin of the browser suite's pages, which its globalSetup serves. */
    pageOrigin: string;
  }
}

const running = await startServiceStandIn({ apiPort: 0, filesPort: 0, extraOrigins: [inject("pageOrigin")] });
afterAll(() => running.close());

export const { apiUrl, documentsUrl } = running;
