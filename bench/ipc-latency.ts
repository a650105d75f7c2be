// Main-thread benchmark of the invoke transport in the real window: a large body crosses from the
// page (a 20 MB export_write, a 4 MB document as save_file's numbers), and 50 ms later the page
// asks api_url, which only the main thread answers. Prints, per executable, how long api_url took
// from its sending to its answer (target: within 100 ms), and when the large command was answered.
//   node --import tsx bench/ipc-latency.ts [--runs 5] <executable>...
// Several executables (builds to compare) take turns. No export folder is chosen, so export_write
// is refused once its body was taken; save_file opens its dialog, which stays until the window ends.
import { availableParallelism, loadavg } from "node:os";
import { parseArgs } from "node:util";
import { startApp } from "../tests/e2e/window/harness";

interface Sample {
  /** From sending api_url to its answer. */
  apiUrl: number;
  /** From sending the large command to its answer; null while it is still open (a dialog). */
  large: number | null;
}

const CASES = {
  "export_write 20 MB": `const body = new Uint8Array(20 * 1024 * 1024).fill(7);
     return () => invoke("export_write", body, { path: "bench.bin" });`,
  "save_file 4 MB": `const bytes = Array.from(new Uint8Array(4 * 1024 * 1024).fill(7));
     return () => invoke("save_file", { name: "bench.pdf", bytes });`,
} as const;

// The large command is sent; api_url 50 ms later; the times are the page's own clock.
const MEASURE = (prepare: string) => `
  const done = arguments[arguments.length - 1];
  const invoke = window.__VANTORIX_IPC__.invoke;
  const sendLarge = (() => { ${prepare} })();
  const sample = { apiUrl: 0, large: null };
  const largeSent = performance.now();
  sendLarge().catch(() => undefined).finally(() => { sample.large = performance.now() - largeSent; });
  setTimeout(async () => {
    const sent = performance.now();
    await invoke("api_url");
    sample.apiUrl = performance.now() - sent;
    setTimeout(() => done(sample), 0);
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
  const { values, positionals: executables } = parseArgs({ options: { runs: { type: "string", default: "5" } }, allowPositionals: true });
  if (executables.length === 0) throw new Error("usage: bench/ipc-latency.ts [--runs N] <executable>...");
  const runs = Number(values.runs);
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores; median (and worst) of ${runs} runs`);
  for (const [name, prepare] of Object.entries(CASES)) {
    const samples = new Map<string, Sample[]>(executables.map((executable) => [executable, []]));
    for (let run = 0; run < runs; run++) {
      for (const executable of executables) samples.get(executable)!.push(await measure(executable, prepare));
    }
    console.log(`\n${name}, then api_url 50 ms later:`);
    for (const [executable, taken] of samples) {
      const apiUrl = taken.map((sample) => sample.apiUrl);
      const answered = taken.map((sample) => sample.large).filter((value): value is number => value !== null);
      const large = answered.length ? `${ms(median(answered))} (${answered.length} of ${taken.length} answered)` : "   still open (a dialog)";
      console.log(`  ${executable}\n    api_url answered after ${ms(median(apiUrl))} (worst ${Math.round(Math.max(...apiUrl))} ms); the large command after ${large}`);
    }
  }
}

await main();
