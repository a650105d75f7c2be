// Serves built pages from loopback: each mount is a folder, with its index.html for any path
// that names no file (the application routes in the page).
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { extname, join, normalize, sep } from "node:path";

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
  ".bcmap": "application/octet-stream",
  ".pfb": "application/octet-stream",
};

export interface Mount {
  /** URL prefix ending in "/". */
  prefix: string;
  folder: string;
}

function fileFor(mounts: Mount[], pathname: string): string | undefined {
  const mount = mounts.find((candidate) => pathname.startsWith(candidate.prefix));
  if (!mount) return undefined;
  const relative = normalize(decodeURIComponent(pathname.slice(mount.prefix.length)));
  const file = join(mount.folder, relative);
  if (!file.startsWith(mount.folder + sep) && file !== mount.folder) return undefined;
  return existsSync(file) && statSync(file).isFile() ? file : join(mount.folder, "index.html");
}

export function startStaticServer(mounts: Mount[]): Promise<{ origin: string; server: Server }> {
  // Longer prefixes first, so "/harness/" wins over "/".
  const ordered = [...mounts].sort((a, b) => b.prefix.length - a.prefix.length);
  const server = createServer((request, response) => {
    const file = fileFor(ordered, new URL(request.url ?? "/", "http://static").pathname);
    if (!file || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      resolve({ origin: `http://127.0.0.1:${port}`, server });
    });
  });
}
