// A loopback stand-in of the update server: the release manifest at /latest.json and the
// release itself at /release, signed by Debian's minisign with the test key, a request log and
// test controls under /__control/.
import http from "node:http";
import { LoopbackServer } from "../loopbackServer.ts";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const DEFAULT_PORT = 17105;
/** The manifest target of the desktop builds that the suites run. */
export const RELEASE_TARGET = "linux-x86_64";
const SECRET_KEY = fileURLToPath(new URL("./test-key.sec", import.meta.url));

export interface ReleaseSeed {
  version: string;
  /** The program file that the installation puts in place of the running one. */
  program: Buffer | string;
  notes?: string;
}

/** Scripted faults: an answer status for the manifest or the download, or a download that differs from what was signed. */
export interface Faults {
  manifestStatus?: number;
  releaseStatus?: number;
  alterDownload?: boolean;
}

export interface LoggedRequest {
  method: string;
  path: string;
}

interface SignedRelease {
  version: string;
  notes: string;
  program: Buffer;
  signature: string;
}

/** The Base64 of the .minisig file that minisign makes for the bytes with the test key. */
export function signWithTestKey(bytes: Buffer, trustedComment: string): string {
  const folder = mkdtempSync(join(tmpdir(), "vantorix-release-"));
  try {
    const file = join(folder, "release");
    writeFileSync(file, bytes);
    execFileSync("minisign", ["-S", "-W", "-s", SECRET_KEY, "-m", file, "-t", trustedComment], { stdio: "ignore" });
    return readFileSync(`${file}.minisig`).toString("base64");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export class UpdateStandIn extends LoopbackServer {
  private release: SignedRelease | undefined;
  private faults: Faults = {};
  private requests: LoggedRequest[] = [];

  constructor() {
    super(DEFAULT_PORT);
  }

  /** Offers the release (signed now); no release answers the manifest with 204, as "no update". */
  offer(seed: ReleaseSeed | undefined): void {
    if (!seed) {
      this.release = undefined;
      return;
    }
    const program = Buffer.isBuffer(seed.program) ? seed.program : Buffer.from(seed.program);
    const signature = signWithTestKey(program, `Vantorix ${seed.version}`);
    this.release = { version: seed.version, notes: seed.notes ?? "", program, signature };
  }

  script(faults: Faults): void {
    this.faults = faults;
  }

  reset(): void {
    this.release = undefined;
    this.faults = {};
    this.requests = [];
  }

  log(): LoggedRequest[] {
    return [...this.requests];
  }

  private manifest(release: SignedRelease): unknown {
    return {
      version: release.version,
      notes: release.notes,
      pub_date: "2026-12-01T08:00:00Z",
      platforms: { [RELEASE_TARGET]: { url: this.url("/release"), signature: release.signature } },
    };
  }

  protected async handle(request: http.IncomingMessage, response: http.ServerResponse): Promise<void> {
    const path = new URL(request.url ?? "/", "http://stand-in").pathname;
    if (path.startsWith("/__control/")) return this.control(path.slice("/__control/".length), request, response);
    this.requests.push({ method: request.method ?? "", path });
    if (request.method !== "GET") return send(response, 405, "text/plain", "method not allowed");
    if (path === "/latest.json") {
      if (this.faults.manifestStatus)
        return send(response, this.faults.manifestStatus, "text/plain", "scripted failure");
      if (!this.release) return send(response, 204, "text/plain", "");
      return send(response, 200, "application/json", JSON.stringify(this.manifest(this.release)));
    }
    if (path === "/release" && this.release) {
      if (this.faults.releaseStatus) return send(response, this.faults.releaseStatus, "text/plain", "scripted failure");
      const program = this.faults.alterDownload
        ? Buffer.concat([this.release.program, Buffer.from("\n# altered\n")])
        : this.release.program;
      return send(response, 200, "application/octet-stream", program);
    }
    send(response, 404, "text/plain", "not found");
  }

  private async control(action: string, request: http.IncomingMessage, response: http.ServerResponse): Promise<void> {
    const body = await readBody(request);
    switch (action) {
      case "reset":
        this.reset();
        return send(response, 204, "text/plain", "");
      case "offer":
        this.offer(body ? (JSON.parse(body) as ReleaseSeed) : undefined);
        return send(response, 204, "text/plain", "");
      case "script":
        this.script(JSON.parse(body || "{}") as Faults);
        return send(response, 204, "text/plain", "");
      case "log":
        return send(response, 200, "application/json", JSON.stringify(this.log()));
      default:
        return send(response, 404, "text/plain", "no such control");
    }
  }
}

function send(response: http.ServerResponse, status: number, type: string, body: string | Buffer): void {
  response.writeHead(status, { "Content-Type": type, "Content-Length": Buffer.byteLength(body) });
  response.end(body);
}

async function readBody(request: http.IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString("utf8");
}
