// The real executable in its own window: embedded assets, the invoke transport, the permission
// list, the content security policy and start-up clean-up.

import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { invokeFromPage, startApp, type App } from "./harness";
import { waitFor } from "./webdriver";

const configuredApiUrl = "http://127.0.0.1:17102";

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

describe("the window", () => {
  it("renders the web application from the embedded assets and answers commands", async () => {
    app = await startApp();
    // The sign-in screen's wordmark names the product once the session restore has answered.
    const session = app.session;
    const productName = await waitFor("the word mark", async () => {
      const alt = await session.execute<string | null>(
        "return document.querySelector('[data-testid=product-name]')?.getAttribute('alt') ?? null",
      );
      return alt ?? undefined;
    });
    expect(productName).toBe("Vantorix");

    expect(await invokeFromPage(app.session, "api_url")).toEqual({ ok: true, value: configuredApiUrl });
    expect(await invokeFromPage(app.session, "sign-in")).toEqual({ ok: false, error: "Command sign-in not found" });
    // save_file takes its document as the raw body and its name in a header, not as JSON.
    expect(await invokeFromPage(app.session, "save_file", { name: "a.pdf", bytes: [37] })).toEqual({
      ok: false,
      error: "invalid args `name` for command `save_file`: command save_file missing required key name",
    });
    expect(await invokeFromPage(app.session, "assistant_reply", { id: "7", text: "x", isError: false })).toEqual({
      ok: false,
      error: 'invalid args `id` for command `assistant_reply`: invalid type: string "7", expected u64',
    });
    expect(await invokeFromPage(app.session, "plugin:window|close")).toEqual({
      ok: false,
      error: "Command plugin:window|close not allowed by ACL",
    });
    expect(await invokeFromPage(app.session, "plugin:opener|open_url", { url: "file:///etc/passwd" })).toMatchObject({
      ok: false,
    });
  });

  it("answers an invocation whose name is not UTF-8 with the not-found text and keeps running", async () => {
    app = await startApp();
    const answer = await app.session.executeAsync<{ status: number; body: string }>(
      `const done = arguments[arguments.length - 1];
       fetch("ipc://localhost/%FFlogout", { method: "POST", body: "{}" })
         .then(async (response) => done({ status: response.status, body: await response.text() }),
               (error) => done({ status: 0, body: String(error) }));`,
    );
    expect(answer).toEqual({ status: 400, body: JSON.stringify("Command \uFFFDlogout not found") });
    expect(await invokeFromPage(app.session, "api_url")).toEqual({ ok: true, value: configuredApiUrl });
    expect(existsSync(join(app.dataHome, "exit-code"))).toBe(false);
  });

  it("refuses a raw body above its cap after taking no more of it than the cap", async () => {
    app = await startApp({ env: { VANTORIX_LOG: "debug" } });
    // The page needs a while to hand the web view a body this large on a loaded machine.
    await fetch(`${app.session.base}/session/${app.session.id}/timeouts`, {
      method: "POST",
      body: JSON.stringify({ script: 110_000 }),
    });
    const cap = 64 * 1024 * 1024;
    const answer = await app.session.executeAsync<{ ok: boolean; error?: unknown }>(
      `const done = arguments[arguments.length - 1];
       window.__VANTORIX_IPC__.invoke("export_write", new Uint8Array(arguments[0]), { path: "big.bin" })
         .then(() => done({ ok: true }), (error) => done({ ok: false, error }));`,
      [cap + 1024 * 1024],
    );
    expect(answer).toEqual({ ok: false, error: "export.writeFailed" });
    const log = readFileSync(join(app.dataFolder, "logs", "Vantorix.log"), "utf8");
    const [, taken, logged] = /the body of export_write was refused after (\d+) bytes \(cap (\d+)\)/.exec(log) ?? [];
    expect(Number(logged)).toBe(cap);
    // The one byte beyond the cap shows that the body is larger; nothing more is read.
    expect(Number(taken)).toBe(cap + 1);
    expect(await invokeFromPage(app.session, "api_url")).toEqual({ ok: true, value: configuredApiUrl });

    // A document above the cap is refused with save_file's key, which the page translates.
    const saved = await app.session.executeAsync<{ ok: boolean; error?: unknown }>(
      `const done = arguments[arguments.length - 1];
       window.__VANTORIX_IPC__.invoke("save_file", new Uint8Array(arguments[0]), { name: "report.pdf" })
         .then(() => done({ ok: true }), (error) => done({ ok: false, error }));`,
      [cap + 1024 * 1024],
    );
    expect(saved).toEqual({ ok: false, error: "save.tooLarge" });
  }, 180_000);

  it("blocks fetches outside the policy's origins and inline scripts", async () => {
    app = await startApp();
    const violations = await app.session.executeAsync<string[]>(
      `const done = arguments[arguments.length - 1];
       const seen = [];
       document.addEventListener("securitypolicyviolation", (e) => seen.push(e.effectiveDirective));
       const script = document.createElement("script");
       script.textContent = "window.__inlineRan = true";
       document.body.appendChild(script);
       fetch("http://127.0.0.1:9/blocked").catch(() => {}).finally(() =>
         setTimeout(() => done([...seen, window.__inlineRan === true ? "inline ran" : "inline blocked"]), 200));`,
    );
    expect(violations).toContain("connect-src");
    expect(violations).toContain("script-src-elem");
    expect(violations).toContain("inline blocked");
  });

  it("removes a rendezvous file left by an earlier run", async () => {
    app = await startApp({
      prepare(folder) {
        mkdirSync(folder, { recursive: true });
        writeFileSync(join(folder, "assistant.json"), '{"port":1,"secret":"00"}');
      },
    });
    expect(existsSync(join(app.dataFolder, "assistant.json"))).toBe(false);
  });

  it("closes through plugin:window|destroy and exits with 0", async () => {
    app = await startApp();
    await invokeFromPage(app.session, "plugin:window|destroy").catch(() => undefined);
    expect(await app.exitCode()).toBe(0);
  });
});
