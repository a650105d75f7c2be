// The stand-in's users administration that the settings screen leans on: invitations, rights and
// names, disabling and enabling, for administrators only and never locking oneself out.
import { beforeEach, describe, expect, it } from "vitest";
import { call } from "./testCall";

const users = async () =>
  (await call("GET", "/v1/core/users")).body as { userId: string; email: string; groups: string[]; enabled: boolean }[];
const userById = async (userId: string) => (await users()).find((user) => user.userId === userId);

const invitation = {
  email: "Carla.Meier@alpenblick.example",
  givenName: "Carla",
  familyName: "Meier",
  groups: ["accounting"],
  language: "it",
};

beforeEach(async () => {
  await call("POST", "/__control/reset");
});

describe("the users administration", () => {
  it("invites a user, who is enabled and invited until the first sign-in", async () => {
    const answer = await call("POST", "/v1/core/users", invitation);
    expect(answer).toMatchObject({
      status: 200,
      body: {
        email: "carla.meier@alpenblick.example",
        groups: ["accounting"],
        enabled: true,
        status: "invited",
        language: "it",
      },
    });
    expect(await userById(answer.body.userId)).toEqual(answer.body);
    expect((await call("POST", `/v1/core/users/${answer.body.userId}/invite`)).status).toBe(204);
    expect((await call("POST", "/v1/core/users/u-beat/invite")).body).toEqual({ error: "core.userActive" });
  });

  it.each([
    ["an e-mail taken already", { email: "anna.keller@alpenblick.example" }, "core.userExists"],
    ["an e-mail that is none", { email: "carla" }, "core.invalidUser.email"],
    ["a blank first name", { givenName: " " }, "core.invalidUser.givenName"],
    ["a last name over 100 characters", { familyName: "M".repeat(101) }, "core.invalidUser.familyName"],
    ["a right the company lacks", { groups: ["payroll"] }, "core.invalidUser.groups"],
    ["a language not offered", { language: "es" }, "core.invalidUser.language"],
  ])("refuses an invitation with %s", async (_case, change, code) => {
    expect((await call("POST", "/v1/core/users", { ...invitation, ...change })).body).toEqual({ error: code });
    expect(await users()).toHaveLength(2);
  });

  it("changes rights and names, each left as it was when not sent", async () => {
    expect((await call("PUT", "/v1/core/users/u-beat", { groups: ["crm", "accounting"] })).status).toBe(204);
    expect((await call("PUT", "/v1/core/users/u-beat", { givenName: "Beat", familyName: "Roth-Keller" })).status).toBe(
      204,
    );
    expect(await userById("u-beat")).toMatchObject({
      givenName: "Beat",
      familyName: "Roth-Keller",
      groups: ["crm", "accounting"],
    });
    expect((await call("PUT", "/v1/core/users/u-beat", { groups: ["crm", "hr"] })).body).toEqual({
      error: "core.invalidUser.groups",
    });
    expect((await call("PUT", "/v1/core/users/u-beat", { givenName: "" })).body).toEqual({
      error: "core.invalidUser.givenName",
    });
    expect(await userById("u-beat")).toMatchObject({ givenName: "Beat", groups: ["crm", "accounting"] });
  });

  it("disables a user, who can no longer sign in, and enables them again", async () => {
    expect((await call("POST", "/v1/core/users/u-beat/disable")).status).toBe(204);
    expect((await call("GET", "/v1/core/me", undefined, "token-beat")).status).toBe(401);
    expect(await userById("u-beat")).toMatchObject({ enabled: false });
    expect((await call("POST", "/v1/core/users/u-beat/enable")).status).toBe(204);
    expect((await call("GET", "/v1/core/me", undefined, "token-beat")).status).toBe(200);
  });

  it("refuses an administrator's own lock-out", async () => {
    expect((await call("PUT", "/v1/core/users/u-anna", { groups: ["crm"] })).body).toEqual({
      error: "core.selfLockout",
    });
    expect((await call("POST", "/v1/core/users/u-anna/disable")).body).toEqual({ error: "core.selfLockout" });
    expect(await userById("u-anna")).toMatchObject({ groups: ["admin"], enabled: true });
  });

  it("lets only administrators change users, while everyone reads the list", async () => {
    expect((await call("GET", "/v1/core/users", undefined, "token-beat")).status).toBe(200);
    for (const [method, path, body] of [
      ["POST", "/v1/core/users", invitation],
      ["PUT", "/v1/core/users/u-beat", { groups: ["admin"] }],
      ["POST", "/v1/core/users/u-anna/invite"],
      ["POST", "/v1/core/users/u-anna/disable"],
      ["POST", "/v1/core/users/u-beat/enable"],
    ] as const) {
      expect((await call(method, path, body, "token-beat")).body).toEqual({ error: "common.forbidden" });
    }
  });
});
