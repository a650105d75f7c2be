// The one way to the accounting service: every read and write goes through apiRequest, every
// failure ends as an ApiError with an error code.
import { invoke } from "./native";
import { keptUntilSignOut } from "../base/signOut";

/** The failure of a service call: the answer's status (0 when none came), a code and details. */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly details: Readonly<Record<string, unknown>>;

  constructor(status: number, code: string, details: Record<string, unknown> = {}) {
    super(code);
    this.name = "ApiError";
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

export type Method = "GET" | "POST" | "PUT" | "DELETE";

export interface RequestOptions {
  /** Marks the request with X-Vantorix-Via (the assistant's reads). */
  via?: string;
  /**
   * For a large list read again each time a screen opens: an answer whose text is the last one's
   * of this path, read so too, gives the same value, not a new parse of it. Its readers change
   * nothing in it.
   */
  sameWhenAlike?: boolean;
}

/** Waits between the tries of a GET whose answer is worth trying again. */
const RETRY_DELAYS_MS: readonly number[] = [300, 1000, 2500];
const GET_SLOTS = 4;
/** A GET whose answer has not started by then counts as unreachable, so its slot is freed. */
const ANSWER_HEAD_TIMEOUT_MS = 60_000;
/**
 * A write whose answer has not come whole by then is given up: long enough for a large body on a
 * slow line, and bounded, so that nothing waits forever for a service that never answers.
 */
export const WRITE_TIME_LIMIT_MS = 120_000;

let baseUrl = "";

async function serviceBase(): Promise<string> {
  if (!baseUrl) baseUrl = await invoke("api_url");
  return baseUrl;
}

// Each question for the token is an invoke through the native side, which in the window costs
// more than the request to the service (an import sends one request after the other): a token
// that came back goes with the requests of the next seconds. The native side answers a token only
// while it holds for another minute at least, so a kept one still holds when it is sent.
const TOKEN_KEPT_MS = 10_000;
let keptToken: { token: string; until: number } | undefined;
/** Counts the sign-outs, so that a token asked before one is not kept after it. */
let signOuts = 0;

/** Told when the native side has no session left for the signed-in user (a refresh refused). */
let sessionGone: () => void = () => {};

/** The frame's answer to a session that ended while the user works: it signs the user out. */
export function whenSessionGone(handler: () => void): void {
  sessionGone = handler;
}

async function bearerToken(): Promise<string> {
  if (keptToken && performance.now() < keptToken.until) return keptToken.token;
  const askedBefore = signOuts;
  let token: string;
  try {
    token = await invoke("api_token");
  } catch (rejection) {
    // The session is kept, but its refresh could not reach the identity provider: no sign-out.
    if (rejection === "unreachable") throw unreachable();
    if (askedBefore === signOuts) sessionGone();
    throw new ApiError(401, "common.notLoggedIn");
  }
  if (askedBefore === signOuts) keptToken = { token, until: performance.now() + TOKEN_KEPT_MS };
  return token;
}

// GET slots: a count of tries in flight and the tries waiting for one, first come first served.
let getsInFlight = 0;
const waitingGets: (() => void)[] = [];

function takeSlot(): Promise<void> {
  if (getsInFlight < GET_SLOTS) {
    getsInFlight += 1;
    return Promise.resolve();
  }
  return new Promise((resolve) => waitingGets.push(resolve));
}

function giveBackSlot(): void {
  const next = waitingGets.shift();
  if (next)
    next(); // the slot passes on directly
  else getsInFlight -= 1;
}

const unreachable = () => new ApiError(0, "common.unreachable");

async function send(url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch {
    throw unreachable();
  }
}

// The first tries of GETs join the slots' queue in the order the GETs were called, not in the
// order their tokens came back (the native side answers those in an order of its own): so a screen
// decides which of its reads go out first, and its longest wait starts first.
let lastInLine: Promise<void> = Promise.resolve();

/**
 * How long a GET whose token is in waits for earlier ones still waiting for theirs: the native
 * side's answers come in a few ms of each other, and a lost one must not hold up every read after.
 */
const LINE_WAIT_MS = 100;

/** A place in the line, taken as the GET is called; `leave` lets the next one join the queue. */
function placeInLine(): { turn: Promise<void>; leave: () => void } {
  const turn = lastInLine;
  let leave = () => {};
  lastInLine = new Promise<void>((resolve) => (leave = resolve));
  return { turn, leave };
}

/** Waits for the earlier GETs to join the queue, at most LINE_WAIT_MS. */
async function turnOf(turn: Promise<void>): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  await Promise.race([turn, new Promise<void>((resolve) => (timer = setTimeout(resolve, LINE_WAIT_MS)))]);
  clearTimeout(timer);
}

/** One GET try inside a slot, held until the answer's head arrives or the try fails. */
async function sendGet(url: string, init: RequestInit, queued = () => {}): Promise<Response> {
  const slot = takeSlot();
  queued();
  await slot;
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), ANSWER_HEAD_TIMEOUT_MS);
  try {
    return await send(url, { ...init, signal: abort.signal });
  } finally {
    clearTimeout(timer);
    giveBackSlot();
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const NOT_JSON = Symbol("not JSON");

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return NOT_JSON;
  }
}

/** 429 or 5xx without an error code of the service: an overloaded or failing gateway. */
async function retryable(response: Response): Promise<boolean> {
  if (response.status !== 429 && response.status < 500) return false;
  let body: unknown;
  try {
    body = parseJson(await response.clone().text());
  } catch {
    return true; // an unreadable body names no code
  }
  return !(isObject(body) && typeof body.error === "string");
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** An answer of the service as it came: its status and its body's text. */
interface Answer {
  status: number;
  text: string;
}

/**
 * The body's text taken piece by piece as it comes, so that a large answer (the books' entries,
 * some megabytes) is received in many short turns of the page, not gathered and decoded in one.
 * While it matches the expected text (the last one kept of its path), no piece is kept: an answer
 * that turns out the same is that very string, and costs no copy nor a comparison later.
 */
async function bodyText(response: Response, expected: string | undefined): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return response.text();
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  let length = 0;
  let alike = expected !== undefined;
  for (let done = false; !done;) {
    const read = await reader.read();
    done = read.done;
    const piece = decoder.decode(read.value, { stream: !done });
    if (alike && !expected!.startsWith(piece, length)) {
      alike = false;
      pieces.push(expected!.slice(0, length));
    }
    if (!alike) pieces.push(piece);
    length += piece.length;
  }
  if (!alike) return pieces.join("");
  return length === expected!.length ? expected! : expected!.slice(0, length);
}

async function readAnswer(response: Response, expected?: string): Promise<Answer> {
  if (response.status === 204) return { status: 204, text: "" };
  try {
    return { status: response.status, text: await bodyText(response, expected) };
  } catch {
    throw unreachable(); // the transfer broke off
  }
}

/** A GET through the slots, tried again after 300, 1000 and 2500 ms while the answer is retryable. */
async function getWithRetries(
  url: string,
  init: RequestInit,
  line: { turn: Promise<void>; leave: () => void },
  expected?: string,
): Promise<Answer> {
  await turnOf(line.turn);
  let response = await sendGet(url, init, line.leave);
  for (const delay of RETRY_DELAYS_MS) {
    if (!(await retryable(response))) break;
    await wait(delay);
    response = await sendGet(url, init);
  }
  return readAnswer(response, expected);
}

/** The address and the token of a call, both asked as the call begins. */
interface Credentials {
  address: Promise<string>;
  token: Promise<string>;
}

// Both are asked at once: on the first request of the page, the token's refresh then overlaps
// the question for the address. A failure of the address still comes first.
function askCredentials(): Credentials {
  const address = serviceBase();
  const token = bearerToken();
  token.catch(() => undefined);
  return { address, token };
}

/**
 * A write, sent once. One that reaches its time limit may have been carried out by the service:
 * it is never tried again, and its failure says so rather than that the server is unreachable.
 */
async function sendWrite(url: string, init: RequestInit): Promise<Answer> {
  const abort = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, WRITE_TIME_LIMIT_MS);
  try {
    return await readAnswer(await send(url, { ...init, signal: abort.signal }));
  } catch (failure) {
    throw timedOut ? new ApiError(0, "common.writeTimedOut") : failure;
  } finally {
    clearTimeout(timer);
  }
}

async function request(
  method: Method,
  path: string,
  body: unknown,
  via: string | undefined,
  credentials: Credentials,
): Promise<Answer> {
  if (method !== "GET") return sendWrite(...(await prepared(method, path, body, via, credentials)));
  const line = placeInLine();
  try {
    return await getWithRetries(
      ...(await prepared(method, path, body, via, credentials)),
      line,
      alikeAnswers.get(path)?.text,
    );
  } finally {
    line.leave(); // also when no try was made: a failed token or address holds up nobody
  }
}

async function prepared(
  method: Method,
  path: string,
  body: unknown,
  via: string | undefined,
  credentials: Credentials,
): Promise<[string, RequestInit]> {
  const base = await credentials.address;
  const token = await credentials.token;
  const headers: Record<string, string> = {
    Authorization: `Bearer ${token}`,
    "Content-Type": "application/json",
  };
  if (via !== undefined) headers["X-Vantorix-Via"] = via;
  return [`${base}/v1${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) }];
}

// Screens that read the same resource at the same time (a list and a form over it) share one
// request while it is in flight: same path, same headers. A read joins as it is called, before
// its token has come, and keeps the shared answer only when its token is the one sent. The
// assistant's reads are never shared: the service must see each read it makes.
interface SharedGet {
  token: Promise<string>;
  answer: Promise<Answer>;
}

const sharedGets = new Map<string, SharedGet>();

function sharedGet(path: string, credentials: Credentials): Promise<Answer> {
  const inFlight = sharedGets.get(path);
  if (inFlight) return joined(inFlight, path, credentials);
  const shared: SharedGet = {
    token: credentials.token,
    answer: request("GET", path, undefined, undefined, credentials),
  };
  sharedGets.set(path, shared);
  const forget = () => {
    if (sharedGets.get(path) === shared) sharedGets.delete(path);
  };
  shared.answer.then(forget, forget);
  return shared.answer;
}

async function joined(inFlight: SharedGet, path: string, credentials: Credentials): Promise<Answer> {
  await credentials.address;
  const token = await credentials.token;
  const sent = await inFlight.token.catch(() => undefined);
  return token === sent ? inFlight.answer : request("GET", path, undefined, undefined, credentials);
}

// Reads started ahead of the screen that shows them (the home's figures, asked as soon as the
// signed-in user is known): the screen's first GET of the path takes the answer. An answer nobody
// took is dropped a few seconds after it came, and all of them at sign-out, so that no later
// screen and no other user is shown it.
const READ_AHEAD_KEPT_MS = 5_000;
const readsAhead = new Map<string, Promise<Answer>>();

/**
 * Starts GETs of these paths, in this order, for a screen about to ask for them. Settles once the
 * reads that found a slot are sent, so that the caller can draw while they are on their way.
 */
export function readAhead(paths: readonly string[]): Promise<void> {
  const tokens: Promise<string>[] = [];
  for (const path of paths) {
    if (readsAhead.has(path)) continue;
    const credentials = askCredentials();
    tokens.push(credentials.token);
    const answer = sharedGet(path, credentials);
    readsAhead.set(path, answer);
    const dropLater = () =>
      setTimeout(() => {
        if (readsAhead.get(path) === answer) readsAhead.delete(path);
      }, READ_AHEAD_KEPT_MS);
    answer.then(dropLater, dropLater);
  }
  // A read is sent in the turns right after its token comes; one more turn of the loop lets all out.
  return Promise.allSettled(tokens).then(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

/** The last answer of each path read with `sameWhenAlike`, and its value. */
const alikeAnswers = new Map<string, { text: string; value: unknown }>();

/** Forgets what is kept for the signed-in user, at sign-out: the token, every read made ahead and the last answers kept. */
export function forgetKeptForUser(): void {
  readsAhead.clear();
  alikeAnswers.clear();
  keptToken = undefined;
  signOuts += 1;
}

keptUntilSignOut({ forget: forgetKeptForUser });

/**
 * The outcome of a read started ahead, for a later read ahead that needs it, while the answer
 * stays for the screen's own GET; rejects when no read of the path is kept.
 */
export async function readAheadOutcome<T = unknown>(path: string): Promise<T> {
  const answer = readsAhead.get(path);
  if (!answer) throw new Error(`no read of ${path} was started ahead`);
  return outcomeOf<T>(await answer);
}

function takeReadAhead(path: string): Promise<Answer> | undefined {
  const answer = readsAhead.get(path);
  readsAhead.delete(path);
  return answer;
}

function errorOf(status: number, body: unknown): ApiError {
  const fields = isObject(body) ? body : {};
  const { error, ...details } = fields;
  return typeof error === "string"
    ? new ApiError(status, error, details)
    : new ApiError(status, "common.internal", details);
}

/**
 * Sends one request to the service under "/v1". GETs wait for a slot and are tried again after
 * 300, 1000 and 2500 ms while the answer is retryable; writes are sent once.
 */
export async function apiRequest<T = unknown>(
  method: Method,
  path: string,
  body?: unknown,
  options: RequestOptions = {},
): Promise<T> {
  const screenRead = method === "GET" && options.via === undefined;
  const answer = screenRead
    ? await (takeReadAhead(path) ?? sharedGet(path, askCredentials()))
    : await request(method, path, body, options.via, askCredentials());
  return screenRead && options.sameWhenAlike && answer.status === 200
    ? sameWhenAlike<T>(path, answer.text)
    : outcomeOf<T>(answer);
}

/** The value of the last answer of the path when this one's text is the same; parsing a list of many thousand lines holds the page. */
function sameWhenAlike<T>(path: string, text: string): T {
  const kept = alikeAnswers.get(path);
  if (kept?.text === text) return kept.value as T;
  const value = outcomeOf<T>({ status: 200, text });
  alikeAnswers.set(path, { text, value });
  return value;
}

/** The value of an answer, or its ApiError. */
function outcomeOf<T>(answer: Answer): T {
  if (answer.status === 204) return undefined as T;
  // Each caller parses its own copy, so no screen sees another one's changes to it.
  const parsed = parseJson(answer.text);
  const value = parsed === NOT_JSON ? {} : parsed;
  if (answer.status < 200 || answer.status > 299) throw errorOf(answer.status, value);
  return value as T;
}
