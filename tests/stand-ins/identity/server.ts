// A loopback stand-in of the identity provider's JSON API (the operations the desktop client uses),
// with a request log and test controls under /__control/.
import http from "node:http";
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { bHex, claimIsValid, makeVerifier, startExchange, type ServerExchange } from "./srp.ts";

export const APP_ORIGIN = "vantorix://localhost";
export const DEFAULT_PORT = 17101;
export const DEFAULT_POOL_ID = "eu-central-2_LocalPool";
export const DEFAULT_CLIENT_ID = "local-desktop-client";
const TARGET_PREFIX = "AWSCognitoIdentityProviderService.";
const ERROR_NAMESPACE = "com.amazonaws.cognito.identity.idp.model#";
const DEFAULT_RESET_CODE = "135790";
const SESSION_LIFETIME_MS = 3 * 60_000;
// As the provider's lockout: after this many wrong passwords in a row, sign-ins of the user are
// refused for a while, with the right password too.
const FAILED_ATTEMPTS_BEFORE_LOCKOUT = 5;
const LOCKOUT_MS = 60_000;

export type UserState = "CONFIRMED" | "UNCONFIRMED" | "FORCE_CHANGE_PASSWORD" | "DISABLED" | "RESET_REQUIRED";

export interface UserSeed {
  email: string;
  userId: string;
  password: string;
  state?: UserState;
  mfaCode?: string;
  temporaryPasswordExpired?: boolean;
  resetCode?: string;
}

interface User extends Required<Omit<UserSeed, "mfaCode">> {
  mfaCode?: string;
  salt: string;
  verifier: bigint;
  failedAttempts: number;
  lockedUntil: number;
}

// A scripted answer for the next matching request(s): an error body, a raw body, or a stall.
export interface Script {
  operation: string;
  flow?: string; // AuthFlow or ChallengeName to match
  status?: number;
  body?: unknown; // answered as JSON
  rawBody?: string; // answered as is
  stall?: boolean; // never answered
  times?: number;
}

export interface LoggedRequest {
  operation: string;
  headers: [string, string][];
  body: string;
}

interface Pending {
  kind: "verifier" | "newPassword" | "mfa";
  userId: string;
  exchange?: ServerExchange;
  expiresAt: number;
}

class Refusal extends Error {
  constructor(
    readonly type: string,
    message: string,
  ) {
    super(message);
  }
}

export interface IdentityOptions {
  poolId?: string;
  clientId?: string;
  users?: UserSeed[];
}

export function defaultUsers(): UserSeed[] {
  return JSON.parse(readFileSync(fileURLToPath(new URL("./users.json", import.meta.url)), "utf8"));
}

export class IdentityStandIn {
  readonly poolId: string;
  readonly clientId: string;
  private readonly poolName: string;
  private users = new Map<string, User>(); // by e-mail and by user id
  private pending = new Map<string, Pending>(); // by session text or secret block
  private refreshTokens = new Map<string, string>(); // token to user id
  private scripts: Script[] = [];
  private stalled = new Set<http.ServerResponse>();
  readonly log: LoggedRequest[] = [];
  expiresIn = 3600;
  private server?: http.Server;

  constructor(options: IdentityOptions = {}) {
    this.poolId = options.poolId ?? DEFAULT_POOL_ID;
    this.clientId = options.clientId ?? DEFAULT_CLIENT_ID;
    this.poolName = this.poolId.slice(this.poolId.indexOf("_") + 1);
    this.seed(options.users ?? defaultUsers());
  }

  reset(users: UserSeed[] = defaultUsers()): void {
    this.users.clear();
    this.pending.clear();
    this.refreshTokens.clear();
    this.scripts = [];
    this.log.length = 0;
    this.expiresIn = 3600;
    this.releaseStalled();
    this.seed(users);
  }

  seed(users: UserSeed[]): void {
    for (const seed of users) {
      const { salt, verifier } = makeVerifier(this.poolName, seed.userId, seed.password);
      const user: User = {
        state: "CONFIRMED",
        temporaryPasswordExpired: false,
        resetCode: DEFAULT_RESET_CODE,
        ...seed,
        salt,
        verifier,
        failedAttempts: 0,
        lockedUntil: 0,
      };
      this.users.set(seed.email, user);
      this.users.set(seed.userId, user);
    }
  }

  script(script: Script): void {
    this.scripts.push({ times: 1, ...script });
  }

  refreshCount(): number {
    return this.log.filter((r) => r.operation === "InitiateAuth" && r.body.includes('"REFRESH_TOKEN_AUTH"')).length;
  }

  // Every pending challenge session ends, as when the provider's session times out.
  expireSessions(): void {
    this.pending.clear();
  }

  listen(port = DEFAULT_PORT, host = "127.0.0.1"): Promise<number> {
    this.server = http.createServer((req, res) => void this.handle(req, res));
    return new Promise((resolve, reject) => {
      this.server!.once("error", reject);
      this.server!.listen(port, host, () => resolve((this.server!.address() as { port: number }).port));
    });
  }

  close(): Promise<void> {
    this.releaseStalled();
    return new Promise((resolve) => {
      if (!this.server) return resolve();
      this.server.closeAllConnections();
      this.server.close(() => resolve());
    });
  }

  private releaseStalled(): void {
    for (const res of this.stalled) res.destroy();
    this.stalled.clear();
  }

  private async handle(req: http.IncomingMessage, res: http.ServerResponse): Promise<void> {
    const origin = req.headers.origin;
    if (origin === APP_ORIGIN) {
      res.setHeader("Access-Control-Allow-Origin", APP_ORIGIN);
      res.setHeader("Vary", "Origin");
    }
    if (req.method === "OPTIONS") {
      res.setHeader("Access-Control-Allow-Methods", "POST, OPTIONS");
      res.setHeader("Access-Control-Allow-Headers", "content-type, x-amz-target, x-amz-user-agent, cache-control");
      res.writeHead(204).end();
      return;
    }
    const body = await readBody(req);
    const url = req.url ?? "/";
    if (url.startsWith("/__control/"))
      return this.control(url.slice("/__control/".length), req.method ?? "", body, res);
    if (req.method !== "POST" || url !== "/") return void res.writeHead(404).end();

    const target = String(req.headers["x-amz-target"] ?? "");
    const operation = target.startsWith(TARGET_PREFIX) ? target.slice(TARGET_PREFIX.length) : target;
    this.log.push({ operation, headers: pairs(req.rawHeaders), body });

    let input: Record<string, any>;
    try {
      input = JSON.parse(body);
    } catch {
      return answer(res, 400, { __type: "SerializationException", message: "body is not JSON" });
    }
    const script = this.takeScript(operation, input);
    if (script) {
      if (script.stall) return void this.stalled.add(res);
      if (script.rawBody !== undefined) return void res.writeHead(script.status ?? 400).end(script.rawBody);
      return answer(res, script.status ?? 400, script.body ?? {});
    }
    try {
      if (input.ClientId !== this.clientId)
        throw new Refusal("ResourceNotFoundException", `User pool client ${input.ClientId} does not exist.`);
      answer(res, 200, this.operate(operation, input));
    } catch (error) {
      if (!(error instanceof Refusal)) throw error;
      answer(res, 400, { __type: ERROR_NAMESPACE + error.type, message: error.message });
    }
  }

  private takeScript(operation: string, input: Record<string, any>): Script | undefined {
    const flow = input.AuthFlow ?? input.ChallengeName;
    const at = this.scripts.findIndex((s) => s.operation === operation && (s.flow === undefined || s.flow === flow));
    if (at < 0) return undefined;
    const script = this.scripts[at];
    if (--script.times! <= 0) this.scripts.splice(at, 1);
    return script;
  }

  private control(path: string, method: string, body: string, res: http.ServerResponse): void {
    const input = body ? JSON.parse(body) : {};
    if (method === "POST" && path === "reset") this.reset(input.users ?? defaultUsers());
    else if (method === "POST" && path === "users") this.seed(input);
    else if (method === "POST" && path === "script") this.script(input);
    else if (method === "POST" && path === "expire-sessions") this.expireSessions();
    else if (method === "POST" && path === "expires-in") this.expiresIn = input.seconds;
    else if (method === "GET" && path === "requests") return answer(res, 200, this.log);
    else if (method === "GET" && path === "counters") return answer(res, 200, { refresh: this.refreshCount() });
    else return void res.writeHead(404).end();
    answer(res, 200, {});
  }

  private operate(operation: string, input: Record<string, any>): unknown {
    switch (operation) {
      case "InitiateAuth":
        if (input.AuthFlow === "USER_SRP_AUTH") return this.startSrp(input.AuthParameters ?? {});
        if (input.AuthFlow === "REFRESH_TOKEN_AUTH") return this.refresh(input.AuthParameters ?? {});
        throw new Refusal("InvalidParameterException", `Unsupported AuthFlow ${input.AuthFlow}`);
      case "RespondToAuthChallenge":
        return this.respond(input);
      case "ForgotPassword":
        return this.forgotPassword(input);
      case "ConfirmForgotPassword":
        return this.confirmForgotPassword(input);
      default:
        throw new Refusal("InvalidAction", `Unknown operation ${operation}`);
    }
  }

  private user(name: unknown): User {
    const user = typeof name === "string" ? this.users.get(name) : undefined;
    if (!user) throw new Refusal("UserNotFoundException", "User does not exist.");
    return user;
  }

  private startSrp(parameters: Record<string, any>): unknown {
    const user = this.user(parameters.USERNAME);
    const exchange = startExchange(user.verifier, String(parameters.SRP_A ?? ""));
    if (!exchange) throw new Refusal("InvalidParameterException", "Invalid SRP_A");
    const secretBlock = randomBytes(48 + Math.floor(Math.random() * 3)).toString("base64");
    this.pending.set(secretBlock, {
      kind: "verifier",
      userId: user.userId,
      exchange,
      expiresAt: Date.now() + SESSION_LIFETIME_MS,
    });
    return {
      ChallengeName: "PASSWORD_VERIFIER",
      ChallengeParameters: {
        SALT: user.salt,
        SECRET_BLOCK: secretBlock,
        SRP_B: bHex(exchange),
        USERNAME: user.userId,
        USER_ID_FOR_SRP: user.userId,
      },
    };
  }

  private takePending(key: unknown, kind: Pending["kind"], keep = false): Pending {
    const pending = typeof key === "string" ? this.pending.get(key) : undefined;
    if (!pending || pending.kind !== kind || pending.expiresAt < Date.now())
      throw new Refusal("NotAuthorizedException", "Invalid session for the user, session is expired.");
    if (!keep) this.pending.delete(key as string);
    return pending;
  }

  private respond(input: Record<string, any>): unknown {
    const responses = input.ChallengeResponses ?? {};
    switch (input.ChallengeName) {
      case "PASSWORD_VERIFIER":
        return this.verifyPassword(responses);
      case "NEW_PASSWORD_REQUIRED": {
        const pending = this.takePending(input.Session, "newPassword", true);
        const user = this.user(pending.userId);
        const password = String(responses.NEW_PASSWORD ?? "");
        if (password.length < 8)
          throw new Refusal(
            "InvalidPasswordException",
            "Password does not conform to policy: Password not long enough",
          );
        this.pending.delete(input.Session);
        Object.assign(user, { password, state: "CONFIRMED" }, makeVerifier(this.poolName, user.userId, password));
        return this.afterPassword(user);
      }
      case "SOFTWARE_TOKEN_MFA": {
        // A wrong code keeps the session, so the user can type the code again.
        const pending = this.takePending(input.Session, "mfa", true);
        const user = this.user(pending.userId);
        if (responses.SOFTWARE_TOKEN_MFA_CODE !== user.mfaCode)
          throw new Refusal("CodeMismatchException", "Invalid code received for user");
        this.pending.delete(input.Session);
        return this.signedIn(user);
      }
      default:
        throw new Refusal("InvalidParameterException", `Unsupported ChallengeName ${input.ChallengeName}`);
    }
  }

  private verifyPassword(responses: Record<string, any>): unknown {
    const pending = this.takePending(responses.PASSWORD_CLAIM_SECRET_BLOCK, "verifier");
    const user = this.user(pending.userId);
    if (responses.USERNAME !== user.userId)
      throw new Refusal("NotAuthorizedException", "Incorrect username or password.");
    const valid = claimIsValid(user.verifier, pending.exchange!, {
      poolName: this.poolName,
      userId: user.userId,
      secretBlock: Buffer.from(String(responses.PASSWORD_CLAIM_SECRET_BLOCK), "base64"),
      timestamp: String(responses.TIMESTAMP ?? ""),
      signature: String(responses.PASSWORD_CLAIM_SIGNATURE ?? ""),
    });
    if (Date.now() < user.lockedUntil) throw new Refusal("NotAuthorizedException", "Password attempts exceeded");
    if (!valid) {
      user.failedAttempts += 1;
      if (user.failedAttempts >= FAILED_ATTEMPTS_BEFORE_LOCKOUT) {
        user.failedAttempts = 0;
        user.lockedUntil = Date.now() + LOCKOUT_MS;
      }
      throw new Refusal("NotAuthorizedException", "Incorrect username or password.");
    }
    user.failedAttempts = 0;
    if (user.state === "DISABLED") throw new Refusal("NotAuthorizedException", "User is disabled.");
    if (user.state === "UNCONFIRMED") throw new Refusal("UserNotConfirmedException", "User is not confirmed.");
    if (user.state === "RESET_REQUIRED")
      throw new Refusal("PasswordResetRequiredException", "Password reset required for the user");
    if (user.state === "FORCE_CHANGE_PASSWORD") {
      if (user.temporaryPasswordExpired)
        throw new Refusal(
          "NotAuthorizedException",
          "Temporary password has expired and must be reset by an administrator.",
        );
      return this.challenge("NEW_PASSWORD_REQUIRED", "newPassword", user, {
        requiredAttributes: "[]",
        userAttributes: JSON.stringify({ email: user.email }),
      });
    }
    return this.afterPassword(user);
  }

  private afterPassword(user: User): unknown {
    if (user.mfaCode) return this.challenge("SOFTWARE_TOKEN_MFA", "mfa", user, {});
    return this.signedIn(user);
  }

  private challenge(name: string, kind: Pending["kind"], user: User, parameters: Record<string, string>): unknown {
    const session = randomBytes(96).toString("base64");
    this.pending.set(session, { kind, userId: user.userId, expiresAt: Date.now() + SESSION_LIFETIME_MS });
    return {
      ChallengeName: name,
      ChallengeParameters: { USER_ID_FOR_SRP: user.userId, ...parameters },
      Session: session,
    };
  }

  private tokens(user: User): Record<string, unknown> {
    const now = Math.floor(Date.now() / 1000);
    const jwt = (use: string) =>
      [
        Buffer.from(JSON.stringify({ alg: "none", kid: "stand-in" })).toString("base64url"),
        Buffer.from(
          JSON.stringify({
            sub: user.userId,
            email: user.email,
            token_use: use,
            iat: now,
            exp: now + this.expiresIn,
            jti: randomBytes(8).toString("hex"),
          }),
        ).toString("base64url"),
        randomBytes(16).toString("base64url"),
      ].join(".");
    return { AccessToken: jwt("access"), ExpiresIn: this.expiresIn, IdToken: jwt("id"), TokenType: "Bearer" };
  }

  // A refresh token as a sign-in of the user would have given it, for a session kept from an earlier run.
  issueRefreshToken(email: string): string {
    const refreshToken = randomBytes(64).toString("base64url");
    this.refreshTokens.set(refreshToken, this.user(email).userId);
    return refreshToken;
  }

  private signedIn(user: User): unknown {
    const refreshToken = this.issueRefreshToken(user.email);
    return { AuthenticationResult: { ...this.tokens(user), RefreshToken: refreshToken }, ChallengeParameters: {} };
  }

  private refresh(parameters: Record<string, any>): unknown {
    const userId = this.refreshTokens.get(String(parameters.REFRESH_TOKEN ?? ""));
    if (!userId) throw new Refusal("NotAuthorizedException", "Invalid Refresh Token");
    const user = this.user(userId);
    if (user.state === "DISABLED") throw new Refusal("NotAuthorizedException", "User is disabled.");
    return { AuthenticationResult: this.tokens(user), ChallengeParameters: {} };
  }

  private forgotPassword(input: Record<string, any>): unknown {
    const user = this.users.get(String(input.Username));
    if (!user) throw new Refusal("UserNotFoundException", "Username/client id combination not found.");
    if (user.state === "FORCE_CHANGE_PASSWORD" || user.state === "DISABLED")
      throw new Refusal("NotAuthorizedException", "User password cannot be reset in the current state.");
    const [name, domain] = user.email.split("@");
    return {
      CodeDeliveryDetails: {
        AttributeName: "email",
        DeliveryMedium: "EMAIL",
        Destination: `${name[0]}***@${domain[0]}***`,
      },
    };
  }

  private confirmForgotPassword(input: Record<string, any>): unknown {
    const user = this.users.get(String(input.Username));
    if (!user) throw new Refusal("UserNotFoundException", "Username/client id combination not found.");
    if (input.ConfirmationCode !== user.resetCode)
      throw new Refusal("CodeMismatchException", "Invalid verification code provided, please try again.");
    const password = String(input.Password ?? "");
    if (password.length < 8)
      throw new Refusal("InvalidPasswordException", "Password does not conform to policy: Password not long enough");
    Object.assign(user, { password, state: "CONFIRMED" }, makeVerifier(this.poolName, user.userId, password));
    return {};
  }
}

function readBody(req: http.IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function pairs(raw: string[]): [string, string][] {
  const out: [string, string][] = [];
  for (let i = 0; i + 1 < raw.length; i += 2) out.push([raw[i], raw[i + 1]]);
  return out;
}

function answer(res: http.ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { "Content-Type": "application/x-amz-json-1.1" }).end(JSON.stringify(body));
}
