// The whole road of an assistant tool call: the official MCP client starts the `mcp` mode, which
// reaches the running window through the rendezvous file; the page answers through assistant_reply.

import type { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { connect as connectTcp, type Socket } from "node:net";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { invokeFromPage, startApp, type App } from "./harness";
import { callText, connect } from "./mcpClient";

const unreachable =
  "Vantorix isn't reachable: open the Vantorix app, sign in, and check that the AI assistant is turned on in its Settings.";

let app: App | undefined;
let client: Client | undefined;
afterEach(async () => {
  await client?.close();
  client = undefined;
  await app?.close();
  app = undefined;
});

// A page-side listener of the kind the tool runner installs: it answers every call with its name
// and arguments after a delay in milliseconds, or (null) does not answer at all.
function installAnswerer(app: App, delayMs: number | null) {
  return app.session.executeAsync(
    `const [delayMs, done] = [arguments[0], arguments[arguments.length - 1]];
     const ipc = window.__VANTORIX_IPC__;
     ipc.subscribe("assistant-call", (call) => {
       const reply = () => ipc.invoke("assistant_reply", { id: call.id, text: call.name + " " + JSON.stringify(call.arguments), isError: false });
       if (delayMs !== null) setTimeout(reply, delayMs);
     });
     ipc.invoke("plugin:event|listen", { event: "assistant-call", id: 1 }).then(done, done);`,
    [delayMs],
  );
}

describe("an assistant tool call through the real window", () => {
  it("is answered by the page while the assistant is on, and unreachable once it is off", async () => {
    app = await startApp();
    await installAnswerer(app, 0);
    expect(await invokeFromPage(app.session, "assistant_start")).toEqual({ ok: true, value: null });

    client = await connect(app.dataHome);
    expect(await callText(client, "search_contacts", { query: "Müller" })).toEqual({
      text: 'search_contacts {"query":"Müller"}',
      isError: false,
    });

    expect(await invokeFromPage(app.session, "assistant_stop")).toEqual({ ok: true, value: null });
    expect(await callText(client, "company")).toEqual({ text: unreachable, isError: true });
  });

  it("answers a call while other programs, without the secret, hold many idle connections", async () => {
    app = await startApp();
    await installAnswerer(app, 0);
    await invokeFromPage(app.session, "assistant_start");
    const { port } = JSON.parse(readFileSync(join(app.dataFolder, "assistant.json"), "utf8")) as { port: number };
    const idle: Socket[] = [];
    for (let i = 0; i < 40; i++) {
      const socket = connectTcp({ host: "127.0.0.1", port });
      socket.on("error", () => {});
      await once(socket, "connect");
      idle.push(socket);
    }
    try {
      client = await connect(app.dataHome);
      expect(await callText(client, "company")).toEqual({ text: "company {}", isError: false });
    } finally {
      for (const socket of idle) socket.destroy();
    }
  });

  it("waits with the shipped limits for a page that answers after seconds", async () => {
    app = await startApp();
    await installAnswerer(app, 5000);
    await invokeFromPage(app.session, "assistant_start");
    client = await connect(app.dataHome);
    expect(await callText(client, "company")).toEqual({ text: "company {}", isError: false });
  });

  it("times out when the page never answers", async () => {
    app = await startApp({ env: { VANTORIX_BRIDGE_REPLY_WAIT: "2" } });
    await installAnswerer(app, null);
    await invokeFromPage(app.session, "assistant_start");
    client = await connect(app.dataHome);
    expect(await callText(client, "company")).toEqual({ text: "Vantorix took too long to answer.", isError: true });
  });
});
