// Sign-in and the kept session through the real executable, against the identity stand-in on the
// loopback endpoint that the local build is configured with.

import { execFileSync } from "node:child_process";
import { mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_PORT, IdentityStandIn } from "../../stand-ins/identity/server";
import { invokeFromPage, startApp, type App } from "./harness";

const identity = new IdentityStandIn();
let app: App | undefined;

beforeAll(() => identity.listen(DEFAULT_PORT));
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
    expect(await invokeFromPage(app.session, "sign_in", { email: " anna@example.ch ", password: "Correct-horse-1" })).toEqual({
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
    app = await startApp({
      prepare(folder) {
        mkdirSync(folder, { recursive: true });
        writeFileSync(join(folder, "session.json"), JSON.stringify({ refresh_token: kept }), { mode: 0o600 });
      },
    });
    const first = await invokeFromPage(app.session, "api_token");
    const second = await invokeFromPage(app.session, "api_token");
    expect(first).toMatchObject({ ok: true });
    expect(second).toEqual(first);
    expect(identity.refreshCount()).toBe(1);
    expect(flows()).toEqual(["REFRESH_TOKEN_AUTH"]);
  });

  it("answers a challenge step without a waiting challenge with sessionExpired", async () => {
    app = await startApp();
    expect(await invokeFromPage(app.session, "sign_in_mfa", { code: "123456" })).toEqual({ ok: false, error: "sessionExpired" });
    expect(await invokeFromPage(app.session, "sign_in", { email: "anna@example.ch" })).toEqual({
      ok: false,
      error: "invalid args `password` for command `sign_in`: command sign_in missing required key password",
    });
    expect(identity.log).toEqual([]);
  });
});
