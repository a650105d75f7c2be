import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./native", () => ({ invoke }));

type Api = typeof import("./api");

// Each test gets the client's module state (base URL, GET slots) fresh, as after a page load.
async function loadApi(): Promise<Api> {
  vi.resetModules();
  return import("./api");
}

const answer = (status: number, body?: string) => new Response(status === 204 ? null : (body ?? null), { status });
const json = (status: number, value: unknown) => answer(status, JSON.stringify(value));

function signedIn() {
  invoke.mockImplementation(async (command: string) => {
    if (command === "api_url") return "http://127.0.0.1:17102";
    if (command === "api_token") return "token-1";
    throw new Error(`unexpected command ${command}`);
  });
}

/** A fetch whose answers the test hands out one by one. */
function controlledFetch() {
  const pending: {
    url: string;
    init: RequestInit;
    resolve: (response: Response) => void;
    reject: (e: unknown) => void;
  }[] = [];
  const fetch = vi.fn(
    (url: string, init: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        pending.push({ url, init, resolve, reject });
        init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
      }),
  );
  vi.stubGlobal("fetch", fetch);
  return { fetch, pending };
}

function failureOf(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (error: unknown) => error,
  );
}

beforeEach(() => {
  invoke.mockReset();
  signedIn();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("apiRequest: what it sends", () => {
  it("sends to the base URL under /v1 with the bearer token, JSON type and the via mark", async () => {
    const api = await loadApi();
    const fetch = vi.fn(async () => json(200, { ok: true }));
    vi.stubGlobal("fetch", fetch);
    await expect(api.apiRequest("POST", "/crm/contacts", { name: "A" }, { via: "assistant" })).resolves.toEqual({
      ok: true,
    });
    await api.apiRequest("GET", "/core/me");
    const [[url, init], [, plainGet]] = fetch.mock.calls as unknown as [string, RequestInit][];
    expect(url).toBe("http://127.0.0.1:17102/v1/crm/contacts");
    expect(init.method).toBe("POST");
    expect(init.body).toBe('{"name":"A"}');
    expect(init.headers).toEqual({
      Authorization: "Bearer token-1",
      "Content-Type": "application/json",
      "X-Vantorix-Via": "assistant",
    });
    expect(plainGet.body).toBeUndefined();
    expect(plainGet.headers).toEqual({ Authorization: "Bearer token-1", "Content-Type": "application/json" });
  });

  it("asks api_url once per page load, and api_token again once the token it answered is 10 s old or a sign-out came", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi.fn(async () => json(200, {}));
    vi.stubGlobal("fetch", fetch);
    const tokensAsked = () => invoke.mock.calls.filter(([command]) => command === "api_token").length;
    await Promise.all([api.apiRequest("GET", "/a"), api.apiRequest("POST", "/b", {})]);
    expect(tokensAsked()).toBe(2); // nothing was kept yet
    await vi.advanceTimersByTimeAsync(9_999);
    await api.apiRequest("POST", "/c", {});
    expect(tokensAsked()).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    await api.apiRequest("POST", "/d", {});
    expect(tokensAsked()).toBe(3);
    api.forgetKeptForUser();
    await api.apiRequest("POST", "/e", {});
    expect(tokensAsked()).toBe(4);
    expect(invoke.mock.calls.filter(([command]) => command === "api_url").length).toBeLessThanOrEqual(2);
    expect(fetch).toHaveBeenCalledTimes(5);
  });

  it("does not keep a token that was asked before a sign-out and came after it", async () => {
    const api = await loadApi();
    const tokens: ((token: string) => void)[] = [];
    invoke.mockImplementation((command: string) =>
      command === "api_url"
        ? Promise.resolve("http://127.0.0.1:17102")
        : new Promise((resolve) => tokens.push(resolve)),
    );
    const fetch = vi.fn(async () => json(200, {}));
    vi.stubGlobal("fetch", fetch);
    const before = api.apiRequest("POST", "/a", {});
    await vi.waitFor(() => expect(tokens).toHaveLength(1));
    api.forgetKeptForUser();
    tokens[0]("token-of-the-user-who-left");
    await before;
    const after = api.apiRequest("POST", "/b", {});
    await vi.waitFor(() => expect(tokens).toHaveLength(2));
    tokens[1]("token-2");
    await after;
    const sent = (fetch.mock.calls as unknown as [string, RequestInit][]).map(
      ([, init]) => (init.headers as Record<string, string>).Authorization,
    );
    expect(sent).toEqual(["Bearer token-of-the-user-who-left", "Bearer token-2"]);
  });

  it.each<[string, unknown, number, string]>([
    ["no session", "notLoggedIn", 401, "common.notLoggedIn"],
    ["a session kept through a refresh that could not reach the provider", "unreachable", 0, "common.unreachable"],
    ["a rejection of another kind", "failed", 401, "common.notLoggedIn"],
    ["a rejection that is no key", new Error("bridge gone"), 401, "common.notLoggedIn"],
  ])("sends nothing when api_token rejects for %s", async (_case, rejection, status, code) => {
    const api = await loadApi();
    invoke.mockImplementation(async (command: string) => {
      if (command === "api_url") return "http://127.0.0.1:17102";
      throw rejection;
    });
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    const error = await failureOf(api.apiRequest("GET", "/core/me"));
    expect(error).toBeInstanceOf(api.ApiError);
    expect(error).toMatchObject({ status, code, details: {} });
    expect(fetch).not.toHaveBeenCalled();
  });

  it("passes a rejection of api_url on unchanged", async () => {
    const api = await loadApi();
    invoke.mockRejectedValue("no configuration");
    await expect(api.apiRequest("GET", "/core/me")).rejects.toBe("no configuration");
  });

  it("asks for the token without waiting for the address, so that a refresh starts at once", async () => {
    const api = await loadApi();
    let giveAddress: (url: string) => void = () => undefined;
    invoke.mockImplementation((command: string) =>
      command === "api_url" ? new Promise((resolve) => (giveAddress = resolve)) : Promise.resolve("token-1"),
    );
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => json(200, {})),
    );
    const done = api.apiRequest("GET", "/core/me");
    await vi.waitFor(() => expect(invoke.mock.calls.map(([command]) => command)).toEqual(["api_url", "api_token"]));
    giveAddress("http://127.0.0.1:17102");
    await expect(done).resolves.toEqual({});
  });
});

describe("apiRequest: how it reads answers", () => {
  it.each([
    ["204 fulfils with nothing", answer(204), undefined],
    ["a body that is not JSON fulfils with an empty object", answer(200, "<html>ok</html>"), {}],
    ["an empty body fulfils with an empty object", answer(200, ""), {}],
    ["a JSON body fulfils with its value", json(200, [1, 2]), [1, 2]],
    ["a JSON null fulfils with null", answer(200, "null"), null],
  ])("%s", async (_name, response, expected) => {
    const api = await loadApi();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => response),
    );
    await expect(api.apiRequest("DELETE", "/x")).resolves.toEqual(expected);
  });

  it.each([
    [
      "a code and details",
      json(400, { error: "accounting.accountUnknown", account: "1020" }),
      400,
      "accounting.accountUnknown",
      { account: "1020" },
    ],
    ["no string code", json(409, { error: 7, why: "x" }), 409, "common.internal", { why: "x" }],
    ["a body that is no object", json(400, ["a"]), 400, "common.internal", {}],
    ["an HTML page", answer(404, "<h1>gone</h1>"), 404, "common.internal", {}],
  ])("an error answer with %s", async (_name, response, status, code, details) => {
    const api = await loadApi();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => response),
    );
    const error = await failureOf(api.apiRequest("PUT", "/x", {}));
    expect(error).toMatchObject({ status, code, details, message: code });
  });

  it("a try that gets no answer fails as unreachable and is not tried again", async () => {
    const api = await loadApi();
    const fetch = vi.fn(async () => {
      throw new TypeError("Failed to fetch");
    });
    vi.stubGlobal("fetch", fetch);
    expect(await failureOf(api.apiRequest("GET", "/x"))).toMatchObject({ status: 0, code: "common.unreachable" });
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it.each(["POST", "PUT", "DELETE"] as const)(
    "gives up a %s that never answers at its time limit, says it may have been saved, and never sends it again",
    async (method) => {
      vi.useFakeTimers();
      const api = await loadApi();
      const { fetch } = controlledFetch();
      const write = failureOf(api.apiRequest(method, "/crm/contacts", {}));
      await vi.advanceTimersByTimeAsync(api.WRITE_TIME_LIMIT_MS - 1);
      expect(fetch).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(await write).toMatchObject({ status: 0, code: "common.writeTimedOut" });
      await vi.advanceTimersByTimeAsync(api.WRITE_TIME_LIMIT_MS);
      expect(fetch).toHaveBeenCalledTimes(1);
    },
  );

  it("gives a write whose answer comes in time that answer", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const { pending } = controlledFetch();
    const write = api.apiRequest("POST", "/crm/contacts", {});
    await vi.advanceTimersByTimeAsync(api.WRITE_TIME_LIMIT_MS - 1);
    pending[0].resolve(json(201, { id: "c1" }));
    await expect(write).resolves.toEqual({ id: "c1" });
  });
});

describe("apiRequest: a list read again whose answer is the same", () => {
  it("gives the last value for an answer alike the last one of the path, a new one for another, and none after a sign-out", async () => {
    const api = await loadApi();
    const bodies = ['[{"id":"e1"}]', '[{"id":"e1"}]', '[{"id":"e1"}]', '[{"id":"e2"}]', '[{"id":"e2"}]'];
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => answer(200, bodies.shift())),
    );
    const alike = () => api.apiRequest("GET", "/accounting/entries", undefined, { sameWhenAlike: true });
    const first = await alike();
    const plain = await api.apiRequest("GET", "/accounting/entries");
    const again = await alike();
    const changed = await alike();
    api.forgetKeptForUser();
    const afterSignOut = await alike();
    expect(again).toBe(first);
    expect(plain).not.toBe(first); // a reader without the option gets its own copy
    expect([plain, changed]).toEqual([[{ id: "e1" }], [{ id: "e2" }]]);
    expect(afterSignOut).not.toBe(changed);
  });

  // The answers come in pieces of three bytes, which cut the two bytes of an "ö".
  const inPieces = (text: string) => {
    const bytes = new TextEncoder().encode(text);
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (let at = 0; at < bytes.length; at += 3) controller.enqueue(bytes.slice(at, at + 3));
        controller.close();
      },
    });
    return new Response(body, { status: 200 });
  };

  it.each([
    { name: "the same", kept: '["Erlös"]', then: '["Erlös"]', value: ["Erlös"], same: true },
    {
      name: "one that differs inside a character's piece",
      kept: '["Erlös"]',
      then: '["Erlöse"]',
      value: ["Erlöse"],
      same: false,
    },
    {
      name: "one that differs in its first piece",
      kept: '["Erlös"]',
      then: '[1,"Erlös"]',
      value: [1, "Erlös"],
      same: false,
    },
    { name: "the start of the kept one", kept: "1234567", then: "1234", value: 1234, same: false },
    { name: "the kept one and more", kept: "1234", then: "1234567", value: 1234567, same: false },
  ])("reads an answer as it comes, and tells $name from the last one", async ({ kept, then, value, same }) => {
    const api = await loadApi();
    const bodies = [kept, then];
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => inPieces(bodies.shift()!)),
    );
    const alike = () => api.apiRequest("GET", "/accounting/entries", undefined, { sameWhenAlike: true });
    const first = await alike();
    const second = await alike();
    expect(second).toEqual(value);
    expect(second === first).toBe(same);
  });

  it("keeps nothing of an error answer", async () => {
    const api = await loadApi();
    const bodies = [json(503, { error: "common.unavailable" }), json(200, [1])];
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => bodies.shift()),
    );
    const alike = () => api.apiRequest("GET", "/accounting/entries", undefined, { sameWhenAlike: true });
    expect(await failureOf(alike())).toMatchObject({ status: 503, code: "common.unavailable" });
    await expect(alike()).resolves.toEqual([1]);
  });
});

describe("apiRequest: retries of GETs", () => {
  it("tries a 502 page again after 300, 1000 and 2500 ms and then takes the fourth answer", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi.fn(async () => answer(502, "<html>Bad gateway</html>"));
    vi.stubGlobal("fetch", fetch);
    const failure = failureOf(api.apiRequest("GET", "/crm/contacts"));
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(1);
    for (const [delay, tries] of [
      [299, 1],
      [1, 2],
      [999, 2],
      [1, 3],
      [2499, 3],
      [1, 4],
    ] as const) {
      await vi.advanceTimersByTimeAsync(delay);
      expect(fetch).toHaveBeenCalledTimes(tries);
    }
    expect(await failure).toMatchObject({ status: 502, code: "common.internal", details: {} });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetch).toHaveBeenCalledTimes(4);
  });

  it("takes a 503 that names a code as final", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi.fn(async () => json(503, { error: "common.internal" }));
    vi.stubGlobal("fetch", fetch);
    const failure = failureOf(api.apiRequest("GET", "/x"));
    await vi.advanceTimersByTimeAsync(5000);
    expect(await failure).toMatchObject({ status: 503, code: "common.internal" });
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("tries a 429 with an empty body again and takes the later success", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi
      .fn()
      .mockResolvedValueOnce(answer(429, ""))
      .mockResolvedValueOnce(json(200, { n: 1 }));
    vi.stubGlobal("fetch", fetch);
    const result = api.apiRequest("GET", "/x");
    await vi.advanceTimersByTimeAsync(300);
    await expect(result).resolves.toEqual({ n: 1 });
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it.each([429, 500])("never tries a POST answered %i again", async (status) => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi.fn(async () => answer(status, ""));
    vi.stubGlobal("fetch", fetch);
    const failure = failureOf(api.apiRequest("POST", "/x", {}));
    await vi.advanceTimersByTimeAsync(5000);
    expect(await failure).toMatchObject({ status, code: "common.internal" });
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});

describe("apiRequest: GET slots", () => {
  it("lets four GETs out at once; the fifth starts when the first answer's head arrives", async () => {
    const api = await loadApi();
    const { fetch, pending } = controlledFetch();
    const results = [1, 2, 3, 4, 5].map((n) => api.apiRequest("GET", `/r${n}`));
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(4));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(fetch).toHaveBeenCalledTimes(4);
    pending[1].resolve(json(200, { n: 2 }));
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(5));
    expect(pending[4].url).toMatch(/\/v1\/r5$/);
    pending.forEach((request, index) => index !== 1 && request.resolve(json(200, { n: index + 1 })));
    await expect(Promise.all(results)).resolves.toEqual([1, 2, 3, 4, 5].map((n) => ({ n })));
  });

  it("queues GETs in the order they were called, whichever token comes back first", async () => {
    const api = await loadApi();
    const tokens: ((token: string) => void)[] = [];
    invoke.mockImplementation((command: string) =>
      command === "api_url"
        ? Promise.resolve("http://127.0.0.1:17102")
        : new Promise((resolve) => tokens.push(resolve)),
    );
    const { fetch, pending } = controlledFetch();
    [1, 2, 3, 4, 5, 6].forEach((n) => void api.apiRequest("GET", `/r${n}`).catch(() => undefined));
    await vi.waitFor(() => expect(tokens).toHaveLength(6));
    for (const index of [5, 4, 3, 2, 1, 0]) tokens[index]("token-1");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(4));
    pending[0].resolve(json(200, {}));
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(5));
    expect(pending.map((request) => request.url.replace(/^.*\/v1/, ""))).toEqual(["/r1", "/r2", "/r3", "/r4", "/r5"]);
  });

  it("lets the next GET queue when an earlier one fails before its try", async () => {
    const api = await loadApi();
    let calls = 0;
    invoke.mockImplementation(async (command: string) => {
      if (command === "api_url") return "http://127.0.0.1:17102";
      calls += 1;
      if (calls === 1) throw new Error("no session");
      return "token-1";
    });
    const { fetch, pending } = controlledFetch();
    const refused = failureOf(api.apiRequest("GET", "/r1"));
    const next = api.apiRequest("GET", "/r2");
    expect(await refused).toMatchObject({ status: 401, code: "common.notLoggedIn" });
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(1));
    pending[0].resolve(json(200, { n: 2 }));
    await expect(next).resolves.toEqual({ n: 2 });
  });

  it("does not hold a GET up for long behind an earlier one whose token never comes", async () => {
    const api = await loadApi();
    let calls = 0;
    invoke.mockImplementation((command: string) => {
      if (command === "api_url") return Promise.resolve("http://127.0.0.1:17102");
      calls += 1;
      return calls === 1 ? new Promise(() => undefined) : Promise.resolve("token-1");
    });
    const { fetch, pending } = controlledFetch();
    void api.apiRequest("GET", "/r1");
    const second = api.apiRequest("GET", "/r2");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(1));
    pending[0].resolve(json(200, { n: 2 }));
    await expect(second).resolves.toEqual({ n: 2 });
  });

  it("writes do not wait for a GET slot", async () => {
    const api = await loadApi();
    const { fetch, pending } = controlledFetch();
    [1, 2, 3, 4].forEach((n) => void api.apiRequest("GET", `/r${n}`).catch(() => undefined));
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(4));
    void api.apiRequest("POST", "/w", {});
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(5));
    expect(pending[4].init.method).toBe("POST");
  });

  it("gives up a GET whose answer never starts after 60 s and frees its slot", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const { fetch, pending } = controlledFetch();
    const stuck = [1, 2, 3, 4].map((n) => failureOf(api.apiRequest("GET", `/r${n}`)));
    const fifth = api.apiRequest("GET", "/r5");
    await vi.advanceTimersByTimeAsync(59_999);
    expect(fetch).toHaveBeenCalledTimes(4);
    await vi.advanceTimersByTimeAsync(1);
    for (const failure of stuck) expect(await failure).toMatchObject({ status: 0, code: "common.unreachable" });
    expect(fetch).toHaveBeenCalledTimes(5);
    pending[4].resolve(json(200, { n: 5 }));
    await expect(fifth).resolves.toEqual({ n: 5 });
  });
});

describe("apiRequest: GETs of the same resource at the same time", () => {
  it("share one request; each caller gets its own copy of the answer, and a later read asks again", async () => {
    const api = await loadApi();
    const { fetch, pending } = controlledFetch();
    const first = api.apiRequest<{ names: string[] }[]>("GET", "/crm/contacts");
    const second = api.apiRequest<{ names: string[] }[]>("GET", "/crm/contacts");
    const other = api.apiRequest("GET", "/crm/contacts?deleted=true");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(2));
    pending[0].resolve(json(200, [{ names: ["A"] }]));
    pending[1].resolve(json(200, []));
    const [one, two] = await Promise.all([first, second, other]);
    expect(two).toEqual(one);
    one[0].names.push("changed by one screen");
    expect(two[0].names).toEqual(["A"]);

    void api.apiRequest("GET", "/crm/contacts");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(3));
  });

  it("share the request whichever token comes back first, when the second read was called while the first was asking", async () => {
    const api = await loadApi();
    const tokens: ((token: string) => void)[] = [];
    invoke.mockImplementation((command: string) =>
      command === "api_url"
        ? Promise.resolve("http://127.0.0.1:17102")
        : new Promise((resolve) => tokens.push(resolve)),
    );
    const fetch = vi.fn(async () => json(200, [{ code: "CHF" }]));
    vi.stubGlobal("fetch", fetch);
    const first = api.apiRequest("GET", "/accounting/currencies");
    const second = api.apiRequest("GET", "/accounting/currencies");
    await vi.waitFor(() => expect(tokens).toHaveLength(2));
    tokens[0]("token-1");
    await expect(first).resolves.toEqual([{ code: "CHF" }]);
    tokens[1]("token-1");
    await expect(second).resolves.toEqual([{ code: "CHF" }]);
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("never shares an assistant's read with a screen's, nor reads under another token", async () => {
    const api = await loadApi();
    const { fetch, pending } = controlledFetch();
    void api.apiRequest("GET", "/accounting/accounts");
    void api.apiRequest("GET", "/accounting/accounts", undefined, { via: "assistant" });
    void api.apiRequest("GET", "/accounting/accounts", undefined, { via: "assistant" });
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(3));
    // The next user's token, after a sign-out.
    invoke.mockImplementation(async (command: string) =>
      command === "api_token" ? "token-2" : "http://127.0.0.1:17102",
    );
    api.forgetKeptForUser();
    void api.apiRequest("GET", "/accounting/accounts");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(4));
    expect(pending.map((request) => (request.init.headers as Record<string, string>)["X-Vantorix-Via"])).toEqual([
      undefined,
      "assistant",
      "assistant",
      undefined,
    ]);
  });

  it("share the retries and the failure of the one request", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi
      .fn()
      .mockResolvedValueOnce(answer(502, "<html>"))
      .mockResolvedValueOnce(json(404, { error: "common.notFound" }));
    vi.stubGlobal("fetch", fetch);
    const both = [api.apiRequest("GET", "/x"), api.apiRequest("GET", "/x")].map(failureOf);
    await vi.advanceTimersByTimeAsync(300);
    for (const failure of await Promise.all(both))
      expect(failure).toMatchObject({ status: 404, code: "common.notFound" });
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

describe("readAhead: reads started for a screen about to ask", () => {
  it("gives the screen's first GET of the path the answer even when it came before; later and assistant reads ask again", async () => {
    const api = await loadApi();
    const fetch = vi.fn(async (_url: string) => json(200, [{ number: "1020" }]));
    vi.stubGlobal("fetch", fetch);
    api.readAhead(["/accounting/accounts", "/accounting/fiscal-years"]);
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(2));
    await new Promise((resolve) => setTimeout(resolve, 10));
    await expect(api.apiRequest("GET", "/accounting/accounts")).resolves.toEqual([{ number: "1020" }]);
    expect(fetch).toHaveBeenCalledTimes(2);
    await api.apiRequest("GET", "/accounting/fiscal-years", undefined, { via: "assistant" });
    await api.apiRequest("GET", "/accounting/accounts");
    expect(fetch).toHaveBeenCalledTimes(4);
    expect(fetch.mock.calls.map(([url]) => url)).toEqual([
      "http://127.0.0.1:17102/v1/accounting/accounts",
      "http://127.0.0.1:17102/v1/accounting/fiscal-years",
      "http://127.0.0.1:17102/v1/accounting/fiscal-years",
      "http://127.0.0.1:17102/v1/accounting/accounts",
    ]);
  });

  it("lets a later read ahead use the outcome of an earlier one, whose answer stays for the screen", async () => {
    const api = await loadApi();
    const fetch = vi.fn(async (url: string) =>
      url.endsWith("/missing") ? json(404, { error: "common.notFound" }) : json(200, [{ start: "2026-01-01" }]),
    );
    vi.stubGlobal("fetch", fetch);
    api.readAhead(["/accounting/fiscal-years", "/missing"]);
    await expect(api.readAheadOutcome("/accounting/fiscal-years")).resolves.toEqual([{ start: "2026-01-01" }]);
    await expect(api.readAheadOutcome("/missing")).rejects.toMatchObject({ status: 404, code: "common.notFound" });
    await expect(api.readAheadOutcome("/billing/invoices")).rejects.toThrow(
      "no read of /billing/invoices was started ahead",
    );
    await expect(api.apiRequest("GET", "/accounting/fiscal-years")).resolves.toEqual([{ start: "2026-01-01" }]);
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it("drops an answer nobody took a few seconds after it came, and every one at sign-out", async () => {
    vi.useFakeTimers();
    const api = await loadApi();
    const fetch = vi.fn(async () => json(200, []));
    vi.stubGlobal("fetch", fetch);
    api.readAhead(["/billing/invoices", "/billing/payments"]);
    await vi.advanceTimersByTimeAsync(5_000);
    await api.apiRequest("GET", "/billing/invoices");
    expect(fetch).toHaveBeenCalledTimes(3);
    api.readAhead(["/billing/payments"]);
    await vi.advanceTimersByTimeAsync(0);
    api.forgetKeptForUser();
    await api.apiRequest("GET", "/billing/payments");
    expect(fetch).toHaveBeenCalledTimes(5);
  });
});
