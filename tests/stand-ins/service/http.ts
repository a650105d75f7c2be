// Small routing and answering helpers shared by the resource modules of the stand-in.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Session } from "./store";

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

export interface Reply {
  status: number;
  body?: Json;
}

export interface RouteContext {
  params: Record<string, string>;
  query: URLSearchParams;
  body: Json | undefined;
  session: Session;
}

export type Handler = (context: RouteContext) => Reply;

export interface Route {
  method: string;
  /** A path under "/v1" with ":name" segments. */
  pattern: string;
  handler: Handler;
}

export const ok = (body: Json): Reply => ({ status: 200, body });
export const noContent = (): Reply => ({ status: 204 });

/** A refusal in the service's error body form: the code under `error`, details beside it. */
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    readonly details: JsonObject = {},
  ) {
    super(code);
  }
}

export const notFound = () => new ServiceError(404, "common.notFound");
export const invalidBody = () => new ServiceError(400, "common.invalidBody");

export function errorReply(error: ServiceError): Reply {
  return { status: error.status, body: { error: error.code, ...error.details } };
}

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The request's body as an object, or a refusal. */
export function objectBody(context: RouteContext): JsonObject {
  if (!isObject(context.body)) throw invalidBody();
  return context.body;
}

interface CompiledRoute extends Route {
  regex: RegExp;
  names: string[];
}

export class Router {
  private readonly routes: CompiledRoute[] = [];

  add(...routes: Route[]): this {
    for (const route of routes) {
      const names: string[] = [];
      const source = route.pattern
        .split("/")
        .map((part) => {
          if (!part.startsWith(":")) return part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
          names.push(part.slice(1));
          return "([^/]+)";
        })
        .join("/");
      this.routes.push({ ...route, regex: new RegExp(`^${source}$`), names });
    }
    return this;
  }

  /** The handler and decoded path values for a request, or undefined when no route fits. */
  match(method: string, path: string): { handler: Handler; params: Record<string, string> } | undefined {
    let pathKnown = false;
    for (const route of this.routes) {
      const found = route.regex.exec(path);
      if (!found) continue;
      pathKnown = true;
      if (route.method !== method) continue;
      const params = Object.fromEntries(route.names.map((name, index) => [name, decodeURIComponent(found[index + 1])]));
      return { handler: route.handler, params };
    }
    return pathKnown
      ? { handler: () => ({ status: 405, body: { error: "common.notImplemented" } }), params: {} }
      : undefined;
  }
}

// A hosted service lets browsers keep its preflight answers: without a max-age WebKit keeps one
// for five seconds only and asks again before nearly every read.
const PREFLIGHT_MAX_AGE_SECONDS = "600";

/** The answer headers of a preflight: the CORS headers and, for an allowed origin, how long it holds. */
export function preflightHeaders(cors: Record<string, string>): Record<string, string> {
  return cors["Access-Control-Allow-Origin"] ? { ...cors, "Access-Control-Max-Age": PREFLIGHT_MAX_AGE_SECONDS } : cors;
}

export async function readBytes(request: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

export function send(response: ServerResponse, reply: Reply, headers: Record<string, string> = {}): void {
  if (reply.body === undefined) {
    response.writeHead(reply.status, headers).end();
    return;
  }
  response.writeHead(reply.status, { ...headers, "Content-Type": "application/json" }).end(JSON.stringify(reply.body));
}
