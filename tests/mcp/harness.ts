// Runs the executable's `mcp` mode for the suite: through the official MCP client library, or
// line by line for what the library never sends. A small loopback listener plays the desktop's
// bridge server, announced through the rendezvous file of a data folder of the test's own.

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const executable = process.env.VANTORIX_EXE ?? "";

export function freshDataHome(): string {
  return mkdtempSync(join(tmpdir(), "vantorix-mcp-"));
}

export function removeDataHome(dataHome: string): void {
  rmSync(dataHome, { recursive: true, force: true });
}

function childEnv(dataHome: string): Record<string, string> {
  // The library hands the child only a few variables of its own; the data folder is passed here, and
  // a short wait for the desktop's answer, so that one that never answers is waited out in seconds.
  return {
    PATH: process.env.PATH ?? "/usr/bin:/bin",
    HOME: dataHome,
    XDG_DATA_HOME: dataHome,
    VANTORIX_BRIDGE_EXCHANGE_LIMIT: "4",
  };
}

export async function connectClient(dataHome: string): Promise<Client> {
  const transport = new StdioClientTransport({
    command: executable,
    args: ["mcp"],
    env: childEnv(dataHome),
    stderr: "pipe",
  });
  const client = new Client({ name: "vantorix-mcp-suite", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

export function stdioTransport(dataHome: string): StdioClientTransport {
  return new StdioClientTransport({ command: executable, args: ["mcp"], env: childEnv(dataHome), stderr: "pipe" });
}

export interface RawRun {
  lines: string[];
  stdout: string;
  stderr: string;
  code: number | null;
}

// Writes the input to the `mcp` process, closes its standard input and collects what it wrote.
export function runRaw(
  dataHome: string,
  input: string,
  env: Record<string, string> = childEnv(dataHome),
  encoding: BufferEncoding = "utf8",
): Promise<RawRun> {
  return new Promise((resolve, reject) => {
    const child = spawn(executable, ["mcp"], { env, stdio: ["pipe", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.setEncoding("utf8").on("data", (chunk: string) => (stdout += chunk));
    child.stderr.setEncoding("utf8").on("data", (chunk: string) => (stderr += chunk));
    child.on("error", reject);
    child.on("close", (code) => {
      const lines = stdout.split("\n");
      lines.pop();
      resolve({ lines, stdout, stderr, code });
    });
    child.stdin.end(Buffer.from(input, encoding));
  });
}

export interface BridgeRequest {
  method: string;
  url: string;
  headers: IncomingMessage["headers"];
  body: string;
}

export type DesktopAnswer = { status: number; body: string } | "never";

// Plays the desktop's bridge server: records each request and answers what `answer` says.
export class FakeDesktop {
  readonly requests: BridgeRequest[] = [];
  readonly secret = randomBytes(32).toString("hex");
  answer: (request: BridgeRequest) => DesktopAnswer = () => ({
    status: 200,
    body: JSON.stringify({ text: "ok", isError: false }),
  });
  private server: Server | undefined;

  async start(dataHome: string): Promise<void> {
    this.server = createServer((req, res) => this.handle(req, res));
    await new Promise<void>((resolve) => this.server!.listen(0, "127.0.0.1", resolve));
    const port = (this.server.address() as AddressInfo).port;
    const folder = join(dataHome, "app.vantorix.desktop");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "assistant.json"), JSON.stringify({ port, secret: this.secret }), { mode: 0o600 });
  }

  async stop(): Promise<void> {
    if (!this.server) return;
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server!.close(() => resolve()));
    this.server = undefined;
  }

  private handle(req: IncomingMessage, res: ServerResponse): void {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk: string) => (body += chunk));
    req.on("end", () => {
      const request = { method: req.method ?? "", url: req.url ?? "", headers: req.headers, body };
      this.requests.push(request);
      const answer = this.answer(request);
      if (answer === "never") return;
      res.writeHead(answer.status, {
        "Content-Type": "application/json",
        "Content-Length": Buffer.byteLength(answer.body),
      });
      res.end(answer.body);
    });
  }
}

export const texts = {
  unreachable:
    "Vantorix isn't reachable: open the Vantorix app, sign in, and check that the AI assistant is turned on in its Settings.",
  tooLong: "Vantorix took too long to answer.",
  unreadable: "Vantorix's answer was unreadable.",
  instructions:
    "Vantorix: a company's accounting (chart of accounts, journal, ledgers, balance sheet, income statement), contacts and invoices, read with the rights of the user signed in to the Vantorix app on this computer. Read-only. Amounts are decimal strings in the currency or unit given beside them. Dates are YYYY-MM-DD. Call `company` first.",
};
