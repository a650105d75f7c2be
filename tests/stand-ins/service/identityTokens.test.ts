import { describe, expect, it } from "vitest";
import { identityTokenEmail } from "./identityTokens";

const now = 1_800_000_000;
const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
const token = (claims: unknown) => [part({ alg: "none" }), part(claims), "c2ln"].join(".");

describe("identityTokenEmail", () => {
  it.each([
    ["an unexpired ID token", token({ token_use: "id", exp: now + 60, email: "Anna@Example.ch" }), "anna@example.ch"],
    ["an expired ID token", token({ token_use: "id", exp: now, email: "anna@example.ch" }), undefined],
    ["an access token", token({ token_use: "access", exp: now + 60, email: "anna@example.ch" }), undefined],
    ["a token without an e-mail", token({ token_use: "id", exp: now + 60 }), undefined],
    ["a fixture's plain token", "token-anna", undefined],
    ["unreadable claims", "a.b.c", undefined],
  ])("%s", (_, given, email) => {
    expect(identityTokenEmail(given, now)).toBe(email);
  });
});
