// A small client of the W3C WebDriver protocol, enough to drive the real window through
// WebKitWebDriver: sessions, scripts, elements and the title.

export class WebDriverError extends Error {
  constructor(
    readonly status: number,
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class Session {
  constructor(
    readonly base: string,
    readonly id: string,
  ) {}

  private async command<T>(method: string, path: string, body?: unknown): Promise<T> {
    return request<T>(this.base, method, `/session/${this.id}${path}`, body);
  }

  title(): Promise<string> {
    return this.command("GET", "/title");
  }

  /** Runs an async function body in the page; `arguments[arguments.length - 1]` is the callback. */
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command("POST", "/execute/async", { script, args });
  }

  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command("POST", "/execute/sync", { script, args });
  }

  async findElement(css: string): Promise<string> {
    const found = await this.command<Record<string, string>>("POST", "/element", { using: "css selector", value: css });
    return found[ELEMENT_KEY];
  }

  async findElements(css: string): Promise<string[]> {
    const found = await this.command<Record<string, string>[]>("POST", "/elements", {
      using: "css selector",
      value: css,
    });
    return found.map((element) => element[ELEMENT_KEY]);
  }

  async click(element: string): Promise<void> {
    await this.command("POST", `/element/${element}/click`, {});
  }

  /** Types the text into the element, as keystrokes. */
  async sendKeys(element: string, text: string): Promise<void> {
    await this.command("POST", `/element/${element}/value`, { text });
  }

  async clear(element: string): Promise<void> {
    await this.command("POST", `/element/${element}/clear`, {});
  }

  elementText(element: string): Promise<string> {
    return this.command("GET", `/element/${element}/text`);
  }

  /** Sets the outer size of the window (the driver's window rect). */
  async setWindowSize(width: number, height: number): Promise<void> {
    await this.command("POST", "/window/rect", { width, height });
  }

  /** The window's content as PNG bytes. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
  }

  async delete(): Promise<void> {
    await request(this.base, "DELETE", `/session/${this.id}`).catch(() => undefined);
  }
}

async function request<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) {
    throw new WebDriverError(response.status, answer.value.error ?? "unknown error", answer.value.message ?? "");
  }
  return answer.value;
}

export async function newSession(base: string, binary: string, args: string[] = []): Promise<Session> {
  const created = await request<{ sessionId: string }>(base, "POST", "/session", {
    capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
  });
  return new Session(base, created.sessionId);
}

export async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 15_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < end) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      last = error;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ""}`);
}
