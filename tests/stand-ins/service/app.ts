// The stand-in of the accounting service: CORS on every answer, the test controls under
// "/__control", and the resources under "/v1" for the holder of a known bearer token.
import type { IncomingMessage, ServerResponse } from "node:http";
import { Controls, type Script } from "./controls";
import {
  errorReply,
  isObject,
  preflightHeaders,
  readBytes,
  Router,
  send,
  ServiceError,
  type Json,
  type Reply,
} from "./http";
import { coreRoutes } from "./resources/core";
import { crmRoutes } from "./resources/crm";
import { billingRoutes } from "./resources/invoices";
import { paymentRoutes } from "./resources/payments";
import { productRoutes } from "./resources/products";
import { recurringRoutes } from "./resources/recurring";
import { accountingRoutes } from "./resources/accounting";
import { chartRoutes } from "./resources/chart";
import { fiscalYearRoutes } from "./resources/fiscalYears";
import { postingRoutes } from "./resources/postings";
import { reportRoutes } from "./resources/reports";
import { unitRoutes } from "./resources/units";
import { bankRoutes } from "./resources/bank";
import { vatRoutes } from "./resources/vat";
import { clearFiles } from "./fileStore";
import { isFixture, type Store } from "./store";

export const APP_ORIGIN = "vantorix://localhost";

export interface ServiceOptions {
  store: Store;
  /** Origins allowed besides the app's own (the browser suite's page in test mode). */
  extraOrigins?: string[];
  /** Base address of the file store, for upload and download addresses. */
  documentsUrl: string;
}

export function corsHeaders(origin: string | undefined, allowed: Set<string>): Record<string, string> {
  if (!origin || !allowed.has(origin)) return {};
  return {
    "Access-Control-Allow-Origin": origin,
    "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE",
    "Access-Control-Allow-Headers": "Authorization, Content-Type, X-Vantorix-Via",
    Vary: "Origin",
  };
}

function parseBody(bytes: Buffer): Json | undefined {
  if (bytes.length === 0) return undefined;
  try {
    return JSON.parse(bytes.toString("utf8")) as Json;
  } catch {
    throw new ServiceError(400, "common.invalidBody");
  }
}

function bearer(request: IncomingMessage): string | undefined {
  const header = request.headers.authorization;
  return header?.startsWith("Bearer ") ? header.slice("Bearer ".length) : undefined;
}

function scriptOf(body: Json | undefined): Script {
  if (!isObject(body)) throw new ServiceError(400, "common.invalidBody");
  const base = {
    count: typeof body.count === "number" ? body.count : 1,
    method: typeof body.method === "string" ? body.method : undefined,
    path: typeof body.path === "string" ? body.path : undefined,
  };
  if (body.drop === true) return { ...base, kind: "drop" };
  if (body.hold === true) return { ...base, kind: "hold" };
  if (typeof body.status !== "number") throw new ServiceError(400, "common.invalidBody");
  return {
    ...base,
    kind: "answer",
    status: body.status,
    body: body.body,
    text: typeof body.text === "string" ? body.text : undefined,
  };
}

export function createServiceHandler(options: ServiceOptions) {
  const { store } = options;
  const controls = new Controls();
  const allowed = new Set([APP_ORIGIN, ...(options.extraOrigins ?? [])]);
  const router = new Router().add(
    ...coreRoutes(),
    ...crmRoutes(),
    ...billingRoutes(),
    ...paymentRoutes(),
    ...productRoutes(),
    ...recurringRoutes(),
    ...accountingRoutes(options.documentsUrl),
    ...chartRoutes(),
    ...fiscalYearRoutes(),
    ...unitRoutes(),
    ...postingRoutes(),
    ...reportRoutes(),
    ...vatRoutes(),
    ...bankRoutes(),
  );

  function userOf(request: IncomingMessage): string | undefined {
    const token = bearer(request);
    return token === undefined ? undefined : store.sessionOf(token)?.user.userId;
  }

  function control(method: string, path: string, body: Json | undefined): Reply {
    switch (`${method} ${path}`) {
      case "POST /__control/reset":
        store.reset();
        controls.reset();
        clearFiles();
        return { status: 204 };
      case "POST /__control/seed":
        if (!isFixture(body)) throw new ServiceError(400, "common.invalidBody");
        store.seed(body);
        return { status: 204 };
      case "POST /__control/script":
        controls.addScript(scriptOf(body));
        return { status: 204 };
      case "POST /__control/file-pace":
        if (!isObject(body) || !(typeof body.bytesPerSecond === "number" || body.bytesPerSecond === null))
          throw new ServiceError(400, "common.invalidBody");
        controls.filePace = body.bytesPerSecond ?? undefined;
        return { status: 204 };
      case "POST /__control/release":
        return { status: 200, body: { released: controls.release() } };
      case "GET /__control/log":
        return { status: 200, body: controls.log as unknown as Json };
      case "DELETE /__control/log":
        controls.log = [];
        return { status: 204 };
      default:
        throw new ServiceError(404, "common.notFound");
    }
  }

  async function answer(request: IncomingMessage, response: ServerResponse, url: URL, body: Json | undefined) {
    const method = request.method ?? "GET";
    const script = controls.take(method, url.pathname + url.search);
    if (script?.kind === "drop") {
      response.socket?.destroy();
      return;
    }
    if (script?.kind === "hold") await controls.hold();
    const cors = corsHeaders(request.headers.origin, allowed);
    if (script?.kind === "answer") {
      if (script.text !== undefined) response.writeHead(script.status, cors).end(script.text);
      else send(response, { status: script.status, body: script.body }, cors);
      return;
    }
    send(response, serve(bearer(request), method, url, body), cors);
  }

  function serve(token: string | undefined, method: string, url: URL, body: Json | undefined): Reply {
    const session = token === undefined ? undefined : store.sessionOf(token);
    if (!session) return errorReply(new ServiceError(401, "common.unauthorized"));
    const route = router.match(method, url.pathname.slice("/v1".length));
    if (!route) return errorReply(new ServiceError(404, "common.notFound"));
    try {
      return route.handler({ params: route.params, query: url.searchParams, body, session });
    } catch (error) {
      if (error instanceof ServiceError) return errorReply(error);
      console.error("service stand-in:", error);
      return errorReply(new ServiceError(500, "common.internal"));
    }
  }

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const url = new URL(request.url ?? "/", "http://stand-in");
    const method = request.method ?? "GET";
    const cors = corsHeaders(request.headers.origin, allowed);
    const isApi = url.pathname.startsWith("/v1/");
    let body: Json | undefined;
    try {
      body = parseBody(await readBytes(request));
    } catch (error) {
      send(response, errorReply(error as ServiceError), cors);
      return;
    }
    if (isApi) {
      controls.log.push({
        method,
        path: url.pathname + url.search,
        origin: request.headers.origin,
        userId: userOf(request),
        via: request.headers["x-vantorix-via"] as string | undefined,
        body,
      });
    }
    if (method === "OPTIONS") {
      response.writeHead(204, preflightHeaders(cors)).end();
      return;
    }
    try {
      if (url.pathname.startsWith("/__control/")) send(response, control(method, url.pathname, body), cors);
      else if (isApi) await answer(request, response, url, body);
      else send(response, errorReply(new ServiceError(404, "common.notFound")), cors);
    } catch (error) {
      if (!(error instanceof ServiceError)) throw error;
      send(response, errorReply(error), cors);
    }
  }

  /** A request of a token's holder answered in process, as over HTTP (the demo company is built so). */
  const request = (token: string, method: string, path: string, body?: Json): Reply =>
    serve(token, method, new URL(path, "http://stand-in"), body);

  return { handle, controls, request };
}
