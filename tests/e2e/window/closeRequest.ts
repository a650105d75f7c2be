// The window manager's close request (WM_DELETE_WINDOW), sent to the application's top-level
// window over the X connection of the suite's display, as a click on the close button does.
import x11 from "x11";

type Callback<T> = (error: unknown, value: T) => void;

interface XClient {
  QueryTree(window: number, done: Callback<{ children: number[] }>): void;
  InternAtom(onlyIfExists: boolean, name: string, done: Callback<number>): void;
  GetProperty(del: number, window: number, name: number, type: number, offset: number, length: number, done: Callback<{ data: Buffer }>): void;
  SendEvent(destination: number, propagate: boolean, eventMask: number, event: Buffer): void;
  GetInputFocus(done: Callback<unknown>): void;
  GetWindowAttributes(window: number, done: Callback<{ mapState: number }>): void;
  terminate(): void;
  atoms: Record<string, number>;
}

const call = <T>(run: (done: Callback<T>) => void) =>
  new Promise<T>((resolve, reject) => run((error, value) => (error ? reject(error) : resolve(value))));

function connect(): Promise<{ client: XClient; root: number }> {
  return new Promise((resolve, reject) => {
    x11
      .createClient((error: unknown, display: { client: XClient; screen: { root: number }[] }) => {
        if (error) reject(error);
        else resolve({ client: display.client, root: display.screen[0].root });
      })
      .on("error", reject);
  });
}

/** The close message of the ICCCM: a ClientMessage of type WM_PROTOCOLS naming WM_DELETE_WINDOW. */
function deleteMessage(window: number, protocols: number, deleteWindow: number): Buffer {
  const event = Buffer.alloc(32);
  event[0] = 33; // ClientMessage
  event[1] = 32; // format: 32-bit data
  event.writeUInt32LE(window, 4);
  event.writeUInt32LE(protocols, 8);
  event.writeUInt32LE(deleteWindow, 12);
  return event; // the time, data[1], stays 0: CurrentTime
}

/** Asks the top-level window of the process `pid` to close. */
export async function requestClose(pid: number): Promise<void> {
  const { client, root } = await connect();
  try {
    const [wmPid, protocols, deleteWindow] = await Promise.all(
      ["_NET_WM_PID", "WM_PROTOCOLS", "WM_DELETE_WINDOW"].map((name) => call<number>((done) => client.InternAtom(false, name, done))),
    );
    const { children } = await call<{ children: number[] }>((done) => client.QueryTree(root, done));
    const VIEWABLE = 2;
    for (const window of children) {
      const property = await call<{ data: Buffer }>((done) => client.GetProperty(0, window, wmPid, client.atoms.CARDINAL, 0, 1, done));
      if (property.data.length !== 4 || property.data.readUInt32LE(0) !== pid) continue;
      // The toolkit's hidden client-leader window names the process too; the shown one is the window.
      const { mapState } = await call<{ mapState: number }>((done) => client.GetWindowAttributes(window, done));
      if (mapState === VIEWABLE) {
        client.SendEvent(window, false, 0, deleteMessage(window, protocols, deleteWindow));
        await call((done) => client.GetInputFocus(done)); // a round trip: the message has gone out
        return;
      }
    }
    throw new Error(`no top-level window of process ${pid}`);
  } finally {
    client.terminate();
  }
}
