// A loopback HTTP proxy in front of a stand-in that holds every request for a set time before
// passing it on, as a network of that round-trip time would, and keeps a log of what passed.
import { createServer, request as forward, Agent, type Server } from "node:http";

export interface ProxiedRequest {
  method: string;
  /** Path and query as sent. */
  path: string;
  /** When the request arrived, in ms since the epoch. */
  at: number;
  /** When the answer's last byte left, in ms since the epoch. */
  answeredAt?: number;
  via?: string;
}

export interface LatencyProxy {
  readonly log: ProxiedRequest[];
  /** The extra time per request in ms; changed between runs. */
  latencyMs: number;
  close(): Promise<void>;
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Listens on the port (loopback) and passes every request on to the target address. */
export async function startLatencyProxy(port: number, target: string): Promise<LatencyProxy> {
  const to = new URL(target);
  const agent = new Agent({ keepAlive: true });
  const proxy: LatencyProxy = { log: [], latencyMs: 0, close: () => closeServer(server) };
  const server: Server = createServer((incoming, outgoing) => {
    const entry: ProxiedRequest = {
      method: incoming.method ?? "GET",
      path: incoming.url ?? "/",
      at: Date.now(),
      via: incoming.headers["x-vantorix-via"] as string | undefined,
    };
    proxy.log.push(entry);
    outgoing.on("finish", () => (entry.answeredAt = Date.now()));
    const onward = forward(
      {
        host: to.hostname,
        port: to.port,
        method: incoming.method,
        path: incoming.url,
        headers: incoming.headers,
        agent,
      },
      (answer) => {
        outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(outgoing);
      },
    );
    onward.on("error", () => outgoing.destroy());
    // The whole round trip's delay is spent before the request goes on.
    void wait(proxy.latencyMs).then(() => incoming.pipe(onward));
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve());
  });
  return proxy;
}

function closeServer(server: Server): Promise<void> {
  return new Promise((resolve) => {
    server.closeAllConnections();
    server.close(() => resolve());
  });
}
