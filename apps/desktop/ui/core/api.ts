// The one way to the accounting service: every read and write goes through apiRequest, every
// failure ends as an ApiError with an error code.
import { invoke } from "./native";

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
}

/** Waits between the tries of a GET whose answer is worth trying again. */
const RETRY_DELAYS_MS: readonly number[] = [300, 1000, 2500];
const GET_SLOTS = 4;
/** A GET whose answer has not started by then counts as unreachable, so its slot is freed. */
const ANSWER_HEAD_TIMEOUT_MS = 60_000;

let baseUrl = "";

async function serviceBase(): Promise<string> {
  if (!baseUrl) baseUrl = await invoke<string>("api_url");
  return baseUrl;
}

async function bearerToken(): Promise<string> {
  try {
    return await invoke<string>("api_token");
  } catch {
    throw new ApiError(401, "common.notLoggedIn");
  }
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
  if (next) next(); // the slot passes on directly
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

/** One GET try inside a slot, held until the answer's head arrives or the try fails. */
async function sendGet(url: string, init: RequestInit): Promise<Response> {
  await takeSlot();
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

async function readAnswer(response: Response): Promise<Answer> {
  if (response.status === 204) return { status: 204, text: "" };
  try {
    return { status: response.status, text: await response.text() };
  } catch {
    throw unreachable(); // the transfer broke off
  }
}

/** A GET through the slots, tried again after 300, 1000 and 2500 ms while the answer is retryable. */
async function getWithRetries(url: string, init: RequestInit): Promise<Answer> {
  let response = await sendGet(url, init);
  for (const delay of RETRY_DELAYS_MS) {
    if (!(await retryable(response))) break;
    await wait(delay);
    response = await sendGet(url, init);
  }
  return readAnswer(response);
}

// Screens that read the same resource at the same time (a list and a form over it) share one
// request while it is in flight, by its address and its headers. The assistant's reads are never
// shared: the service must see each read it makes.
const sharedGets = new Map<string, Promise<Answer>>();

function sharedGet(url: string, init: RequestInit, token: string): Promise<Answer> {
  const key = `${url}\n${token}`;
  let answer = sharedGets.get(key);
  if (!answer) {
    answer = getWithRetries(url, init).finally(() => sharedGets.delete(key));
    sharedGets.set(key, answer);
  }
  return answer;
}

function errorOf(status: number, body: unknown): ApiError {
  const fields = isObject(body) ? body : {};
  const { error, ...details } = fields;
  return typeof error === "string" ? new ApiError(status, error, details) : new ApiError(status, "common.internal", details);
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
  // Both are asked at once: on the first request of the page, the token's refresh then overlaps
  // the question for the address. A failure of the address still comes first.
  const address = serviceBase();
  const asked = bearerToken();
  asked.catch(() => undefined);
  const base = await address;
  const token = await asked;
  const headers: Record<string, string> = {
    Authorization: `Bearer ${token}`,
    "Content-Type": "application/json",
  };
  if (options.via !== undefined) headers["X-Vantorix-Via"] = options.via;
  const url = `${base}/v1${path}`;
  const init: RequestInit = { method, headers, body: body === undefined ? undefined : JSON.stringify(body) };

  let answer: Answer;
  if (method !== "GET") answer = await readAnswer(await send(url, init));
  else if (options.via !== undefined) answer = await getWithRetries(url, init);
  else answer = await sharedGet(url, init, token);

  if (answer.status === 204) return undefined as T;
  // Each caller parses its own copy, so no screen sees another one's changes to it.
  const parsed = parseJson(answer.text);
  const value = parsed === NOT_JSON ? {} : parsed;
  if (answer.status < 200 || answer.status > 299) throw errorOf(answer.status, value);
  return value as T;
}
