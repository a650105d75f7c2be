// Sign-in and the kept session through the real executable, against the identity stand-in on the
// loopback endpoint that the local build is configured with.

import { execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { IdentityStandIn } from "../../stand-ins/identity/server";
import { invokeFromPage, startApp, type App } from "./harness";
import { keepSession, localConfig } from "./standIns";

const identity = new IdentityStandIn();
let app: App | undefined;

beforeAll(() => identity.listen(Number(new URL(localConfig.identity_endpoint).port)));
afterAll(() => identity.close());
beforeEach(() => identity.reset());
afterEach(async () => {
  await app?.close();
  app = undefined;
});

function flows(): string[] {
  return identity.log.map((request) => JSON.parse(request.body).AuthFlow ?? JSON.parse(request.body).ChallengeName);
}

describe("the session", () => {
  it("signs in with the password and keeps the refresh token in a private session.json", async () => {
    app = await startApp();
    expect(
      await invokeFromPage(app.session, "sign_in", { email: " anna@example.ch ", password: "Correct-horse-1" }),
    ).toEqual({
      ok: true,
      value: "done",
    });
    const file = join(app.dataFolder, "session.json");
    expect(statSync(file).mode & 0o777).toBe(0o600);
    const token = execFileSync("jq", ["-r", ".refresh_token", file], { encoding: "utf8" }).trim();
    expect(token.length).toBeGreaterThan(20);
    const idToken = await invokeFromPage(app.session, "api_token");
    expect(idToken).toMatchObject({ ok: true });
    expect(flows()).toEqual(["USER_SRP_AUTH", "PASSWORD_VERIFIER"]);

    expect(await invokeFromPage(app.session, "logout")).toEqual({ ok: true, value: null });
    expect(await invokeFromPage(app.session, "api_token")).toEqual({ ok: false, error: "notLoggedIn" });
  });

  it("signs in again after a restart with one refresh and no password", async () => {
    const kept = identity.issueRefreshToken("anna@example.ch");
    app = await startApp({ prepare: (folder) => keepSession(folder, kept) });
    const first = await invokeFromPage(app.session, "api_token");
    const second = await invokeFromPage(app.session, "api_token");
    expect(first).toMatchObject({ ok: true });
    expect(second).toEqual(first);
    expect(identity.refreshCount()).toBe(1);
    expect(flows()).toEqual(["REFRESH_TOKEN_AUTH"]);
  });

  it("carries the new-password and one-time-code challenges from one command to the next", async () => {
    app = await startApp();
    const invoke = (command: string, args: unknown) => invokeFromPage(app!.session, command, args);
    expect(await invoke("sign_in", { email: "new-mfa@example.ch", password: "Temporary-2" })).toEqual({
      ok: true,
      value: "newPassword",
    });
    expect(await invoke("sign_in_new_password", { password: "short" })).toEqual({ ok: false, error: "passwordPolicy" });
    expect(await invoke("sign_in_new_password", { password: "Brand-new-pass-2" })).toEqual({ ok: true, value: "mfa" });
    expect(await invoke("sign_in_mfa", { code: "000000" })).toEqual({ ok: false, error: "wrongCode" });
    expect(await invoke("sign_in_mfa", { code: " 654321 " })).toEqual({ ok: true, value: "done" });
    expect(await invoke("forgot_password", { email: "anna@example.ch" })).toEqual({ ok: true, value: "a***@e***" });
    expect(
      await invoke("reset_password", { email: "anna@example.ch", code: "135790", password: "Other-pass-9" }),
    ).toEqual({
      ok: true,
      value: null,
    });
  });

  it("shares one refresh between two calls at once, and forgets a session that the provider refuses", async () => {
    const kept = identity.issueRefreshToken("anna@example.ch");
    app = await startApp({ prepare: (folder) => keepSession(folder, kept) });
    const both = await app.session.executeAsync<unknown[]>(
      `const done = arguments[arguments.length - 1];
       const ipc = window.__VANTORIX_IPC__;
       Promise.all([ipc.invoke("api_token", {}), ipc.invoke("api_token", {})]).then(done, (e) => done(["failed", e]));`,
    );
    expect(both[0]).toEqual(both[1]);
    expect(typeof both[0]).toBe("string");
    expect(identity.refreshCount()).toBe(1);

    await app.close();
    identity.reset(); // the provider no longer knows the token
    app = await startApp({ prepare: (folder) => keepSession(folder, kept) });
    expect(await invokeFromPage(app.session, "api_token")).toEqual({ ok: false, error: "notLoggedIn" });
    const file = join(app.dataFolder, "session.json");
    expect(readFileSync(file, "utf8")).toBe("{}");
    expect(statSync(file).mode & 0o777).toBe(0o600);
    const sent = identity.log.length;
    expect(await invokeFromPage(app.session, "api_token")).toEqual({ ok: false, error: "notLoggedIn" });
    expect(identity.log.length).toBe(sent);
  });

  it("answers a challenge step without a waiting challenge with sessionExpired", async () => {
    app = await startApp();
    expect(await invokeFromPage(app.session, "sign_in_mfa", { code: "123456" })).toEqual({
      ok: false,
      error: "sessionExpired",
    });
    expect(await invokeFromPage(app.session, "sign_in", { email: "anna@example.ch" })).toEqual({
      ok: false,
      error: "invalid args `password` for command `sign_in`: command sign_in missing required key password",
    });
    expect(identity.log).toEqual([]);
  });
});
