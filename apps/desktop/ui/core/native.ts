// The one way from the page to the native side: commands, events, the window's close request,
// closing the window and opening outside addresses. The transport itself is installed by the
// native shell before any page script runs (window.__VANTORIX_IPC__).

/** What the shell installs in the page. */
export interface IpcTransport {
  /** Invokes a command; payload is a JSON value or raw bytes (then with request headers). */
  invoke(command: string, payload?: unknown, headers?: Record<string, string>): Promise<unknown>;
  /** Registers a page-side handler for a native event; answers the function that removes it. */
  subscribe(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __VANTORIX_IPC__?: IpcTransport;
  }
}

export type Unlisten = () => void;

/** The event with which the shell hands the window's close request to the page. */
export const CLOSE_REQUESTED_EVENT = "vantorix://close-requested";

function transport(): IpcTransport {
  const ipc = window.__VANTORIX_IPC__;
  if (!ipc) throw new Error("the native bridge is not available in this page");
  return ipc;
}

/** What sign_in, sign_in_new_password and sign_in_mfa answer. */
export type SignInAnswer = "done" | "newPassword" | "mfa";

/** The command line that starts the MCP mode, as `assistant_command` answers it. */
export interface LaunchCommand {
  command: string;
  args: string[];
}

/** What export_begin answers: the new folder and the run that writes into it. */
export interface BegunExport {
  folder: string;
  run: number;
}

type NoArguments = Record<string, never>;

/**
 * The native side's commands: the named arguments each one reads (or, for one that takes raw
 * bytes, its request headers, sent as texts) and what it answers.
 */
export interface NativeCommands {
  api_url: { args: NoArguments; answer: string };
  api_token: { args: NoArguments; answer: string };
  logout: { args: NoArguments; answer: null };
  sign_in: { args: { email: string; password: string }; answer: SignInAnswer };
  sign_in_new_password: { args: { password: string }; answer: SignInAnswer };
  sign_in_mfa: { args: { code: string }; answer: SignInAnswer };
  forgot_password: { args: { email: string }; answer: string };
  reset_password: { args: { email: string; code: string; password: string }; answer: null };
  assistant_command: { args: NoArguments; answer: LaunchCommand };
  assistant_start: { args: NoArguments; answer: null };
  assistant_stop: { args: NoArguments; answer: null };
  assistant_reply: { args: { id: number; text: string; isError: boolean }; answer: null };
  check_update: { args: NoArguments; answer: string | null };
  install_update: { args: NoArguments; answer: null };
  export_begin: { args: { name: string }; answer: BegunExport | null };
  export_reveal: { args: { run: number }; answer: null };
  bexio_connect: { args: { token: string }; answer: string };
  bexio_disconnect: { args: NoArguments; answer: null };
  /** bexio's JSON answer, whatever its shape. */
  bexio_get: { args: { path: string }; answer: unknown };
  /** The file's bytes, relayed raw: a byte buffer, or a list of byte values. */
  bexio_download: { args: { path: string }; answer: ArrayBuffer | ArrayBufferView | number[] };
  save_file: { headers: { name: string }; answer: boolean };
  export_write: { headers: { run: string; path: string; size: string; offset: string }; answer: null };
}

/** The commands that take named arguments. */
type ArgumentCommand = {
  [C in keyof NativeCommands]: NativeCommands[C] extends { args: object } ? C : never;
}[keyof NativeCommands];
/** The commands that take raw bytes with request headers. */
type BodyCommand = Exclude<keyof NativeCommands, ArgumentCommand>;

type NativeArguments<C extends ArgumentCommand> = NativeCommands[C]["args"];
export type NativeAnswer<C extends keyof NativeCommands> = NativeCommands[C]["answer"];

/** A command without arguments may be invoked without them. */
export type ArgumentList<C extends ArgumentCommand> =
  NativeArguments<C> extends NoArguments ? [args?: NoArguments] : [args: NativeArguments<C>];

/** Invokes a native command with named arguments; rejects with the command's rejection text. */
export function invoke<C extends ArgumentCommand>(
  command: C,
  ...[args = {}]: ArgumentList<C>
): Promise<NativeAnswer<C>> {
  return transport().invoke(command, args) as Promise<NativeAnswer<C>>;
}

/** Invokes a native command with raw bytes as the body and request headers. */
export function invokeWithBody<C extends BodyCommand>(
  command: C,
  body: Uint8Array,
  headers: NativeCommands[C]["headers"],
): Promise<NativeAnswer<C>> {
  return transport().invoke(command, body, headers) as Promise<NativeAnswer<C>>;
}

let nextListenerId = 1;

/** Listens for a native event sent to this window; the answer removes the listener. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  const ipc = transport();
  const id = nextListenerId++;
  const unsubscribe = ipc.subscribe(event, (payload) => handler(payload as T));
  try {
    await ipc.invoke("plugin:event|listen", { event, id });
  } catch (error) {
    unsubscribe();
    throw error;
  }
  return () => {
    unsubscribe();
    void ipc.invoke("plugin:event|unlisten", { event, id }).catch(() => undefined);
  };
}

/**
 * Takes over the window's close request: while a handler is registered the shell holds the
 * close and calls it; the handler closes the window with destroyWindow when it may close.
 */
export function onCloseRequested(handler: () => void): Promise<Unlisten> {
  return listen<null>(CLOSE_REQUESTED_EVENT, () => handler());
}

/** Closes the window at once, without the close request. */
export async function destroyWindow(): Promise<void> {
  await transport().invoke("plugin:window|destroy", {});
}

/** Opens an outside address (http, https, mailto, tel) with the desktop's default handler. */
export async function openUrl(url: string): Promise<void> {
  await transport().invoke("plugin:opener|open_url", { url });
}
