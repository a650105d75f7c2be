// The suite's X display as a user's hands see it: the process's top-level windows, where they
// are, real pointer and key input through the XTEST extension, and the window manager's close
// message (WM_DELETE_WINDOW, as a click on a window's close button sends it).
import x11 from "x11";

type Callback<T> = (error: unknown, value: T) => void;

interface XTest {
  FakeInput(type: number, detail: number, time: number, window: number, x: number, y: number): void;
  KeyPress: number;
  KeyRelease: number;
  ButtonPress: number;
  ButtonRelease: number;
  MotionNotify: number;
}

interface XClient {
  QueryTree(window: number, done: Callback<{ children: number[] }>): void;
  InternAtom(onlyIfExists: boolean, name: string, done: Callback<number>): void;
  GetProperty(
    del: number,
    window: number,
    name: number,
    type: number,
    offset: number,
    length: number,
    done: Callback<{ data: Buffer }>,
  ): void;
  SendEvent(destination: number, propagate: boolean, eventMask: number, event: Buffer): void;
  GetInputFocus(done: Callback<unknown>): void;
  GetWindowAttributes(window: number, done: Callback<{ mapState: number }>): void;
  GetGeometry(window: number, done: Callback<{ width: number; height: number }>): void;
  TranslateCoordinates(
    source: number,
    destination: number,
    x: number,
    y: number,
    done: Callback<{ destX: number; destY: number }>,
  ): void;
  require(extension: "xtest", done: Callback<XTest>): void;
  terminate(): void;
  atoms: Record<string, number>;
}

const call = <T>(run: (done: Callback<T>) => void) =>
  new Promise<T>((resolve, reject) => run((error, value) => (error ? reject(error) : resolve(value))));

async function withDisplay<T>(work: (client: XClient, root: number) => Promise<T>): Promise<T> {
  const { client, root } = await new Promise<{ client: XClient; root: number }>((resolve, reject) => {
    x11
      .createClient((error: unknown, display: { client: XClient; screen: { root: number }[] }) => {
        if (error) reject(error);
        else resolve({ client: display.client, root: display.screen[0].root });
      })
      .on("error", reject);
  });
  try {
    const result = await work(client, root);
    await call((done) => client.GetInputFocus(done)); // a round trip: what was sent has gone out
    return result;
  } finally {
    client.terminate();
  }
}

/** The shown top-level windows of the process `pid`, in stacking order (the toolkit's hidden leader window left out). */
export function shownWindows(pid: number): Promise<number[]> {
  return withDisplay(async (client, root) => {
    const wmPid = await call<number>((done) => client.InternAtom(false, "_NET_WM_PID", done));
    const { children } = await call<{ children: number[] }>((done) => client.QueryTree(root, done));
    const shown: number[] = [];
    const VIEWABLE = 2;
    for (const window of children) {
      const property = await call<{ data: Buffer }>((done) =>
        client.GetProperty(0, window, wmPid, client.atoms.CARDINAL, 0, 1, done),
      );
      if (property.data.length !== 4 || property.data.readUInt32LE(0) !== pid) continue;
      const { mapState } = await call<{ mapState: number }>((done) => client.GetWindowAttributes(window, done));
      if (mapState === VIEWABLE) shown.push(window);
    }
    return shown;
  });
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where the window is on the screen. */
export function windowRect(window: number): Promise<Rect> {
  return withDisplay(async (client, root) => {
    const { destX, destY } = await call<{ destX: number; destY: number }>((done) =>
      client.TranslateCoordinates(window, root, 0, 0, done),
    );
    const { width, height } = await call<{ width: number; height: number }>((done) => client.GetGeometry(window, done));
    return { x: destX, y: destY, width, height };
  });
}

export const LEFT_BUTTON = 1;
export const RIGHT_BUTTON = 3;

/** Moves the pointer to the screen point and clicks there with the button. */
export function clickAt(x: number, y: number, button = LEFT_BUTTON): Promise<void> {
  return withDisplay(async (client, root) => {
    const test = await call<XTest>((done) => client.require("xtest", done));
    test.FakeInput(test.MotionNotify, 0, 0, root, Math.round(x), Math.round(y));
    test.FakeInput(test.ButtonPress, button, 0, root, 0, 0);
    test.FakeInput(test.ButtonRelease, button, 0, root, 0, 0);
  });
}

/** The wheel's turns as the X server reports them: buttons 4 (up) and 5 (down). */
export const WHEEL_UP = 4;
export const WHEEL_DOWN = 5;

/** Moves the pointer to the screen point and turns the wheel there by `turns` notches. */
export function wheelAt(x: number, y: number, turns: number, direction = WHEEL_DOWN): Promise<void> {
  return withDisplay(async (client, root) => {
    const test = await call<XTest>((done) => client.require("xtest", done));
    test.FakeInput(test.MotionNotify, 0, 0, root, Math.round(x), Math.round(y));
    for (let turn = 0; turn < turns; turn += 1) {
      test.FakeInput(test.ButtonPress, direction, 0, root, 0, 0);
      test.FakeInput(test.ButtonRelease, direction, 0, root, 0, 0);
    }
  });
}

/** The Escape key in the X server's default key map. */
export const ESCAPE_KEYCODE = 9;

/** Presses and releases a key where the keyboard's focus is. */
export function pressKey(keycode: number): Promise<void> {
  return withDisplay(async (client) => {
    const test = await call<XTest>((done) => client.require("xtest", done));
    test.FakeInput(test.KeyPress, keycode, 0, 0, 0, 0);
    test.FakeInput(test.KeyRelease, keycode, 0, 0, 0, 0);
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

/** Asks the window to close, as its close button does. */
export function requestWindowClose(window: number): Promise<void> {
  return withDisplay(async (client) => {
    const [protocols, deleteWindow] = await Promise.all(
      ["WM_PROTOCOLS", "WM_DELETE_WINDOW"].map((name) => call<number>((done) => client.InternAtom(false, name, done))),
    );
    client.SendEvent(window, false, 0, deleteMessage(window, protocols, deleteWindow));
  });
}
