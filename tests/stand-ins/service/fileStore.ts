// The company file store on its own origin: the pre-signed addresses of the service take the
// bytes of a file by PUT and give them back by GET. Bytes must match the SHA-256 they are filed under.
import { createHash } from "node:crypto";
import type { IncomingMessage, ServerResponse } from "node:http";
import { readBytes } from "./http";

const files = new Map<string, { bytes: Buffer; type: string }>();

const keyOf = (tenantId: string, sha256: string) => `${tenantId}/${sha256}`;

export function storedFile(tenantId: string, sha256: string): boolean {
  return files.has(keyOf(tenantId, sha256));
}

export function clearFiles(): void {
  files.clear();
}

export function createFileStoreHandler(corsOf: (origin: string | undefined) => Record<string, string>) {
  return async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const cors = { ...corsOf(request.headers.origin), "Access-Control-Allow-Methods": "GET, PUT", "Access-Control-Allow-Headers": "Content-Type" };
    const match = /^\/files\/([^/]+)\/([0-9a-f]{64})$/.exec(new URL(request.url ?? "/", "http://files").pathname);
    const bytes = await readBytes(request);
    if (request.method === "OPTIONS") {
      response.writeHead(204, cors).end();
      return;
    }
    if (!match) {
      response.writeHead(404, cors).end();
      return;
    }
    const key = keyOf(decodeURIComponent(match[1]), match[2]);
    if (request.method === "PUT") {
      const actual = createHash("sha256").update(bytes).digest("hex");
      if (actual !== match[2]) {
        response.writeHead(400, cors).end("the bytes do not match their SHA-256");
        return;
      }
      files.set(key, { bytes, type: request.headers["content-type"] ?? "application/octet-stream" });
      response.writeHead(200, cors).end();
      return;
    }
    const file = request.method === "GET" ? files.get(key) : undefined;
    if (!file) {
      response.writeHead(404, cors).end();
      return;
    }
    response.writeHead(200, { ...cors, "Content-Type": file.type }).end(file.bytes);
  };
}
