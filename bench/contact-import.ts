// Contact import benchmark: a CSV file of 5,000 lines and 17 columns chosen on the import screen
// of the built web application, in Debian's Chromium against the service stand-in. Prints the
// time from choosing the file to the preview, the ticks of single lines (median and slowest),
// and the contacts an import sends per second beside a plain loop of the same posts in the page
// and the contacts per second the stand-in takes for them when called directly. Goals: the
// preview under 1 s, a tick under 50 ms, an import as fast as the service lets it be. The real
// window's figures: bench/contact-import-window. Usage: npx tsx bench/contact-import.ts [lines]
import { mkdtempSync, rmSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { launchBrowser } from "../tests/e2e/browser/browser";
import { installNativeFake } from "../tests/e2e/browser/nativeFake";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import {
  CONTACTS_PATH,
  contactFile,
  plainLoopInPage,
  postedContacts,
  standInLog,
  standInRate,
  TITLES,
} from "./contactImportFile";

const lineCount = Number(process.argv[2] ?? 5_000);
const TICKS = 15;
const PREVIEW_GOAL_MS = 1_000;
const TICK_GOAL_MS = 50;
const TOKEN = "token-anna";
const repo = fileURLToPath(new URL("../", import.meta.url));

/** Production build, as the application ships: React's development build is several times slower. */
async function buildApp(outDir: string): Promise<void> {
  process.env.NODE_ENV = "production";
  await build({
    configFile: `${repo}apps/desktop/ui/vite.config.ts`,
    mode: "production",
    logLevel: "error",
    build: { outDir, emptyOutDir: true },
  });
}

/** From the page's change event of the file field to the first frame that shows the preview's summary. */
async function timePreview(page: Page, file: Buffer): Promise<number> {
  await page.evaluate(() =>
    document.addEventListener("change", () => Object.assign(window, { chosenAt: performance.now() }), {
      capture: true,
      once: true,
    }),
  );
  await page
    .getByLabel("Choose a CSV file")
    .setInputFiles({ name: "contacts.csv", mimeType: "text/csv", buffer: file });
  await page.waitForFunction(
    (count) => document.querySelector('[data-testid="import-summary"]')?.textContent?.startsWith(`${count} rows`),
    lineCount,
    { polling: "raf", timeout: 120_000 },
  );
  return page.evaluate(() => performance.now() - (window as unknown as { chosenAt: number }).chosenAt);
}

interface Tick {
  /** The click and the update of the screen it causes, to the DOM. */
  update: number;
  /** Until the next frame is drawn. */
  drawn: number;
}

/** A click on a line's box: the update it causes, and the time until the next frame is drawn. */
function timeTick(page: Page, line: number): Promise<Tick> {
  return page.evaluate(async (label) => {
    const box = document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
    if (!box) throw new Error(`no box ${label}`);
    const start = performance.now();
    box.click();
    await Promise.resolve(); // React ends a click's update in a microtask
    const update = performance.now() - start;
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return { update, drawn: performance.now() - start };
  }, `Import line ${line}`);
}

interface ImportRun {
  sent: number;
  perSecond: number;
  /** The mean time of one contact's request as the page's resource timing measures it. */
  requestMs: number;
}

/** Contacts per second of the whole import, from the click to the finished line, and the page's own time per request. */
async function timeImport(page: Page): Promise<ImportRun> {
  const button = page.getByRole("button", { name: /^Import \d+ contacts$/ });
  const sent = Number((await button.textContent())!.match(/\d+/)![0]);
  await page.evaluate((count) => {
    performance.clearResourceTimings();
    performance.setResourceTimingBufferSize(count + 1_000);
  }, sent);
  const start = performance.now();
  await button.click();
  await page
    .getByTestId("import-progress")
    .getByText(/^Done:/)
    .waitFor({ timeout: 600_000 });
  const perSecond = sent / ((performance.now() - start) / 1000);
  const requestMs = await page.evaluate((path) => {
    const posts = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith(path));
    return posts.reduce((sum, entry) => sum + entry.duration, 0) / Math.max(1, posts.length);
  }, CONTACTS_PATH);
  return { sent, perSecond, requestMs };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (met: boolean) => (met ? "met" : "missed");

async function main() {
  const pages = mkdtempSync(join(tmpdir(), "vantorix-bench-import-"));
  await buildApp(pages);
  const { origin, server } = await startStaticServer([{ prefix: "/", folder: pages }]);
  const standIn = await startServiceStandIn({ apiPort: 0, filesPort: 0, extraOrigins: [origin] });
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    // tsx keeps function names through a helper that the functions sent into the page call.
    await page.addInitScript("window.__name = (target) => target");
    await installNativeFake(page, { token: TOKEN, signedIn: true, apiUrl: standIn.apiUrl });
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(`${origin}/crm/contacts/import`);
    await page.getByTestId("contact-import").waitFor();

    const file = contactFile(lineCount);
    const preview = await timePreview(page, file);
    const ticks: Tick[] = [];
    for (let tick = 0; tick < TICKS; tick += 1) ticks.push(await timeTick(page, 2 + (tick % 3)));
    const run = await timeImport(page);
    const posted = postedContacts(await standInLog(standIn.apiUrl));
    const loop = (await page.evaluate(
      `(${plainLoopInPage.toString()})(...${JSON.stringify([`${standIn.apiUrl}${CONTACTS_PATH}`, TOKEN, posted])})`,
    )) as number;
    const direct = await standInRate(standIn.apiUrl, TOKEN, posted);

    const [load] = loadavg();
    console.log(
      `contact import of ${lineCount} lines, ${TITLES.length} columns (${(file.length / 1024).toFixed(0)} KiB); load ${load.toFixed(1)} on ${availableParallelism()} cores`,
    );
    console.log(
      `preview ${preview.toFixed(0)} ms after choosing the file, goal under ${PREVIEW_GOAL_MS} ms: ${verdict(preview < PREVIEW_GOAL_MS)}`,
    );
    const drawn = ticks.map((tick) => tick.drawn);
    const slowest = Math.max(...drawn);
    console.log(
      `tick of one line until drawn: median ${median(drawn).toFixed(1)} ms, slowest ${slowest.toFixed(1)} ms of ${TICKS} (the update alone: median ${median(ticks.map((tick) => tick.update)).toFixed(1)} ms), goal under ${TICK_GOAL_MS} ms: ${verdict(slowest < TICK_GOAL_MS)}`,
    );
    const pageShare = 1 - (run.requestMs * run.perSecond) / 1000;
    console.log(
      `import: ${run.sent} contacts at ${run.perSecond.toFixed(0)} per second; a plain loop of the same posts in the page ${loop.toFixed(0)} per second; the stand-in alone takes ${direct.toFixed(0)} per second`,
    );
    console.log(
      `  one contact's request takes ${run.requestMs.toFixed(1)} ms in the page; the page's own work between requests is ${(Math.max(0, pageShare) * 100).toFixed(0)} % of the run`,
    );
  } finally {
    await browser.close();
    await standIn.close();
    server.closeAllConnections();
    server.close();
    rmSync(pages, { recursive: true, force: true });
  }
}

await main();
