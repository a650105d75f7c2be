import type { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { InitializeResultSchema, type JSONRPCMessage } from "@modelcontextprotocol/sdk/types.js";
import { AjvJsonSchemaValidator } from "@modelcontextprotocol/sdk/validation/ajv";
import { execFileSync, spawn } from "node:child_process";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { offeredTools } from "../support/toolList";
import {
  connectClient,
  executable,
  FakeDesktop,
  freshDataHome,
  removeDataHome,
  runRaw,
  stdioTransport,
  texts,
} from "./harness";

let dataHome: string;
let desktop: FakeDesktop;

beforeEach(() => {
  expect(executable, "VANTORIX_EXE names the built executable").not.toBe("");
  dataHome = freshDataHome();
  desktop = new FakeDesktop();
});

afterEach(async () => {
  await desktop.stop();
  removeDataHome(dataHome);
});

function textResult(text: string, isError: boolean) {
  return { content: [{ type: "text", text }], isError };
}

describe("the mcp mode through the official client", () => {
  let client: Client;

  beforeEach(async () => {
    client = await connectClient(dataHome);
  });

  afterEach(async () => {
    await client.close();
  });

  it("introduces itself with its info, capabilities and instructions and answers ping", async () => {
    expect(client.getServerVersion()).toEqual({ name: "vantorix", version: "0.2.3" });
    expect(client.getServerCapabilities()).toEqual({ tools: {} });
    expect(client.getInstructions()).toBe(texts.instructions);
    expect(await client.ping()).toEqual({});
  });

  it("lists the eleven tools in order, each with an input schema the library's validator applies", async () => {
    const { tools } = await client.listTools();
    expect(tools).toEqual(offeredTools());
    const validator = new AjvJsonSchemaValidator();
    const accepts = (name: string, args: unknown) => {
      const tool = tools.find((t) => t.name === name)!;
      return validator.getValidator(tool.inputSchema)(args).valid;
    };
    for (const tool of tools) {
      expect(tool.description).not.toBe("");
      expect(accepts(tool.name, { unexpected: 1 }), tool.name).toBe(false);
    }
    expect(accepts("company", {})).toBe(true);
    expect(accepts("search_entries", { text: "rent", from: "2026-03-01", limit: 200 })).toBe(true);
    expect(accepts("search_entries", { limit: 0 })).toBe(false);
    expect(accepts("search_entries", { from: "01.03.2026" })).toBe(false);
    expect(accepts("entry", {})).toBe(false);
    expect(accepts("account_ledger", { account: "1020", unit: "EUR" })).toBe(true);
    expect(accepts("invoices", { status: "paid" })).toBe(false);
  });

  it("answers an unknown tool with a tool result that is an error", async () => {
    expect(await client.callTool({ name: "delete_everything" })).toEqual(
      textResult("Unknown tool: delete_everything", true),
    );
  });

  it("answers a listed tool with no desktop running as unreachable, quickly", async () => {
    const started = Date.now();
    expect(await client.callTool({ name: "company" })).toEqual(textResult(texts.unreachable, true));
    expect(Date.now() - started).toBeLessThan(3000);
  });

  it("forwards the call to the desktop with its secret and returns the desktop's reply", async () => {
    await desktop.start(dataHome);
    desktop.answer = () => ({ status: 200, body: JSON.stringify({ text: '{"entries":[]}', isError: false }) });
    const result = await client.callTool({ name: "search_entries", arguments: { text: "rent", limit: 5 } });
    expect(result).toEqual(textResult('{"entries":[]}', false));
    expect(desktop.requests).toHaveLength(1);
    const [request] = desktop.requests;
    expect(request.method).toBe("POST");
    expect(request.url).toBe("/call");
    expect(request.headers.host).toMatch(/^127\.0\.0\.1:\d+$/);
    expect(request.headers.authorization).toBe(`Bearer ${desktop.secret}`);
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.body).toBe('{"name":"search_entries","arguments":{"limit":5,"text":"rent"}}');
  });

  it("turns the desktop's refusals and failures into the fixed texts", async () => {
    await desktop.start(dataHome);
    const cases: { answer: ReturnType<FakeDesktop["answer"]>; result: ReturnType<typeof textResult> }[] = [
      { answer: { status: 401, body: '{"error":"refused"}' }, result: textResult(texts.unreachable, true) },
      { answer: { status: 404, body: '{"text":"x","isError":false}' }, result: textResult(texts.unreachable, true) },
      { answer: { status: 200, body: '{"text":"x"}' }, result: textResult(texts.unreadable, true) },
      {
        answer: { status: 200, body: '{"text":"The service refused: forbidden","isError":true}' },
        result: textResult("The service refused: forbidden", true),
      },
      { answer: "never", result: textResult(texts.tooLong, true) },
    ];
    for (const { answer, result } of cases) {
      desktop.answer = () => answer;
      expect(await client.callTool({ name: "company" })).toEqual(result);
    }
  });

  it("reaches a desktop that started after it, reading the rendezvous file for every call", async () => {
    expect(await client.callTool({ name: "company" })).toEqual(textResult(texts.unreachable, true));
    await desktop.start(dataHome);
    expect(await client.callTool({ name: "company" })).toEqual(textResult("ok", false));
  });
});

describe("protocol versions", () => {
  // The client library always offers its latest version; the others are offered through its transport.
  async function initializeWith(protocolVersion: unknown) {
    const transport = stdioTransport(dataHome);
    const answer = new Promise<JSONRPCMessage>((resolve) => (transport.onmessage = resolve));
    await transport.start();
    await transport.send({
      jsonrpc: "2.0",
      id: 1,
      method: "initialize",
      params: { protocolVersion, capabilities: {}, clientInfo: { name: "vantorix-mcp-suite", version: "1.0.0" } },
    } as JSONRPCMessage);
    const message = (await answer) as { result: unknown };
    await transport.close();
    return InitializeResultSchema.parse(message.result);
  }

  it.each(["2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"])("answers %s with that version", async (version) => {
    const result = await initializeWith(version);
    expect(result.protocolVersion).toBe(version);
    expect(result.serverInfo).toEqual({ name: "vantorix", version: "0.2.3" });
  });

  it.each(["2024-10-07", "2099-01-01", 20251125])("answers %s with the default version", async (version) => {
    expect((await initializeWith(version)).protocolVersion).toBe("2025-11-25");
  });
});

describe("raw lines", () => {
  const jqForm = (line: string) => execFileSync("jq", ["-cS", "."], { input: line, encoding: "utf8" }).trimEnd();

  it("answers exactly the messages that get an answer, compact with sorted keys", async () => {
    const exchanges: [string, string | null][] = [
      ['{"jsonrpc":"2.0","id":1,"method":"ping"}\r\n', '{"id":1,"jsonrpc":"2.0","result":{}}'],
      ["\n", null],
      ["   \t \n", null],
      ["{\n", '{"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"}'],
      ['[{"jsonrpc":"2.0","id":2,"method":"ping"}]\n', null],
      ['{"id":"a","method":7}\n', null],
      ['{"jsonrpc":"2.0","method":"notifications/initialized"}\n', null],
      [
        '{"id":3,"method":"notifications/initialized"}\n',
        '{"error":{"code":-32601,"message":"Method not found"},"id":3,"jsonrpc":"2.0"}',
      ],
      ['{"id":null,"method":"ping"}\n', '{"id":null,"jsonrpc":"2.0","result":{}}'],
      ['{"id":"Grüezi","method":"ping"}\n', '{"id":"Grüezi","jsonrpc":"2.0","result":{}}'],
      [
        '{"id":4,"method":"tools/call"}\n',
        '{"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: ","type":"text"}],"isError":true}}',
      ],
      ['{"id":6,"method":"ping"}', '{"id":6,"jsonrpc":"2.0","result":{}}'],
    ];
    const run = await runRaw(dataHome, exchanges.map(([line]) => line).join(""));
    const expected = exchanges.flatMap(([, answer]) => (answer === null ? [] : [answer]));
    expect(run.lines).toEqual(expected);
    for (const line of run.lines) expect(line).toBe(jqForm(line));
    expect(run.code).toBe(0);
    expect(run.stderr).toBe("");
  });

  it("writes the long answers with sorted keys at every level too", async () => {
    const run = await runRaw(
      dataHome,
      '{"id":1,"method":"initialize"}\n{"id":2,"method":"tools/list","params":{"cursor":"x"}}\n',
    );
    expect(run.lines).toHaveLength(2);
    for (const line of run.lines) expect(line).toBe(jqForm(line));
    expect(JSON.parse(run.lines[0]).result.protocolVersion).toBe("2025-11-25");
    expect(JSON.parse(run.lines[1]).result.tools).toHaveLength(11);
  });

  it("keeps 64-bit request ids exactly", async () => {
    const ids = ["9223372036854775807", "-9223372036854775808", "18446744073709551615", "0"];
    const run = await runRaw(dataHome, ids.map((id) => `{"id":${id},"method":"ping"}\n`).join(""));
    expect(run.lines).toEqual(ids.map((id) => `{"id":${id},"jsonrpc":"2.0","result":{}}`));
  });

  it("echoes every id as it was written: a number keeps its text, any other id is compact with sorted keys", async () => {
    const ids: [string, string][] = [
      ["12345678901234567890123", "12345678901234567890123"],
      ["1e3", "1e3"],
      ["-0.50", "-0.50"],
      ["1E+2", "1E+2"],
      ["1e400", "1e400"],
      ['{ "b" : 1, "a" : [ 1e3 ] }', '{"a":[1000.0],"b":1}'],
    ];
    const run = await runRaw(dataHome, ids.map(([id]) => `{"id":${id},"method":"ping"}\n`).join(""));
    expect(run.lines).toEqual(ids.map(([, echoed]) => `{"id":${echoed},"jsonrpc":"2.0","result":{}}`));
  });

  it("reads a number no double holds anywhere in a request, and refuses anything after a NUL", async () => {
    const run = await runRaw(
      dataHome,
      '{"id":1,"method":"ping","params":{"limit":1e400}}\n' +
        '{"id":2,"method":"ping"}\u0000\n' +
        '{"id":3,"method":"ping"}\n',
    );
    expect(run.lines).toEqual([
      '{"id":1,"jsonrpc":"2.0","result":{}}',
      '{"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"}',
      '{"id":3,"jsonrpc":"2.0","result":{}}',
    ]);
  });

  it("forwards null arguments as null and absent arguments as {}", async () => {
    await desktop.start(dataHome);
    const run = await runRaw(
      dataHome,
      '{"id":1,"method":"tools/call","params":{"name":"company","arguments":null}}\n' +
        '{"id":2,"method":"tools/call","params":{"name":"company"}}\n',
    );
    expect(run.lines).toEqual(
      [1, 2].map(
        (id) => `{"id":${id},"jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"isError":false}}`,
      ),
    );
    expect(desktop.requests.map((request) => request.body)).toEqual([
      '{"name":"company","arguments":null}',
      '{"name":"company","arguments":{}}',
    ]);
  });

  it("answers a request whose text JavaScript cut inside an emoji, reading the lone half as U+FFFD", async () => {
    await desktop.start(dataHome);
    const cut = "Caf😀".slice(0, 4);
    const params = { name: "search_contacts", arguments: { text: cut } };
    const line = JSON.stringify({ jsonrpc: "2.0", id: 7, method: "tools/call", params });
    expect(line).toContain('"Caf\\ud83d"');
    const run = await runRaw(dataHome, `${line}\n`);
    expect(run.lines).toEqual([
      '{"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"ok","type":"text"}],"isError":false}}',
    ]);
    expect(desktop.requests.map((request) => request.body)).toEqual([
      '{"name":"search_contacts","arguments":{"text":"Caf\uFFFD"}}',
    ]);
  });

  it("ends with exit code 0 and no output when its input ends or its output is gone", async () => {
    const empty = await runRaw(dataHome, "");
    expect([empty.code, empty.stdout, empty.stderr]).toEqual([0, "", ""]);

    const child = spawn(executable, ["mcp"], { env: { XDG_DATA_HOME: dataHome }, stdio: ["pipe", "pipe", "pipe"] });
    child.stdout.destroy();
    const ended = new Promise<[number | null, string | null]>((resolve) =>
      child.on("close", (code, signal) => resolve([code, signal])),
    );
    child.stdin.write('{"id":1,"method":"ping"}\n');
    expect(await ended).toEqual([0, null]);
  });

  it("stops at a line that is not UTF-8", async () => {
    const run = await runRaw(
      dataHome,
      '{"id":1,"method":"ping"}\n\xff\n{"id":2,"method":"ping"}\n',
      undefined,
      "latin1",
    );
    expect(run.lines).toEqual(['{"id":1,"jsonrpc":"2.0","result":{}}']);
    expect(run.code).toBe(0);
  });
});
