// The company file store on its own origin. The service pre-signs a PUT for the bytes of a file
// and a GET to fetch them again; the store takes an upload only with exactly the pre-signed
// Content-Type, no bearer token, the announced size and bytes that match their SHA-256.
import { createHash, randomUUID } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { LoggedRequest } from "./controls";
import { preflightHeaders, readBytes } from "./http";

interface Upload {
  type: string;
  size: number;
  signature: string;
}

const files = new Map<string, { bytes: Buffer; type: string; signature: string }>();
const uploads = new Map<string, Upload>();

const keyOf = (tenantId: string, sha256: string) => `${tenantId}/${sha256}`;
const pathOf = (tenantId: string, sha256: string) => `/files/${encodeURIComponent(tenantId)}/${sha256}`;

export function storedFile(tenantId: string, sha256: string): boolean {
  return files.has(keyOf(tenantId, sha256));
}

/** A pre-signed upload of the bytes with this SHA-256: its address and the headers it must carry. */
export function presignUpload(documentsUrl: string, tenantId: string, sha256: string, type: string, size: number) {
  const signature = randomUUID();
  uploads.set(keyOf(tenantId, sha256), { type, size, signature });
  return {
    url: `${documentsUrl}${pathOf(tenantId, sha256)}?signature=${signature}`,
    headers: { "Content-Type": type },
  };
}

/** A signed download address of a stored file, or undefined when the store lacks it. */
export function presignDownload(documentsUrl: string, tenantId: string, sha256: string): string | undefined {
  const file = files.get(keyOf(tenantId, sha256));
  return file && `${documentsUrl}${pathOf(tenantId, sha256)}?signature=${file.signature}`;
}

export function clearFiles(): void {
  files.clear();
  uploads.clear();
}

/** Why an upload is refused, or undefined when the store takes it. */
function uploadRefusal(
  request: IncomingMessage,
  upload: Upload | undefined,
  signature: string | null,
  sha256: string,
  bytes: Buffer,
) {
  if (!upload || upload.signature !== signature) return "no pre-signed upload for this address";
  if (request.headers.authorization !== undefined) return "an upload carries no bearer token";
  if (request.headers["content-type"] !== upload.type) return `the Content-Type must be ${upload.type}`;
  if (bytes.length !== upload.size) return `the size must be ${upload.size} bytes`;
  if (createHash("sha256").update(bytes).digest("hex") !== sha256) return "the bytes do not match their SHA-256";
  return undefined;
}

/** The headers of a request for the log; a bearer token is never kept, only that one came. */
function loggedHeaders(request: IncomingMessage): Record<string, string> {
  const headers = Object.fromEntries(Object.entries(request.headers).map(([name, value]) => [name, String(value)]));
  if (headers.authorization !== undefined) headers.authorization = "(left out)";
  return headers;
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The bytes at the pace, a tenth of a second's worth at a time, until the client goes away. */
async function sendPaced(response: ServerResponse, bytes: Buffer, bytesPerSecond: number): Promise<void> {
  const chunk = Math.max(1, Math.floor(bytesPerSecond / 10));
  for (let at = 0; at < bytes.length && !response.destroyed; at += chunk) {
    response.write(bytes.subarray(at, at + chunk));
    await wait(100);
  }
  response.end();
}

export function createFileStoreHandler(
  corsOf: (origin: string | undefined) => Record<string, string>,
  log: (request: LoggedRequest) => void,
  paceOf: () => number | undefined = () => undefined,
) {
  return async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const cors = {
      ...corsOf(request.headers.origin),
      "Access-Control-Allow-Methods": "GET, PUT",
      "Access-Control-Allow-Headers": "Content-Type",
    };
    const url = new URL(request.url ?? "/", "http://files");
    log({
      method: request.method ?? "GET",
      path: url.pathname + url.search,
      origin: request.headers.origin,
      headers: loggedHeaders(request),
    });
    const match = /^\/files\/([^/]+)\/([0-9a-f]{64})$/.exec(url.pathname);
    const bytes = await readBytes(request);
    if (request.method === "OPTIONS") {
      response.writeHead(204, preflightHeaders(cors)).end();
      return;
    }
    if (!match) {
      response.writeHead(404, cors).end();
      return;
    }
    const key = keyOf(decodeURIComponent(match[1]), match[2]);
    const signature = url.searchParams.get("signature");
    if (request.method === "PUT") {
      const upload = uploads.get(key);
      const refusal = uploadRefusal(request, upload, signature, match[2], bytes);
      if (refusal) {
        response.writeHead(403, cors).end(refusal);
        return;
      }
      uploads.delete(key);
      files.set(key, { bytes, type: upload!.type, signature: randomUUID() });
      response.writeHead(200, cors).end();
      return;
    }
    const file = request.method === "GET" ? files.get(key) : undefined;
    if (!file || file.signature !== signature) {
      response.writeHead(404, cors).end();
      return;
    }
    response.writeHead(200, { ...cors, "Content-Type": file.type, "Content-Length": String(file.bytes.length) });
    const pace = paceOf();
    if (pace === undefined) response.end(file.bytes);
    else await sendPaced(response, file.bytes, pace);
  };
}
