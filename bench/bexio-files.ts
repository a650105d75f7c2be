// bexio files step benchmark: the files step of the built web application's bexio wizard in
// Debian's Chromium, for a bexio company whose journal holds 40,000 lines (invoices of two lines
// each) and 2,000 supporting files, each used by one invoice, against the service stand-in holding
// the entries the journal step books for them. Prints the page's longest task when the step is
// opened, during a run that attaches every file, after it, and when the step is opened again, and
// the longest run of the page's script in them (the step's own work, without the browser's
// receiving of the service's answers). Goal: under 50 ms after a run and when opened again.
// Usage: npx tsx bench/bexio-files.ts [journal lines] [files]
import { mkdtempSync, rmSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import en from "../apps/desktop/ui/i18n/en.json";
import type { BexioData } from "../apps/desktop/ui/bexio/bexioRead";
import { launchBrowser } from "../tests/e2e/browser/browser";
import { installNativeFake } from "../tests/e2e/browser/nativeFake";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import { bexioAnswer, bexioCompany, booked, fixture } from "./bexioFilesCompany";

const lineCount = Number(process.argv[2] ?? 40_000);
const fileCount = Number(process.argv[3] ?? 2_000);
const GOAL_MS = 50;
const TOKEN = "token-bench";
const texts = en.bexioImport;
const repo = fileURLToPath(new URL("../", import.meta.url));

async function relayBench(page: Page, data: BexioData): Promise<void> {
  await page.exposeFunction("__bexioBench", (_command: string, path: string) => bexioAnswer(data, path));
  await page.addInitScript(() => {
    const ipc = window.__VANTORIX_IPC__!;
    const scripted = ipc.invoke.bind(ipc);
    const relayed = (
      window as unknown as {
        __bexioBench: (command: string, path: string) => Promise<{ value: unknown } | { bytes: string }>;
      }
    ).__bexioBench;
    ipc.invoke = async (command, payload, headers) => {
      if (command !== "bexio_get" && command !== "bexio_download") return scripted(command, payload, headers);
      const answer = await relayed(command, String((payload as { path: string }).path));
      if ("bytes" in answer) return Uint8Array.from(atob(answer.bytes), (c) => c.charCodeAt(0));
      return answer.value;
    };
  });
}

interface Timed {
  start: number;
  duration: number;
}

/** Every long task of the page is kept from the start, and every script run of a long frame. */
async function watchLongTasks(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const tasks: { start: number; duration: number }[] = [];
    const scripts: { start: number; duration: number }[] = [];
    Object.assign(window, { __longTasks: tasks, __longScripts: scripts });
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) tasks.push({ start: task.startTime, duration: task.duration });
    }).observe({ type: "longtask", buffered: true });
    new PerformanceObserver((list) => {
      for (const frame of list.getEntries() as (PerformanceEntry & { scripts: PerformanceEntry[] })[]) {
        for (const script of frame.scripts) scripts.push({ start: script.startTime, duration: script.duration });
      }
    }).observe({ type: "long-animation-frame", buffered: true });
  });
}

const pageNow = (page: Page) => page.evaluate(() => performance.now());

/** The longest long task, and the longest script run, that ended after the mark and began before the end (the page's clock). */
async function longestTask(page: Page, mark: number, end = Infinity): Promise<{ longest: number; script: number }> {
  const { tasks, scripts } = await page.evaluate(() => {
    const kept = window as unknown as { __longTasks: Timed[]; __longScripts: Timed[] };
    return { tasks: kept.__longTasks, scripts: kept.__longScripts };
  });
  const longestOf = (list: Timed[]) =>
    Math.max(
      0,
      ...list.filter((one) => one.start + one.duration >= mark && one.start < end).map((one) => one.duration),
    );
  return { longest: longestOf(tasks), script: longestOf(scripts) };
}

const leftCount = (page: Page) =>
  page
    .getByTestId("bexio-files-counts")
    .locator("dt", { hasText: texts.files.left })
    .locator("xpath=following-sibling::dd[1]");

interface Figures {
  shown: number;
  longest: number;
  script: number;
}

/** From a mark, the step showing this many files left: the time until then and, once the page has been quiet for a second, the longest task. */
async function until(
  page: Page,
  mark: { page: number; here: number },
  left: number,
  timeout = 120_000,
): Promise<Figures> {
  await leftCount(page).getByText(String(left), { exact: true }).waitFor({ timeout });
  const shown = performance.now() - mark.here;
  await page.waitForTimeout(1_000);
  return { shown, ...(await longestTask(page, mark.page)) };
}

const markNow = async (page: Page) => ({ page: await pageNow(page), here: performance.now() });

const stepButton = (page: Page, label: string) => page.getByRole("listitem").getByRole("button", { name: label });

async function buildApp(outDir: string): Promise<void> {
  process.env.NODE_ENV = "production";
  await build({
    configFile: `${repo}apps/desktop/ui/vite.config.ts`,
    mode: "production",
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
}

function report(name: string, figures: Figures, goal = true): void {
  const longest = figures.longest === 0 ? "none over 50 ms" : `${figures.longest.toFixed(0)} ms`;
  const script = figures.script === 0 ? "none in a frame over 50 ms" : `${figures.script.toFixed(0)} ms`;
  const verdict = goal
    ? `, goal under ${GOAL_MS} ms: ${figures.longest < GOAL_MS ? "met" : figures.script < GOAL_MS ? "met by the script, not by the answers' receiving" : "missed"}`
    : "";
  console.log(
    `${name}: shown after ${figures.shown.toFixed(0)} ms, longest task ${longest}, longest script run ${script}${verdict}`,
  );
}

async function main() {
  const data = bexioCompany(lineCount, fileCount);
  const entries = booked(data);
  const pages = mkdtempSync(join(tmpdir(), "vantorix-bench-bexio-files-"));
  await buildApp(pages);
  const { origin, server } = await startStaticServer([{ prefix: "/", folder: pages }]);
  const standIn = await startServiceStandIn({
    apiPort: 0,
    filesPort: 0,
    extraOrigins: [origin],
    fixture: fixture(entries, { userId: "u-bench", email: "bench@example.ch", tokens: [TOKEN] }),
  });
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    await page.addInitScript("window.__name = (target) => target");
    await installNativeFake(page, {
      token: TOKEN,
      signedIn: true,
      apiUrl: standIn.apiUrl,
      answers: { bexio_connect: { value: data.company } },
    });
    await relayBench(page, data);
    await watchLongTasks(page);
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(`${origin}/settings/bexio`);
    await page.getByLabel(texts.connect.token).fill("bench-token");
    await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
    await page.getByRole("heading", { name: texts.steps.chart }).waitFor({ timeout: 120_000 });

    const [load] = loadavg();
    console.log(
      `bexio files step: ${lineCount} journal lines, ${entries.length} entries booked, ${fileCount} files; load ${load.toFixed(1)} on ${availableParallelism()} cores`,
    );
    const opened = await markNow(page);
    await stepButton(page, texts.steps.files).click();
    report("opened the first time", await until(page, opened, fileCount), false);

    const run = await markNow(page);
    await page.getByRole("button", { name: texts.files.import_other.replace("{{count}}", String(fileCount)) }).click();
    const tally = texts.tally
      .replace("{{done}}", String(fileCount))
      .replace("{{already}}", "0")
      .replace("{{skipped}}", "0")
      .replace("{{failed}}", "0");
    await page.getByText(tally).waitFor({ timeout: 1_800_000 });
    const ran = await markNow(page);
    const after = await until(page, ran, 0);
    report(
      `during the run (${((ran.here - run.here) / 1000).toFixed(0)} s)`,
      { shown: ran.here - run.here, ...(await longestTask(page, run.page, ran.page)) },
      false,
    );
    report("after the run", after);

    await stepButton(page, texts.steps.done).click();
    await page.getByTestId("summary-files").waitFor();
    const again = await markNow(page);
    await stepButton(page, texts.steps.files).click();
    report("opened again", await until(page, again, 0));
  } finally {
    await browser.close();
    await standIn.close();
    server.closeAllConnections();
    server.close();
    rmSync(pages, { recursive: true, force: true });
  }
}

await main();
