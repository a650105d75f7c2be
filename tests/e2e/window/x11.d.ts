// The X client library ships no types; xDisplay.ts describes the calls it makes.
declare module "x11" {
  const x11: {
    createClient(done: (error: unknown, display: never) => void): {
      on(event: "error", listener: (error: unknown) => void): void;
    };
  };
  export default x11;
}
