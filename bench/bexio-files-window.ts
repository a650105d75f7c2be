// bexio files step benchmark in the real window: the company of bench/bexio-files.ts (a journal
// of 40,000 lines, 2,000 supporting files, the entries booked for them at the service stand-in)
// behind the window's own bexio relay, which asks a loopback bexio on the port of
// config/local.json. WebKitGTK reports no long tasks, so the page keeps a timer ticking and a
// frame asked for: the longest time either waited is the longest the page was held. Prints, with
// the machine's load, that time and the longest JSON parse in it when the step is opened, during
// a run that attaches every file, after it, and when the step is opened again; and the web
// process's share of a core over 30 s of the run, which waits on bexio's pace.
// Goal: under 50 ms after a run and when opened again; under 5 % of a core during the run (take
// enough files for the run to outlast the span: each costs 2.2 s).
//   node --import tsx bench/bexio-files-window.ts [--lines 40000] [--files 2000] <executable>...
// Each executable is a build that lets WebKitWebDriver drive it; several take turns, to compare
// builds. The stand-ins take the fixed ports: run it under the ports lock (bench/bexio-files-window does).
import http from "node:http";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import en from "../apps/desktop/ui/i18n/en.json";
import { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import { startApp, startedWith } from "../tests/e2e/window/harness";
import { keepSession } from "../tests/e2e/window/standIns";
import { waitFor, type Session } from "../tests/e2e/window/webdriver";
import { bexioAnswer, bexioCompany, booked, fixture } from "./bexioFilesCompany";

const EMAIL = "anna@example.ch";
const GOAL_MS = 50;
/** The web process's share of a core while a run waits on bexio, in per cent. */
const CPU_GOAL = 5;
const CPU_SPAN_MS = 30_000;
/** From the run's start to the span: past the attachments' read at the start. */
const CPU_SPAN_DELAY_MS = 3_000;
const texts = en.bexioImport;
const config = JSON.parse(readFileSync(new URL("../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const portOf = (url: string) => Number(new URL(url).port);

const { values, positionals: executables } = parseArgs({
  options: { lines: { type: "string", default: "40000" }, files: { type: "string", default: "2000" } },
  allowPositionals: true,
});
const lineCount = Number(values.lines);
const fileCount = Number(values.files);

/** bexio on loopback, answering the relay as bexio would: the company, the lists, each file's usage and bytes. */
function startBexio(data: ReturnType<typeof bexioCompany>): Promise<http.Server> {
  const server = http.createServer((request, response) => {
    const path = request.url ?? "/";
    const answer =
      path === "/2.0/company_profile" ? { value: [{ id: 1, name: data.company }] } : bexioAnswer(data, path);
    const body = "bytes" in answer ? Buffer.from(answer.bytes, "base64") : Buffer.from(JSON.stringify(answer.value));
    response.writeHead(200, {
      "Content-Type": "bytes" in answer ? "application/octet-stream" : "application/json",
      "Content-Length": body.length,
    });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(portOf(config.bexio_endpoint), "127.0.0.1", () => resolve(server)));
}

// Kept in the page from its install on: every wait of the ticking timer and of the next frame
// longer than the goal, and every JSON parse of more than 5 ms, on the page's clock.
const WATCH = `
  const watch = { held: [], parses: [] };
  window.__held = watch;
  let watching = false;
  let tick;
  const ticking = () => {
    if (!watching) return;
    const now = performance.now();
    if (now - tick > ${GOAL_MS}) watch.held.push({ start: tick, duration: now - tick });
    tick = now;
    setTimeout(ticking, 0);
  };
  let frame;
  const framing = (now) => {
    if (!watching) return;
    if (now - frame > ${GOAL_MS}) watch.held.push({ start: frame, duration: now - frame });
    frame = now;
    requestAnimationFrame(framing);
  };
  // The watch keeps the page busy itself: it pauses while the web process's use is measured.
  window.__watchHolds = (on) => {
    if (on === watching) return;
    watching = on;
    if (!on) return;
    tick = frame = performance.now();
    setTimeout(ticking, 0);
    requestAnimationFrame(framing);
  };
  window.__watchHolds(true);
  const parse = JSON.parse;
  JSON.parse = function (...args) {
    const start = performance.now();
    try {
      return parse.apply(this, args);
    } finally {
      const duration = performance.now() - start;
      if (duration > 5) watch.parses.push({ start, duration, length: String(args[0]).length });
    }
  };
`;

interface Timed {
  start: number;
  duration: number;
}

interface Figures {
  shown: number;
  held: number;
  parse: number;
}

const pageNow = (session: Session) => session.execute<number>("return performance.now()");

/** The longest hold and JSON parse that ended after the mark and began before the end (the page's clock). */
async function longestHeld(session: Session, mark: number, end = Infinity): Promise<{ held: number; parse: number }> {
  const { held, parses } = await session.execute<{ held: Timed[]; parses: Timed[] }>("return window.__held");
  const longestOf = (list: Timed[]) =>
    Math.max(
      0,
      ...list.filter((one) => one.start + one.duration >= mark && one.start < end).map((one) => one.duration),
    );
  return { held: longestOf(held), parse: longestOf(parses) };
}

const pageHas = (session: Session, text: string, timeoutMs = 120_000) =>
  waitFor(
    `“${text}” on the page`,
    async () =>
      (await session.execute<boolean>("return document.body.innerText.includes(arguments[0])", [text]))
        ? true
        : undefined,
    timeoutMs,
  );

const LEFT = `
  const counts = document.querySelector('[data-testid=bexio-files-counts]');
  const term = counts && [...counts.querySelectorAll('dt')].find((dt) => dt.textContent.trim() === arguments[0]);
  return term && term.nextElementSibling ? term.nextElementSibling.textContent.trim() : null;`;

const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

/** The processor time, in seconds, that the web processes of the window started with this data home used so far. */
function webProcessSeconds(dataHome: string): number {
  const webProcesses = startedWith(dataHome).filter(
    (pid) => readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "WebKitWebProces",
  );
  if (webProcesses.length === 0) throw new Error("no web process of the window found");
  const ticks = webProcesses.map((pid) => {
    // Of the fields after the command's name, utime and stime are the 12th and 13th.
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]);
  });
  return ticks.reduce((sum, one) => sum + one, 0) / CLOCK_TICKS;
}

/** The web process's share of a core over the span, in per cent. */
async function webProcessShare(dataHome: string): Promise<number> {
  const before = webProcessSeconds(dataHome);
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, CPU_SPAN_MS));
  return ((webProcessSeconds(dataHome) - before) / ((performance.now() - start) / 1000)) * 100;
}

const markNow = async (session: Session) => ({ page: await pageNow(session), here: performance.now() });

/** From a mark, the step showing this many files left: the time until then and, once the page has been quiet for a second, the longest hold. */
async function until(
  session: Session,
  mark: { page: number; here: number },
  left: number,
  timeoutMs = 120_000,
): Promise<Figures> {
  await waitFor(
    `${left} files left`,
    async () => ((await session.execute<string | null>(LEFT, [texts.files.left])) === String(left) ? true : undefined),
    timeoutMs,
  );
  const shown = performance.now() - mark.here;
  await new Promise((resolve) => setTimeout(resolve, 1_000));
  return { shown, ...(await longestHeld(session, mark.page)) };
}

const stepButton = (session: Session, label: string) =>
  session.execute(
    "[...document.querySelectorAll('ol li button')].find((b) => b.textContent.endsWith(arguments[0])).click()",
    [label],
  );

async function clickButton(session: Session, label: string): Promise<void> {
  const script =
    "const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled); if (b) b.click(); return !!b;";
  await waitFor(
    `the button “${label}”`,
    async () => (await session.execute<boolean>(script, [label])) || undefined,
    120_000,
  );
}

function report(name: string, figures: Figures, goal = true): void {
  const held = figures.held === 0 ? `never over ${GOAL_MS} ms` : `${figures.held.toFixed(0)} ms`;
  const parse = figures.parse === 0 ? "" : `, longest JSON parse ${figures.parse.toFixed(0)} ms`;
  const verdict = goal ? `, goal under ${GOAL_MS} ms: ${figures.held < GOAL_MS ? "met" : "missed"}` : "";
  console.log(
    `  ${name}: shown after ${figures.shown.toFixed(0)} ms, page held at most ${held}${parse}${verdict} (load ${loadavg()[0].toFixed(1)})`,
  );
}

async function benchWindow(executable: string, refreshToken: string): Promise<void> {
  const app = await startApp({ executable, prepare: (folder) => keepSession(folder, refreshToken) });
  const { session } = app;
  try {
    await session.execute("location.assign('/settings/bexio')");
    await waitFor("the token typed", async () => {
      const field = await session.findElement("input[type=password]").catch(() => undefined);
      return (
        field &&
        (await session.sendKeys(field, "bench-token").then(
          () => true,
          () => undefined,
        ))
      );
    });
    await session.execute(WATCH);
    await clickButton(session, texts.connect.button);
    await pageHas(session, texts.chart.kept).catch(async (error: unknown) => {
      throw new Error(
        `${String(error)}; the page shows: ${await session.execute<string>("return document.body.innerText")}`,
      );
    });
    console.log(executable);

    const opened = await markNow(session);
    await stepButton(session, texts.steps.files);
    report("opened the first time", await until(session, opened, fileCount), false);

    const run = await markNow(session);
    await clickButton(session, texts.files.import_other.replace("{{count}}", String(fileCount)));
    const tally = texts.tally
      .replace("{{done}}", String(fileCount))
      .replace("{{already}}", "0")
      .replace("{{skipped}}", "0")
      .replace("{{failed}}", "0");
    await new Promise((resolve) => setTimeout(resolve, CPU_SPAN_DELAY_MS));
    await session.execute("window.__watchHolds(false)");
    const share = await webProcessShare(app.dataHome);
    await session.execute("window.__watchHolds(true)");
    const ranThrough = await session.execute<boolean>("return document.body.innerText.includes(arguments[0])", [tally]);
    const shareVerdict = ranThrough
      ? "the run ended before the span did: take more files"
      : `goal under ${CPU_GOAL} %: ${share < CPU_GOAL ? "met" : "missed"}`;
    console.log(
      `  the web process during the run, waiting on bexio: ${share.toFixed(1)} % of a core over ${CPU_SPAN_MS / 1000} s, ${shareVerdict} (load ${loadavg()[0].toFixed(1)})`,
    );
    await pageHas(session, tally, 3_600_000);
    const ran = await markNow(session);
    const after = await until(session, ran, 0);
    report(
      `during the run (${((ran.here - run.here) / 1000).toFixed(0)} s, but for the span above)`,
      { shown: ran.here - run.here, ...(await longestHeld(session, run.page, ran.page)) },
      false,
    );
    report("after the run", after);

    await stepButton(session, texts.steps.done);
    await waitFor("the summary", async () =>
      (await session.execute<boolean>("return !!document.querySelector('[data-testid=summary-files]')"))
        ? true
        : undefined,
    );
    const again = await markNow(session);
    await stepButton(session, texts.steps.files);
    report("opened again", await until(session, again, 0));
  } finally {
    await app.close();
  }
}

async function main() {
  if (executables.length === 0) throw new Error("name at least one executable to drive");
  const data = bexioCompany(lineCount, fileCount);
  const entries = booked(data);
  console.log(
    `bexio files step in the window: ${lineCount} journal lines, ${entries.length} entries booked, ${fileCount} files; load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`,
  );
  const bexio = await startBexio(data);
  const identity = new IdentityStandIn();
  await identity.listen(portOf(config.identity_endpoint));
  try {
    for (const executable of executables) {
      // Each window meets a company whose books hold the journal and no file yet.
      const service = await startServiceStandIn({
        apiPort: portOf(config.api_url),
        filesPort: portOf(config.documents_url),
        fixture: fixture(entries, { userId: "u-anna", email: EMAIL, tokens: ["token-anna"] }),
      });
      try {
        await benchWindow(executable, identity.issueRefreshToken(EMAIL));
      } finally {
        await service.close();
      }
    }
  } finally {
    await identity.close();
    bexio.closeAllConnections();
    bexio.close();
  }
}

await main();
