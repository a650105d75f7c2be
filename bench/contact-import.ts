// Contact import benchmark: a CSV file of 5,000 lines and 17 columns chosen on the import screen
// of the built web application, in Debian's Chromium against the service stand-in. Prints the
// time from choosing the file to the preview, the ticks of single lines (median and slowest),
// and the contacts an import sends per second beside the contacts per second the stand-in takes
// when called directly. Goals: the preview under 1 s, a tick under 50 ms, an import as fast as the
// service lets it be. Usage: npx tsx bench/contact-import.ts [lines]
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

const lineCount = Number(process.argv[2] ?? 5_000);
const TICKS = 15;
const PREVIEW_GOAL_MS = 1_000;
const TICK_GOAL_MS = 50;
const TOKEN = "token-anna";
const repo = fileURLToPath(new URL("../", import.meta.url));

const TITLES = ["Typ", "Firma", "Vorname", "Nachname", "Anrede", "Strasse", "PLZ", "Ort", "Land", "E-Mail", "Telefon", "Mobile", "Webseite", "Sprache", "Kategorie", "Geburtstag", "Bemerkungen"];
const towns: [string, string][] = [["3000", "Bern"], ["8001", "Zürich"], ["1003", "Lausanne"], ["6900", "Lugano"], ["4051", "Basel"], ["9000", "St. Gallen"]];
const firstNames = ["Anna", "Beat", "Claire", "Daniel", "Elena", "Fabio", "Gabriela", "Hans"];
const lastNames = ["Muster", "Dubois", "Rossi", "Keller", "Meier", "Bianchi", "Favre", "Huber"];

/** A contact list as a Swiss company exports it: every third line a company, the others persons. */
function contactFile(count: number): Buffer {
  const lines = [TITLES.join(";")];
  for (let index = 1; index <= count; index += 1) {
    const [postalCode, city] = towns[index % towns.length];
    const company = index % 3 === 0;
    const first = firstNames[index % firstNames.length];
    const last = `${lastNames[index % lastNames.length]}-${index}`;
    lines.push(
      [
        company ? "Firma" : "Privat",
        company ? `${last} AG` : "",
        company ? "" : first,
        company ? "" : last,
        company ? "" : index % 2 ? "Herr" : "Frau",
        `Bahnhofstrasse ${index % 200}`,
        postalCode,
        city,
        "CH",
        `kontakt${index}@beispiel.example`,
        `031 ${String(100 + (index % 900))} 12 34`,
        company ? "" : `079 ${String(100 + (index % 900))} 56 78`,
        company ? `www.firma${index}.example` : "",
        ["de", "fr", "it"][index % 3],
        index % 4 === 0 ? "VIP" : "Kunden",
        company ? "" : `${1 + (index % 28)}.${1 + (index % 12)}.19${50 + (index % 50)}`,
        index % 5 === 0 ? "Zahlt immer pünktlich" : "",
      ].join(";"),
    );
  }
  return Buffer.from(`\ufeff${lines.join("\r\n")}\r\n`, "utf8");
}

/** Production build, as the application ships: React's development build is several times slower. */
async function buildApp(outDir: string): Promise<void> {
  process.env.NODE_ENV = "production";
  await build({ configFile: `${repo}apps/desktop/ui/vite.config.ts`, mode: "production", logLevel: "error", build: { outDir, emptyOutDir: true } });
}

/** From the page's change event of the file field to the first frame that shows the preview's summary. */
async function timePreview(page: Page, file: Buffer): Promise<number> {
  await page.evaluate(() => document.addEventListener("change", () => Object.assign(window, { chosenAt: performance.now() }), { capture: true, once: true }));
  await page.getByLabel("Choose a CSV file").setInputFiles({ name: "contacts.csv", mimeType: "text/csv", buffer: file });
  await page.waitForFunction((count) => document.querySelector('[data-testid="import-summary"]')?.textContent?.startsWith(`${count} rows`), lineCount, { polling: "raf", timeout: 120_000 });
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
  await page.getByTestId("import-progress").getByText(/^Done:/).waitFor({ timeout: 600_000 });
  const perSecond = sent / ((performance.now() - start) / 1000);
  const requestMs = await page.evaluate(() => {
    const posts = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith("/v1/crm/contacts"));
    return posts.reduce((sum, entry) => sum + entry.duration, 0) / Math.max(1, posts.length);
  });
  return { sent, perSecond, requestMs };
}

/** The stand-in called straight from here, one contact after the other as the screen sends them. */
async function serviceRate(apiUrl: string, count: number): Promise<number> {
  const start = performance.now();
  for (let index = 0; index < count; index += 1) {
    const response = await fetch(`${apiUrl}/v1/crm/contacts`, {
      method: "POST",
      headers: { Authorization: `Bearer ${TOKEN}`, "Content-Type": "application/json" },
      body: JSON.stringify({ type: "company", name: `Direkt ${index} AG`, address: { postalCode: "3000", city: "Bern" } }),
    });
    if (!response.ok) throw new Error(`the stand-in answered ${response.status}`);
  }
  return count / ((performance.now() - start) / 1000);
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
    const direct = await serviceRate(standIn.apiUrl, Math.min(run.sent, 1_000));

    const [load] = loadavg();
    console.log(`contact import of ${lineCount} lines, ${TITLES.length} columns (${(file.length / 1024).toFixed(0)} KiB); load ${load.toFixed(1)} on ${availableParallelism()} cores`);
    console.log(`preview ${preview.toFixed(0)} ms after choosing the file, goal under ${PREVIEW_GOAL_MS} ms: ${verdict(preview < PREVIEW_GOAL_MS)}`);
    const drawn = ticks.map((tick) => tick.drawn);
    const slowest = Math.max(...drawn);
    console.log(
      `tick of one line until drawn: median ${median(drawn).toFixed(1)} ms, slowest ${slowest.toFixed(1)} ms of ${TICKS} (the update alone: median ${median(ticks.map((tick) => tick.update)).toFixed(1)} ms), goal under ${TICK_GOAL_MS} ms: ${verdict(slowest < TICK_GOAL_MS)}`,
    );
    const pageShare = 1 - (run.requestMs * run.perSecond) / 1000;
    console.log(`import: ${run.sent} contacts at ${run.perSecond.toFixed(0)} per second; the stand-in alone takes ${direct.toFixed(0)} per second`);
    console.log(`  one contact's request takes ${run.requestMs.toFixed(1)} ms in the page; the page's own work between requests is ${(Math.max(0, pageShare) * 100).toFixed(0)} % of the run`);
  } finally {
    await browser.close();
    await standIn.close();
    server.closeAllConnections();
    server.close();
    rmSync(pages, { recursive: true, force: true });
  }
}

await main();
