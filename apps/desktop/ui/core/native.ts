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

/** Invokes a native command with named arguments; rejects with the command's rejection text. */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return transport().invoke(command, args) as Promise<T>;
}

/** Invokes a native command with raw bytes as the body and request headers. */
export function invokeWithBody<T>(command: string, body: Uint8Array, headers: Record<string, string>): Promise<T> {
  return transport().invoke(command, body, headers) as Promise<T>;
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
