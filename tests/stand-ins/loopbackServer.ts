// The HTTP server under a stand-in: on 127.0.0.1 only (port 0 picks a free one), closed together
// with its open connections.
import http from "node:http";

export abstract class LoopbackServer {
  private server: http.Server | undefined;
  private port = 0;

  protected constructor(private readonly defaultPort: number) {}

  protected abstract handle(request: http.IncomingMessage, response: http.ServerResponse): Promise<void>;

  url(path: string): string {
    return `http://127.0.0.1:${this.port}${path}`;
  }

  async listen(port = this.defaultPort): Promise<number> {
    const server = http.createServer((request, response) => void this.handle(request, response));
    this.server = server;
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(port, "127.0.0.1", () => resolve());
    });
    const address = server.address();
    this.port = typeof address === "object" && address ? address.port : port;
    return this.port;
  }

  async close(): Promise<void> {
    const server = this.server;
    this.server = undefined;
    if (!server) return;
    server.closeAllConnections();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }
}
