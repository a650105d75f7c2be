// The fake native side of the suite, installed as window.__VANTORIX_IPC__ before any page script
// runs. It keeps a session like the real one: a sign-in step answered "done" signs in (api_token
// then answers the token, or the token of the signed-in address), logout signs out. Other commands answer as scripted (unscripted ones
// reject with "unknown command"); the answers can change while the page runs, every invocation is
// kept, and native events can be sent to the page.
import type { Page } from "playwright-core";
import { apiUrl } from "../../stand-ins/service/fileStandIn";

/** What a fake native command answers: a rejection with a plain string when given, else the value. */
export interface NativeAnswer {
  value?: unknown;
  reject?: string;
  /** Never answers, as a command whose success restarts the application. */
  hold?: boolean;
}

export interface NativeFakeOptions {
  /** The bearer token that api_token answers while signed in. */
  token: string;
  /** Other users: a sign_in with one of these addresses signs in with its token. */
  tokensByEmail?: Record<string, string>;
  signedIn?: boolean;
  apiUrl?: string;
  answers?: Record<string, NativeAnswer>;
}

interface PageFake {
  answers: Record<string, NativeAnswer>;
}

export async function installNativeFake(page: Page, options: NativeFakeOptions): Promise<void> {
  const setup = {
    token: options.token,
    tokensByEmail: options.tokensByEmail ?? {},
    signedIn: options.signedIn ?? false,
    apiUrl: options.apiUrl ?? apiUrl,
    answers: options.answers ?? {},
  };
  await page.addInitScript((given: typeof setup) => {
    const calls: { command: string; payload: unknown; headers?: Record<string, string> }[] = [];
    const fake = { answers: given.answers };
    let signedIn = given.signedIn;
    let token = given.token;
    const answer = (command: string) => {
      const scripted = fake.answers[command];
      if (!scripted) return Promise.reject("unknown command");
      if (scripted.hold) return new Promise<never>(() => undefined);
      if (scripted.reject !== undefined) return Promise.reject(scripted.reject);
      return Promise.resolve(scripted.value);
    };
    const listeners = new Map<string, Set<(payload: unknown) => void>>();
    const emit = (event: string, payload: unknown) => listeners.get(event)?.forEach((handler) => handler(payload));
    Object.assign(window, { __NATIVE_CALLS__: calls, __NATIVE_FAKE__: fake, __NATIVE_EMIT__: emit });
    Object.assign(window, {
      __VANTORIX_IPC__: {
        async invoke(command: string, payload?: unknown, headers?: Record<string, string>) {
          calls.push({ command, payload, headers });
          switch (command) {
            case "api_url":
              return given.apiUrl;
            case "api_token":
              if (!signedIn) throw "notLoggedIn";
              return token;
            case "logout":
              await answer(command);
              signedIn = false;
              return null;
            case "plugin:event|listen":
            case "plugin:event|unlisten":
              return null;
            default: {
              const value = await answer(command);
              if (value !== "done") return value;
              signedIn = true;
              const email = command === "sign_in" ? String((payload as { email?: unknown }).email ?? "").trim() : "";
              token = given.tokensByEmail[email] ?? token;
              return value;
            }
          }
        },
        subscribe(event: string, handler: (payload: unknown) => void) {
          const handlers = listeners.get(event) ?? new Set();
          listeners.set(event, handlers.add(handler));
          return () => void handlers.delete(handler);
        },
      },
    });
  }, setup);
}

/** A page whose user is signed in and holds this bearer token. */
export const signedInAs = (token: string): NativeFakeOptions => ({ token, signedIn: true });

export async function setAnswer(page: Page, command: string, answer: NativeAnswer): Promise<void> {
  await page.evaluate(
    ([name, scripted]) => {
      (window as unknown as { __NATIVE_FAKE__: PageFake }).__NATIVE_FAKE__.answers[name as string] =
        scripted as PageFake["answers"][string];
    },
    [command, answer] as const,
  );
}

/** The arguments of every invocation of a command, in order. */
export async function argumentsOf(page: Page, command: string): Promise<unknown[]> {
  return page.evaluate(
    (name) =>
      (window as unknown as { __NATIVE_CALLS__: { command: string; payload: unknown }[] }).__NATIVE_CALLS__
        .filter((call) => call.command === name)
        .map((call) => call.payload),
    command,
  );
}

/** The invocations of a command that sent raw bytes, in order: their headers and the body in Base64. */
export async function rawInvocationsOf(
  page: Page,
  command: string,
): Promise<{ headers: Record<string, string>; base64: string }[]> {
  return page.evaluate(
    (name) =>
      (
        window as unknown as {
          __NATIVE_CALLS__: { command: string; payload: unknown; headers?: Record<string, string> }[];
        }
      ).__NATIVE_CALLS__
        .filter((call) => call.command === name && call.payload instanceof Uint8Array)
        .map((call) => {
          const bytes = call.payload as Uint8Array;
          let binary = "";
          for (const byte of bytes) binary += String.fromCharCode(byte);
          return { headers: call.headers ?? {}, base64: btoa(binary) };
        }),
    command,
  );
}

/** The documents handed to save_file, in order: the name from its header, the bytes from its body. */
export async function savedFiles(page: Page): Promise<{ name: string; bytes: Uint8Array }[]> {
  const saves = await rawInvocationsOf(page, "save_file");
  return saves.map((save) => ({
    name: decodeURIComponent(save.headers.name),
    bytes: new Uint8Array(Buffer.from(save.base64, "base64")),
  }));
}

/** Sends a native event to the page's listeners, as the shell does. */
export async function emitNativeEvent(page: Page, event: string, payload: unknown = null): Promise<void> {
  await page.evaluate(
    ([name, value]) =>
      (window as unknown as { __NATIVE_EMIT__: (event: string, payload: unknown) => void }).__NATIVE_EMIT__(
        name as string,
        value,
      ),
    [event, payload] as const,
  );
}

/** The commands invoked so far, in order. */
export async function nativeCalls(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    ((window as unknown as { __NATIVE_CALLS__: { command: string }[] }).__NATIVE_CALLS__ ?? []).map(
      (call) => call.command,
    ),
  );
}
