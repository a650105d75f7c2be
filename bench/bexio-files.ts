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
import { apiJournalEntries } from "../apps/desktop/ui/bexio/bexioJournal";
import type { BexioData, BexioRecord } from "../apps/desktop/ui/bexio/bexioRead";
import type { Account } from "../apps/desktop/ui/records/types";
import { launchBrowser } from "../tests/e2e/browser/browser";
import { installNativeFake } from "../tests/e2e/browser/nativeFake";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import type { Fixture } from "../tests/stand-ins/service/store";
import type { JsonObject } from "../tests/stand-ins/service/http";

const lineCount = Number(process.argv[2] ?? 40_000);
const fileCount = Number(process.argv[3] ?? 2_000);
const GOAL_MS = 50;
const TOKEN = "token-bench";
const texts = en.bexioImport;
const repo = fileURLToPath(new URL("../", import.meta.url));

const chart: Account[] = [
  { id: "a-1100", number: "1100", name: "Forderungen aus Lieferungen und Leistungen", type: "asset", revision: 1 },
  { id: "a-2200", number: "2200", name: "Geschuldete MWST", type: "liability", revision: 1 },
  { id: "a-3400", number: "3400", name: "Dienstleistungserlöse", type: "income", revision: 1 },
] as Account[];

/** bexio's side: every invoice booked with a line of revenue and one of VAT, each file used by one invoice. */
function bexioCompany(lines: number, files: number): BexioData {
  const empty: BexioRecord[] = [];
  const invoiceCount = Math.ceil(lines / 2);
  const invoices = Array.from({ length: invoiceCount }, (_, index) => ({ id: index + 1, document_nr: `RE-${index + 1}` }));
  const journal = Array.from({ length: lines }, (_, index) => {
    const invoice = Math.floor(index / 2) + 1;
    const vat = index % 2 === 1;
    const date = new Date(Date.UTC(2025, 0, 1) + Math.floor(((invoice - 1) / invoiceCount) * 364) * 86_400_000).toISOString().slice(0, 10);
    return {
      id: index + 1,
      date: `${date} 00:00:00`,
      debit_account_id: 11,
      credit_account_id: vat ? 22 : 34,
      amount: vat ? "8.10" : "100.00",
      currency_id: 1,
      currency_factor: 1,
      ref_class: "KbInvoice",
      ref_id: invoice,
      description: `Rechnung RE-${invoice}`,
    };
  });
  const supporting = Array.from({ length: files }, (_, index) => ({
    id: 50_000 + index,
    name: `Beleg ${index + 1}.pdf`,
    extension: "pdf",
    mime_type: "application/pdf",
    size_in_bytes: 200,
    is_referenced: true,
  }));
  return {
    company: "Bench Treuhand AG",
    accounts: [
      { id: 11, account_no: "1100", name: "Forderungen", account_type: 3 },
      { id: 22, account_no: "2200", name: "Geschuldete MWST", account_type: 4 },
      { id: 34, account_no: "3400", name: "Dienstleistungsertrag", account_type: 1 },
    ],
    groups: empty,
    taxes: empty,
    banks: empty,
    currencies: [{ id: 1, name: "CHF" }],
    contacts: empty,
    salutations: empty,
    titles: empty,
    contactGroups: empty,
    countries: empty,
    languages: empty,
    journal,
    manualEntries: empty,
    invoices,
    files: supporting,
  };
}

/** The invoice each file belongs to, spread over the journal. */
const invoiceOfFile = (fileIndex: number) => 1 + Math.floor((fileIndex * Math.ceil(lineCount / 2)) / fileCount);

/** The books as the journal step leaves them: one entry per invoice, with its source. */
function booked(data: BexioData): JsonObject[] {
  const reference = (nr: string) => `Rechnung ${nr}`;
  const built = apiJournalEntries(data, chart, () => 2, "CHF", {
    invoice: reference,
    creditNote: reference,
    bill: "",
    payment: "",
    manual: reference,
    bank: reference,
    opening: "",
  }, "");
  if (built.problems.length > 0) throw new Error(`the journal does not build: ${JSON.stringify(built.problems[0])}`);
  return built.entries.map((entry, index) => ({
    id: `e-${index + 1}`,
    number: index + 1,
    date: entry.date,
    description: entry.description,
    postings: entry.postings.map(({ unit: _unit, ...posting }) => posting),
    source: entry.source,
    revision: 1,
  })) as unknown as JsonObject[];
}

function fixture(entries: JsonObject[]): Fixture {
  return {
    tenants: [
      {
        id: "t-bench",
        tenant: { name: "Bench Treuhand AG", country: "CH", currency: "CHF", accountingCurrency: "CHF", modules: ["crm", "accounting"], defaultLanguage: "en" },
        logo: null,
        users: [{ userId: "u-bench", email: "bench@example.ch", groups: ["admin"], tokens: [TOKEN] }],
        records: { accounts: chart as unknown as JsonObject[], entries },
      },
    ],
  };
}

/** bexio as the native relay answers it: lists paged by limit and offset, a usage and a file's bytes. */
function bexioAnswer(data: BexioData, command: string, path: string): { value: unknown } | { bytes: string } {
  const usage = /^\/3\.0\/files\/(\d+)\/usage$/.exec(path);
  const download = /^\/3\.0\/files\/(\d+)\/download$/.exec(path);
  if (command === "bexio_download" && download) {
    return { bytes: Buffer.from(`%PDF-1.4\n% Beleg ${download[1]}\n%%EOF\n`).toString("base64") };
  }
  if (usage) {
    const invoice = invoiceOfFile(Number(usage[1]) - 50_000);
    return { value: [{ ref_class: "invoice", id: invoice, document_nr: `RE-${invoice}` }] };
  }
  const paged = /^(.*?)[?&]limit=(\d+)&offset=(\d+)$/.exec(path);
  const base = paged ? paged[1] : path;
  const key = ({
    "/2.0/accounts": "accounts",
    "/3.0/currencies": "currencies",
    "/3.0/accounting/journal": "journal",
    "/2.0/kb_invoice": "invoices",
    "/3.0/files?archived_state=all": "files",
  } as Record<string, keyof BexioData>)[base];
  const list = key ? (data[key] as BexioRecord[]) : [];
  return { value: paged ? list.slice(Number(paged[3]), Number(paged[3]) + Number(paged[2])) : list };
}

async function relayBench(page: Page, data: BexioData): Promise<void> {
  await page.exposeFunction("__bexioBench", (command: string, path: string) => bexioAnswer(data, command, path));
  await page.addInitScript(() => {
    const ipc = window.__VANTORIX_IPC__!;
    const scripted = ipc.invoke.bind(ipc);
    const relayed = (window as unknown as { __bexioBench: (command: string, path: string) => Promise<{ value: unknown } | { bytes: string }> }).__bexioBench;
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
  const longestOf = (list: Timed[]) => Math.max(0, ...list.filter((one) => one.start + one.duration >= mark && one.start < end).map((one) => one.duration));
  return { longest: longestOf(tasks), script: longestOf(scripts) };
}

const leftCount = (page: Page) =>
  page.getByTestId("bexio-files-counts").locator("dt", { hasText: texts.files.left }).locator("xpath=following-sibling::dd[1]");

interface Figures {
  shown: number;
  longest: number;
  script: number;
}

/** From a mark, the step showing this many files left: the time until then and, once the page has been quiet for a second, the longest task. */
async function until(page: Page, mark: { page: number; here: number }, left: number, timeout = 120_000): Promise<Figures> {
  await leftCount(page).getByText(String(left), { exact: true }).waitFor({ timeout });
  const shown = performance.now() - mark.here;
  await page.waitForTimeout(1_000);
  return { shown, ...(await longestTask(page, mark.page)) };
}

const markNow = async (page: Page) => ({ page: await pageNow(page), here: performance.now() });

const stepButton = (page: Page, label: string) => page.getByRole("listitem").getByRole("button", { name: label });

async function buildApp(outDir: string): Promise<void> {
  process.env.NODE_ENV = "production";
  await build({ configFile: `${repo}apps/desktop/ui/vite.config.ts`, mode: "production", logLevel: "error", build: { outDir, emptyOutDir: true } });
}

function report(name: string, figures: Figures, goal = true): void {
  const longest = figures.longest === 0 ? "none over 50 ms" : `${figures.longest.toFixed(0)} ms`;
  const script = figures.script === 0 ? "none in a frame over 50 ms" : `${figures.script.toFixed(0)} ms`;
  const verdict = goal ? `, goal under ${GOAL_MS} ms: ${figures.longest < GOAL_MS ? "met" : figures.script < GOAL_MS ? "met by the script, not by the answers' receiving" : "missed"}` : "";
  console.log(`${name}: shown after ${figures.shown.toFixed(0)} ms, longest task ${longest}, longest script run ${script}${verdict}`);
}

async function main() {
  const data = bexioCompany(lineCount, fileCount);
  const entries = booked(data);
  const pages = mkdtempSync(join(tmpdir(), "vantorix-bench-bexio-files-"));
  await buildApp(pages);
  const { origin, server } = await startStaticServer([{ prefix: "/", folder: pages }]);
  const standIn = await startServiceStandIn({ apiPort: 0, filesPort: 0, extraOrigins: [origin], fixture: fixture(entries) });
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    await page.addInitScript("window.__name = (target) => target");
    await installNativeFake(page, { token: TOKEN, signedIn: true, apiUrl: standIn.apiUrl, answers: { bexio_connect: { value: data.company } } });
    await relayBench(page, data);
    await watchLongTasks(page);
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(`${origin}/settings/bexio`);
    await page.getByLabel(texts.connect.token).fill("bench-token");
    await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
    await page.getByRole("heading", { name: texts.steps.chart }).waitFor({ timeout: 120_000 });

    const [load] = loadavg();
    console.log(`bexio files step: ${lineCount} journal lines, ${entries.length} entries booked, ${fileCount} files; load ${load.toFixed(1)} on ${availableParallelism()} cores`);
    const opened = await markNow(page);
    await stepButton(page, texts.steps.files).click();
    report("opened the first time", await until(page, opened, fileCount), false);

    const run = await markNow(page);
    await page.getByRole("button", { name: texts.files.import_other.replace("{{count}}", String(fileCount)) }).click();
    const tally = texts.tally.replace("{{done}}", String(fileCount)).replace("{{already}}", "0").replace("{{skipped}}", "0").replace("{{failed}}", "0");
    await page.getByText(tally).waitFor({ timeout: 1_800_000 });
    const ran = await markNow(page);
    const after = await until(page, ran, 0);
    report(`during the run (${((ran.here - run.here) / 1000).toFixed(0)} s)`, { shown: ran.here - run.here, ...(await longestTask(page, run.page, ran.page)) }, false);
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
