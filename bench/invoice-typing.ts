// Invoice editor benchmark: keystrokes typed into the first line of a draft invoice of 300 and of
// 1,000 lines at a carpenter's few rates, and of 1,000 lines each at a rate of its own, in Debian's Chromium against the service stand-in, as the browser suite runs the
// built web application. Per keystroke it takes the script time that the browser counted (the
// devtools "ScriptDuration" metric) from the key press until the next frame is drawn, and prints
// the median (the goal: under 30 ms at 300 lines, under 100 ms at 1,000) and the slowest.
// Before the browser, the preview's arithmetic alone is timed in this process: `draftTotals` and
// `validateInvoiceDraft` of a form of 100, 300 and 1,000 lines at a carpenter's few rates, and of
// 300 and 1,000 lines each at a rate of its own (median of several runs).
// Usage: npx tsx bench/invoice-typing.ts [ui-dist folder, default build/ui-dist] [keystrokes]
import { resolve } from "node:path";
import { performance } from "node:perf_hooks";
import type { CDPSession, Page } from "playwright-core";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import { launchBrowser } from "../tests/e2e/browser/browser";
import { installNativeFake } from "../tests/e2e/browser/nativeFake";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import type { Fixture } from "../tests/stand-ins/service/store";
import { draftTotals, invoiceToDraft, validateInvoiceDraft } from "../apps/desktop/ui/billing/invoiceForm";
import type { Invoice } from "../apps/desktop/ui/records/types";
import demo from "../tests/stand-ins/service/fixtures/demo.json";

const uiDist = resolve(process.argv[2] ?? "build/ui-dist");
const keystrokes = Number(process.argv[3] ?? 20);
const ownRate = (index: number) => index + 1;
const sizes = [
  { lines: 300, goalMs: 30, rates: "carpenter's rates", rateOf: undefined },
  { lines: 1_000, goalMs: 100, rates: "carpenter's rates", rateOf: undefined },
  { lines: 1_000, goalMs: 100, rates: "a rate per line", rateOf: ownRate },
];
const typed = "Montage und Lieferung";

const carpenterRates = [810, 810, 260, 0];

/** A draft invoice of this many lines, by default at the rates a carpenter bills, every fifth with a discount. */
function benchInvoice(lineCount: number, customerId: string, rateOf = (index: number) => carpenterRates[index % carpenterRates.length]) {
  const lines = Array.from({ length: lineCount }, (_, index) => ({
    description: `Position ${index + 1}: Eichenbrett 40 mm`,
    quantity: 1 + (index % 7),
    unitPrice: 1_250 + index * 35,
    vatRate: rateOf(index),
    ...(index % 5 === 0 ? { discount: { rate: 500 } } : {}),
  }));
  return {
    id: "inv-bench",
    status: "draft" as const,
    customerId,
    date: "2026-03-02",
    dueDate: "2026-04-01",
    lines,
    totals: { netTotal: 0, vatTotal: 0, rounding: 0, grossTotal: 0, vatByRate: [] },
    revision: 1,
  };
}

/** The demo company with the bench's draft for its first customer. */
function fixtureWith(lineCount: number, rateOf?: (index: number) => number): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.invoices = [benchInvoice(lineCount, records.contacts[0].id as string, rateOf)];
  return fixture;
}

function medianMs(run: () => unknown, runs = 9): number {
  const times: number[] = [];
  for (let index = 0; index <= runs; index++) {
    const start = performance.now();
    run();
    if (index > 0) times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
}

function timeArithmetic() {
  const settings = { scale: 2, vatRegistered: true, step: 5 };
  // A company abroad types its rates freely: in the worst case each line has one of its own.
  const cases = [
    ...[100, 300, 1_000].map((lineCount) => ({ lineCount, rates: "carpenter's rates", rateOf: undefined })),
    ...[300, 1_000].map((lineCount) => ({ lineCount, rates: "a rate per line", rateOf: ownRate })),
  ];
  for (const { lineCount, rates, rateOf } of cases) {
    const form = invoiceToDraft(benchInvoice(lineCount, "c-1", rateOf) as Invoice, 2);
    const totals = medianMs(() => draftTotals(form, settings));
    const check = medianMs(() => validateInvoiceDraft(form, settings));
    console.log(`${String(lineCount).padStart(5)} lines, ${rates.padEnd(17)}: draftTotals ${totals.toFixed(2)} ms, validateInvoiceDraft ${check.toFixed(2)} ms`);
  }
}

const nextFrame = (page: Page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function scriptSeconds(cdp: CDPSession): Promise<number> {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((metric) => metric.name === "ScriptDuration")?.value ?? 0;
}

/** The script milliseconds of each keystroke typed into line 1's description, the first few not counted. */
async function typeIntoFirstLine(page: Page, cdp: CDPSession): Promise<number[]> {
  const description = page.getByLabel("Line 1: description", { exact: true });
  await description.click();
  await page.keyboard.press("End");
  const times: number[] = [];
  const warmUp = 3;
  for (let index = 0; index < keystrokes + warmUp; index++) {
    await nextFrame(page);
    const before = await scriptSeconds(cdp);
    await page.keyboard.press(typed[index % typed.length] === " " ? "Space" : typed[index % typed.length]);
    await nextFrame(page);
    const after = await scriptSeconds(cdp);
    if (index >= warmUp) times.push((after - before) * 1000);
  }
  return times;
}

async function main() {
  console.log("preview arithmetic, in this process");
  timeArithmetic();
  const { origin, server } = await startStaticServer([{ prefix: "/", folder: uiDist }]);
  const standIn = await startServiceStandIn({ apiPort: 0, filesPort: 0, extraOrigins: [origin] });
  const browser = await launchBrowser();
  try {
    console.log(`invoice editor, ${keystrokes} keystrokes typed into line 1 (script time per keystroke, to the next frame), ${uiDist}`);
    for (const { lines, goalMs, rates, rateOf } of sizes) {
      await fetch(`${standIn.apiUrl}/__control/seed`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(fixtureWith(lines, rateOf)) });
      const page = await browser.context.newPage();
      // tsx names the functions it compiles with a helper of its own, which the page lacks.
      await page.addInitScript("window.__name = (target) => target");
      await installNativeFake(page, { token: "token-anna", signedIn: true, apiUrl: standIn.apiUrl });
      await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
      await page.goto(`${origin}/billing/invoices/inv-bench/edit`);
      await page.getByLabel(`Line ${lines}: description`, { exact: true }).waitFor({ timeout: 60_000 });
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Performance.enable");
      const times = (await typeIntoFirstLine(page, cdp)).sort((a, b) => a - b);
      const median = times[Math.floor(times.length / 2)];
      const slowest = times[times.length - 1];
      console.log(
        `${String(lines).padStart(5)} lines, ${rates.padEnd(17)}: median ${median.toFixed(1)} ms, slowest ${slowest.toFixed(1)} ms, goal for the median under ${goalMs} ms: ${median < goalMs ? "met" : "missed"}`,
      );
      await page.close();
    }
  } finally {
    await browser.close();
    await standIn.close();
    server.closeAllConnections();
    server.close();
  }
}

await main();
