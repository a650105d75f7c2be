// ID tokens of the identity-provider stand-in name their user by e-mail: with them, the real
// executable signed in through that stand-in reaches this one as the fixture's user of the
// same address. The stand-in's tokens carry no signature to check; their use and expiry count.
export function identityTokenEmail(token: string, nowSeconds = Date.now() / 1000): string | undefined {
  const parts = token.split(".");
  if (parts.length !== 3) return undefined;
  let claims: unknown;
  try {
    claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8"));
  } catch {
    return undefined;
  }
  if (typeof claims !== "object" || claims === null) return undefined;
  const { token_use: use, exp, email } = claims as Record<string, unknown>;
  if (use !== "id" || typeof exp !== "number" || exp <= nowSeconds || typeof email !== "string") return undefined;
  return email.toLowerCase();
}
