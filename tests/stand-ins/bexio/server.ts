// A loopback stand-in of bexio's REST API: the company profile, the collections that the import
// reads (paged with limit and offset), each file's usage and download, scripted answers (429s,
// rate-limit headers, other statuses), a request log and test controls under /__control/.
import http from "node:http";
import { LoopbackServer } from "../loopbackServer.ts";
import { collectionsWith, companyProfile, files, FIXTURE_TOKEN, type FixtureOptions } from "./fixture.ts";

export const DEFAULT_PORT = 17106;

/** An answer given in place of the normal one to the next `times` requests (default 1) whose path starts with `path` (any path when absent). */
export interface Scripted {
  path?: string;
  status?: number;
  body?: string;
  /** Headers added to the answer, such as ratelimit-remaining and ratelimit-reset. */
  headers?: Record<string, string>;
  times?: number;
}

export interface LoggedRequest {
  path: string;
  accept: string;
  authorization: string;
  /** Milliseconds since the stand-in started. */
  at: number;
}

const startedAt = performance.now();

export class BexioStandIn extends LoopbackServer {
  private scripts: Scripted[] = [];
  private requests: LoggedRequest[] = [];
  private readonly collections: Record<string, unknown[]>;

  constructor(options: FixtureOptions = {}) {
    super(DEFAULT_PORT);
    this.collections = collectionsWith(options);
  }

  script(scripted: Scripted): void {
    this.scripts.push({ times: 1, ...scripted });
  }

  reset(): void {
    this.scripts = [];
    this.requests = [];
  }

  log(): LoggedRequest[] {
    return [...this.requests];
  }

  protected async handle(request: http.IncomingMessage, response: http.ServerResponse): Promise<void> {
    const target = request.url ?? "/";
    if (target.startsWith("/__control/")) return this.control(target.slice("/__control/".length), request, response);
    this.requests.push({
      path: target,
      accept: request.headers.accept ?? "",
      authorization: request.headers.authorization ?? "",
      at: Math.round(performance.now() - startedAt),
    });
    const scripted = this.takeScript(target);
    if (scripted?.status) return send(response, scripted.status, scripted.body ?? "", scripted.headers);
    if (request.method !== "GET") return send(response, 405, json({ error_code: 405, message: "Method not allowed" }));
    if (request.headers.authorization !== `Bearer ${FIXTURE_TOKEN}`) {
      return send(response, 401, json({ error_code: 401, message: "Unauthorized" }), scripted?.headers);
    }
    const found = answerOf(target, this.collections);
    if (!found) return send(response, 404, json({ error_code: 404, message: "Not found" }), scripted?.headers);
    send(response, 200, found, scripted?.headers);
  }

  private takeScript(target: string): Scripted | undefined {
    const index = this.scripts.findIndex((s) => !s.path || target.startsWith(s.path));
    if (index < 0) return undefined;
    const scripted = this.scripts[index];
    scripted.times = (scripted.times ?? 1) - 1;
    if (scripted.times <= 0) this.scripts.splice(index, 1);
    return scripted;
  }

  private async control(action: string, request: http.IncomingMessage, response: http.ServerResponse): Promise<void> {
    const body = await readBody(request);
    switch (action) {
      case "reset":
        this.reset();
        return send(response, 200, "{}");
      case "script":
        this.script(JSON.parse(body || "{}") as Scripted);
        return send(response, 200, "{}");
      case "log":
        return send(response, 200, json(this.log()));
      default:
        return send(response, 404, json({ error: "no such control" }));
    }
  }
}

/** The body of a known path: JSON text, or the bytes of a file download. */
function answerOf(target: string, collections: Record<string, unknown[]>): string | Buffer | undefined {
  const [path, query = ""] = target.split("?", 2);
  if (path === "/2.0/company_profile") return json(companyProfile);
  const file = /^\/3\.0\/files\/(\d+)\/(usage|download)$/.exec(path);
  if (file) {
    const entry = files[Number(file[1])];
    if (!entry) return undefined;
    return file[2] === "usage" ? json(entry.usage) : entry.content;
  }
  const params = new URLSearchParams(query);
  const limit = params.get("limit");
  const offset = params.get("offset");
  params.delete("limit");
  params.delete("offset");
  const rest = params.toString();
  const items = collections[rest ? `${path}?${rest}` : path];
  if (!items) return undefined;
  if (limit === null) return json(items);
  const start = Number(offset ?? 0);
  return json(items.slice(start, start + Number(limit)));
}

function json(value: unknown): string {
  return JSON.stringify(value);
}

function send(
  response: http.ServerResponse,
  status: number,
  body: string | Buffer,
  headers: Record<string, string> = {},
): void {
  const type = Buffer.isBuffer(body) ? "application/octet-stream" : "application/json";
  response.writeHead(status, { "Content-Type": type, "Content-Length": Buffer.byteLength(body), ...headers });
  response.end(body);
}

async function readBody(request: http.IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString("utf8");
}
