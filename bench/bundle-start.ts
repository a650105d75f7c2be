// What the script bundle costs the page before it can draw, in Chromium: each built web root is
// loaded from loopback into a fresh page, and the engine's trace gives the processor time of the
// bundle's parse and of its evaluation (thread time, which a loaded machine stretches far less than
// the wall clock), besides the wall time from the bundle's arrival to DOMContentLoaded. The web
// roots take turns run by run; medians are printed with the machine's load average.
//   node --import tsx bench/bundle-start.ts [--runs 15] <web root>...
import { availableParallelism, loadavg } from "node:os";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { chromium } from "playwright-core";
import { startStaticServer } from "../tests/e2e/browser/staticServer";

/** Runs in the page once it has loaded: the bundle's arrival and DOMContentLoaded, in ms. */
function startTimes(): { arrived: number; contentLoaded: number } {
  const navigation = performance.getEntriesByType("navigation")[0] as PerformanceNavigationTiming;
  const bundle = performance
    .getEntriesByType("resource")
    .find((entry) => /\/assets\/index-[^/]*\.js$/.test(entry.name)) as PerformanceResourceTiming | undefined;
  if (!bundle) throw new Error("the page loaded no script bundle");
  return { arrived: bundle.responseEnd, contentLoaded: navigation.domContentLoadedEventStart };
}

interface TraceEvent {
  name: string;
  ph: string;
  /** Thread time in µs. */
  tdur?: number;
}

/** Thread time in ms of the trace's complete events of that name. */
function threadMs(events: TraceEvent[], name: string): number {
  return (
    events
      .filter((event) => event.ph === "X" && event.name === name)
      .reduce((sum, event) => sum + (event.tdur ?? 0), 0) / 1000
  );
}

interface Figures {
  parse: number;
  evaluate: number;
  wall: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

async function main(): Promise<void> {
  const { values, positionals } = parseArgs({
    options: { runs: { type: "string", default: "15" } },
    allowPositionals: true,
  });
  if (positionals.length === 0) throw new Error("usage: bench/bundle-start.ts [--runs N] <web root>...");
  const roots = positionals.map((root) => resolve(root));
  const servers = await Promise.all(roots.map((folder) => startStaticServer([{ prefix: "/", folder }])));
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
  try {
    const figures = roots.map((): Figures[] => []);
    for (let run = 0; run < Number(values.runs); run++) {
      for (const [index, { origin }] of servers.entries()) {
        const context = await browser.newContext();
        const page = await context.newPage();
        await browser.startTracing(page, { categories: ["devtools.timeline"] });
        await page.goto(`${origin}/`, { waitUntil: "domcontentloaded" });
        const { arrived, contentLoaded } = await page.evaluate(startTimes);
        const events = (JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] })
          .traceEvents;
        figures[index].push({
          parse: threadMs(events, "v8.parseOnBackground"),
          evaluate: threadMs(events, "v8.evaluateModule"),
          wall: contentLoaded - arrived,
        });
        await context.close();
      }
    }
    for (const [index, root] of roots.entries()) {
      const of = (pick: (figure: Figures) => number) => median(figures[index].map(pick)).toFixed(1).padStart(7);
      console.log(`${root} (median of ${figures[index].length}):`);
      console.log(
        `  parse ${of((figure) => figure.parse)} ms, evaluation ${of((figure) => figure.evaluate)} ms processor time; arrival → DOMContentLoaded ${of((figure) => figure.wall)} ms`,
      );
    }
    console.log(`load average at the end ${loadavg()[0].toFixed(1)}`);
  } finally {
    await browser.close();
    for (const { server } of servers) server.close();
  }
}

await main();
