// Starts the accounting-service stand-in and its file store on loopback.
//   npx tsx tests/stand-ins/service/server.ts [fixture.json]
// Ports come from config/local.json (api_url, documents_url). VANTORIX_STANDIN_ORIGINS adds
// comma-separated origins to CORS besides the app's own (a test page served over http).
import { readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { fileURLToPath } from "node:url";
import { corsHeaders, createServiceHandler, APP_ORIGIN } from "./app";
import { createFileStoreHandler } from "./fileStore";
import { readFixture, Store, type Fixture } from "./store";

const here = fileURLToPath(new URL(".", import.meta.url));
export const DEMO_FIXTURE = `${here}fixtures/demo.json`;

export interface StandInOptions {
  /** 0 takes a free port. */
  apiPort: number;
  filesPort: number;
  fixture?: Fixture;
  extraOrigins?: string[];
}

export interface RunningStandIn {
  apiUrl: string;
  documentsUrl: string;
  close: () => Promise<void>;
}

/** Listens on loopback; port 0 takes a free one. Answers the address. */
function listen(server: Server, port: number): Promise<string> {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      const address = server.address();
      resolve(`http://127.0.0.1:${typeof address === "object" && address ? address.port : port}`);
    });
  });
}

const closeServer = (server: Server) =>
  new Promise<void>((resolve) => {
    server.closeAllConnections();
    server.close(() => resolve());
  });

export async function startServiceStandIn(options: StandInOptions): Promise<RunningStandIn> {
  const store = new Store(options.fixture ?? readFixture(DEMO_FIXTURE));
  const allowed = new Set([APP_ORIGIN, ...(options.extraOrigins ?? [])]);
  const report = (error: unknown) => console.error("service stand-in:", error);

  // The store's requests join the service's log; none can come before the service hands out an address.
  const files = createFileStoreHandler(
    (origin) => corsHeaders(origin, allowed),
    (request) => service.controls.log.push(request),
    () => service.controls.filePace,
  );
  const fileServer = createServer((request, response) => void files(request, response).catch(report));
  const documentsUrl = await listen(fileServer, options.filesPort);

  const service = createServiceHandler({ store, extraOrigins: options.extraOrigins, documentsUrl });
  const api = createServer((request, response) => void service.handle(request, response).catch(report));
  const apiUrl = await listen(api, options.apiPort).catch(async (error: unknown) => {
    await closeServer(fileServer);
    throw error;
  });
  return {
    apiUrl,
    documentsUrl,
    close: async () => void (await Promise.all([closeServer(api), closeServer(fileServer)])),
  };
}

function portOf(url: string): number {
  return Number(new URL(url).port);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const config = JSON.parse(readFileSync(`${here}../../../config/local.json`, "utf8")) as {
    api_url: string;
    documents_url: string;
  };
  const fixturePath = process.argv[2] ?? DEMO_FIXTURE;
  const extraOrigins = (process.env.VANTORIX_STANDIN_ORIGINS ?? "").split(",").filter(Boolean);
  const running = await startServiceStandIn({
    apiPort: portOf(config.api_url),
    filesPort: portOf(config.documents_url),
    fixture: readFixture(fixturePath),
    extraOrigins,
  });
  console.log(`service stand-in on ${running.apiUrl}, file store on ${running.documentsUrl}`);
  const stop = () => void running.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
