// Main-thread benchmark of the invoke transport in the real window: a large body crosses from the
// page (a 20 MB file of the export, a 4 MB document saved), and 50 ms later the page asks api_url,
// which only the main thread answers. Prints, per executable, how long api_url took from its
// sending to its answer (target: within 100 ms), the longest pause of the page's own main thread
// meanwhile, and when the large command was answered.
//   node --import tsx bench/ipc-latency.ts [--runs 5] <executable>...
// Several executables (builds to compare) take turns. Each case is sent as the page sends it now
// (the export's file in pieces of 1 MiB, as writeExportFile does; the document as the raw body) and
// as it was sent before (one body; the document as JSON numbers), which a build of that time takes.
// No export folder is chosen, so export_write is refused once its body was taken; save_file opens
// its dialog, which stays until the window ends.
import { availableParallelism, loadavg } from "node:os";
import { parseArgs } from "node:util";
import { startApp } from "../tests/e2e/window/harness";

interface Sample {
  /** From sending api_url to its answer. */
  apiUrl: number;
  /** From sending the large command to its answer; null when still open 5 s after api_url's answer (a dialog). */
  large: number | null;
  /** The longest time the page's main thread ran nothing else, from sending the large command to api_url's answer. */
  pagePause: number;
}

const PIECE = 1024 * 1024;
const CASES = {
  // The floor: what api_url takes with nothing else crossing, on this machine at its present load.
  "nothing else": `return () => Promise.resolve();`,
  "export_write 20 MB in pieces of 1 MiB": `const body = new Uint8Array(20 * 1024 * 1024).fill(7);
     return async () => {
       for (let offset = 0; offset < body.length; offset += ${PIECE}) {
         await invoke("export_write", body.subarray(offset, offset + ${PIECE}), { path: "bench.bin", offset: String(offset) })
           .catch(() => undefined);
       }
     };`,
  "export_write 20 MB in one body (before)": `const body = new Uint8Array(20 * 1024 * 1024).fill(7);
     return () => invoke("export_write", body, { path: "bench.bin" });`,
  "save_file 4 MB as the raw body": `const bytes = new Uint8Array(4 * 1024 * 1024).fill(7);
     return () => invoke("save_file", bytes, { name: "bench.pdf" });`,
  "save_file 4 MB as JSON numbers (before)": `const bytes = new Uint8Array(4 * 1024 * 1024).fill(7);
     return () => invoke("save_file", { name: "bench.pdf", bytes: Array.from(bytes) });`,
} as const;

// The large command is sent; api_url 50 ms later; the times are the page's own clock. A timer
// that runs as often as it can tells how long the page's main thread was held.
const MEASURE = (prepare: string) => `
  const done = arguments[arguments.length - 1];
  const invoke = window.__VANTORIX_IPC__.invoke;
  const sendLarge = (() => { ${prepare} })();
  const sample = { apiUrl: 0, large: null, pagePause: 0 };
  let last = performance.now();
  let watching = true;
  const watch = () => {
    const now = performance.now();
    sample.pagePause = Math.max(sample.pagePause, now - last);
    last = now;
    if (watching) setTimeout(watch, 0);
  };
  const largeSent = performance.now();
  setTimeout(watch, 0);
  const large = sendLarge().catch(() => undefined).finally(() => { sample.large = performance.now() - largeSent; });
  setTimeout(async () => {
    const sent = performance.now();
    await invoke("api_url");
    sample.apiUrl = performance.now() - sent;
    watching = false;
    await Promise.race([large, new Promise((resolve) => setTimeout(resolve, 5000))]);
    done(sample);
  }, 50);`;

async function measure(executable: string, prepare: string): Promise<Sample> {
  const app = await startApp({ executable });
  try {
    // The page is up and its start-up requests are answered.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return await app.session.executeAsync<Sample>(MEASURE(prepare));
  } finally {
    await app.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value: number) => `${Math.round(value)} ms`.padStart(9);

async function main(): Promise<void> {
  const { values, positionals: executables } = parseArgs({
    options: { runs: { type: "string", default: "5" } },
    allowPositionals: true,
  });
  if (executables.length === 0) throw new Error("usage: bench/ipc-latency.ts [--runs N] <executable>...");
  const runs = Number(values.runs);
  console.log(
    `load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores; median (and worst) of ${runs} runs`,
  );
  for (const [name, prepare] of Object.entries(CASES)) {
    const samples = new Map<string, Sample[]>(executables.map((executable) => [executable, []]));
    for (let run = 0; run < runs; run++) {
      for (const executable of executables) samples.get(executable)!.push(await measure(executable, prepare));
    }
    console.log(name === "nothing else" ? "\napi_url alone:" : `\n${name}, then api_url 50 ms later:`);
    for (const [executable, taken] of samples) {
      const apiUrl = taken.map((sample) => sample.apiUrl);
      const pagePause = taken.map((sample) => sample.pagePause);
      const answered = taken.map((sample) => sample.large).filter((value): value is number => value !== null);
      const large = answered.length
        ? `${ms(median(answered))} (${answered.length} of ${taken.length} answered)`
        : "   still open (a dialog)";
      console.log(
        `  ${executable}\n    api_url answered after ${ms(median(apiUrl))} (worst ${Math.round(Math.max(...apiUrl))} ms); ` +
          `the page held for ${ms(median(pagePause))}; the large command after ${large}`,
      );
    }
  }
}

await main();
