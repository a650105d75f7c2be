// What the tests see and steer: the request log and scripted answers for the next requests.
import type { Json } from "./http";

export interface LoggedRequest {
  method: string;
  /** Path with its query, as sent. */
  path: string;
  origin?: string;
  /** The user that the bearer token named; the token itself is never kept. */
  userId?: string;
  via?: string;
  body?: Json;
  /** Of a file-store request: its headers as they arrived, a bearer token's value left out. */
  headers?: Record<string, string>;
}

interface ScriptBase {
  /** How many of the next matching requests it answers. */
  count: number;
  /** Only requests of this method, and whose path starts with this, are matched. */
  method?: string;
  path?: string;
}

export type Script =
  | (ScriptBase & { kind: "answer"; status: number; body?: Json; text?: string })
  | (ScriptBase & { kind: "drop" })
  | (ScriptBase & { kind: "hold" });

export class Controls {
  log: LoggedRequest[] = [];
  /** The file store's pace for downloads in bytes per second, as over a slow line; unset: at once. */
  filePace: number | undefined;
  private scripts: Script[] = [];
  private held: (() => void)[] = [];

  addScript(script: Script): void {
    this.scripts.push(script);
  }

  /** The script that answers this request instead of the service, if any; it is used up by one. */
  take(method: string, path: string): Script | undefined {
    const script = this.scripts.find(
      (candidate) =>
        (!candidate.method || candidate.method === method) && (!candidate.path || path.startsWith(candidate.path)),
    );
    if (!script) return undefined;
    script.count -= 1;
    if (script.count <= 0) this.scripts.splice(this.scripts.indexOf(script), 1);
    return script;
  }

  /** Resolves when the test releases the held answers. */
  hold(): Promise<void> {
    return new Promise((resolve) => this.held.push(resolve));
  }

  release(): number {
    const released = this.held.length;
    for (const resume of this.held.splice(0)) resume();
    return released;
  }

  reset(): void {
    this.log = [];
    this.scripts = [];
    this.filePace = undefined;
    this.release();
  }
}
