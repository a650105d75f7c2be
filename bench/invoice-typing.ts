// Invoice editor benchmark: keystrokes typed into the first line of a draft invoice of 300 and of
// 1,000 lines at a carpenter's few rates, and of 1,000 lines each at a rate of its own, against the
// service stand-in: in Debian's Chromium, as the browser suite runs the built web application, and
// in the real window of each executable given (a build that lets WebKitWebDriver drive it, `make
// bench-screens` builds an optimised one), at 1280 x 800. Per keystroke it takes the time from the
// key's event to the next paint after its input (the first task after the frame that the input
// asked for, measured in the page), and prints the median (the goal in the real window: under
// 30 ms at 300 lines, under 40 ms at 1,000) and the slowest, with the machine's load.
// Before the browser, the preview's arithmetic alone is timed in this process: `draftTotals` and
// `validateInvoiceDraft` of a form of 100, 300 and 1,000 lines at a carpenter's few rates, and of
// 300 and 1,000 lines each at a rate of its own (median of several runs), once as a keystroke costs
// it (the first line's text new, every other line as read before) and once with every line new.
// The window's stand-ins take the fixed ports of config/local.json: bench/invoice-typing runs this
// under the ports lock.
// Usage: node --import tsx bench/invoice-typing.ts [--ui-dist build/ui-dist] [--keystrokes 20] [executable...]
import { readFileSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { parseArgs } from "node:util";
import type { Page } from "playwright-core";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import { launchBrowser } from "../tests/e2e/browser/browser";
import { installNativeFake } from "../tests/e2e/browser/nativeFake";
import { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { startServiceStandIn, type RunningStandIn } from "../tests/stand-ins/service/server";
import type { Fixture } from "../tests/stand-ins/service/store";
import { startApp } from "../tests/e2e/window/harness";
import { go } from "../tests/e2e/window/pageActions";
import { keepSession } from "../tests/e2e/window/standIns";
import { waitFor, type Session } from "../tests/e2e/window/webdriver";
import {
  draftTotals,
  invoiceToDraft,
  validateInvoiceDraft,
  type InvoiceForm,
} from "../apps/desktop/ui/billing/invoiceForm";
import type { Invoice } from "../apps/desktop/ui/records/types";
import demo from "../tests/stand-ins/service/fixtures/demo.json";

const { values: options, positionals: executables } = parseArgs({
  options: { "ui-dist": { type: "string", default: "build/ui-dist" }, keystrokes: { type: "string", default: "20" } },
  allowPositionals: true,
});
const uiDist = resolve(options["ui-dist"]);
const keystrokes = Number(options.keystrokes);
const EMAIL = "anna@example.ch";
const config = JSON.parse(readFileSync(new URL("../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const portOf = (url: string) => Number(new URL(url).port);
const ownRate = (index: number) => index + 1;
const sizes = [
  { lines: 300, goalMs: 30, rates: "carpenter's rates", rateOf: undefined },
  { lines: 1_000, goalMs: 40, rates: "carpenter's rates", rateOf: undefined },
  { lines: 1_000, goalMs: 40, rates: "a rate per line", rateOf: ownRate },
];
type Size = (typeof sizes)[number];
const typed = "Montage und Lieferung";
const warmUp = 3;

const carpenterRates = [810, 810, 260, 0];

/** A draft invoice of this many lines, by default at the rates a carpenter bills, every fifth with a discount. */
function benchInvoice(
  lineCount: number,
  customerId: string,
  rateOf = (index: number) => carpenterRates[index % carpenterRates.length],
) {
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

/** The demo company, its administrator the identity stand-in's, with the bench's draft for its first customer. */
function fixtureWith(id: string, lineCount: number, rateOf?: (index: number) => number): Fixture {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [tenant] = fixture.tenants;
  tenant.tenant = { ...tenant.tenant, defaultLanguage: "en" };
  tenant.users = tenant.users.map((user) =>
    user.userId === "u-anna" ? { ...user, email: EMAIL, language: "en" } : user,
  );
  const records = tenant.records!;
  records.invoices = [{ ...benchInvoice(lineCount, records.contacts[0].id as string, rateOf), id }];
  return fixture;
}

async function seed(service: RunningStandIn, fixture: Fixture): Promise<void> {
  const seeded = await fetch(`${service.apiUrl}/__control/seed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fixture),
  });
  if (!seeded.ok) throw new Error(`seeding the service stand-in answered ${seeded.status}`);
}

/** The median time of the run on a form made afresh before each (not timed). */
function medianMs(form: () => InvoiceForm, run: (form: InvoiceForm) => unknown, runs = 9): number {
  const times: number[] = [];
  for (let index = 0; index <= runs; index++) {
    const given = form();
    const start = performance.now();
    run(given);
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
    const anew = () => invoiceToDraft(benchInvoice(lineCount, "c-1", rateOf) as Invoice, 2);
    const read = anew();
    draftTotals(read, settings);
    validateInvoiceDraft(read, settings);
    let typed = 0;
    const keystroke = () => ({
      ...read,
      lines: read.lines.map((line, index) =>
        index === 0 ? { ...line, description: `${line.description}${typed++}` } : line,
      ),
    });
    const figures = (form: () => InvoiceForm) =>
      `draftTotals ${medianMs(form, (given) => draftTotals(given, settings)).toFixed(2)} ms, validateInvoiceDraft ${medianMs(form, (given) => validateInvoiceDraft(given, settings)).toFixed(2)} ms`;
    console.log(
      `${String(lineCount).padStart(5)} lines, ${rates.padEnd(17)}: a keystroke ${figures(keystroke)}; every line new ${figures(anew)}`,
    );
  }
}

// Installed in the page before the keys: each input's time from its key's event to the first
// task after the frame that draws it (the frame's callbacks run before its style, layout and
// paint; a message posted there is handled once they are done).
const WATCH = `
  window.__typing = [];
  let pressed = 0;
  addEventListener("keydown", (event) => { pressed = event.timeStamp; }, true);
  addEventListener("input", () => {
    const from = pressed;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => window.__typing.push(performance.now() - from);
      channel.port2.postMessage(0);
    });
  }, true);`;
const COUNT = "return window.__typing.length";
const TIMES = "return window.__typing";

const keyOf = (index: number) => typed[index % typed.length];
const editorPath = (id: string) => `/billing/invoices/${id}/edit`;
const descriptionLabel = (n: number) => `Line ${n}: description`;

interface Figures {
  median: number;
  slowest: number;
}

function figuresOf(times: number[]): Figures {
  const sorted = times.slice(warmUp).sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], slowest: sorted[sorted.length - 1] };
}

function report(where: string, { lines, rates, goalMs }: Size, { median, slowest }: Figures): void {
  console.log(
    `  ${where}: ${String(lines).padStart(5)} lines, ${rates.padEnd(17)}: median ${median.toFixed(1)} ms, slowest ${slowest.toFixed(1)} ms, goal for the median under ${goalMs} ms: ${median < goalMs ? "met" : "missed"}`,
  );
}

const load = () =>
  `load average ${loadavg()
    .map((value) => value.toFixed(2))
    .join(", ")} on ${availableParallelism()} cores`;

/** Chromium: each key pressed once the one before is drawn. */
async function typeInChromium(page: Page): Promise<number[]> {
  await page.evaluate(WATCH);
  await page.getByLabel(descriptionLabel(1), { exact: true }).click();
  await page.keyboard.press("End");
  for (let index = 0; index < keystrokes + warmUp; index++) {
    const key = keyOf(index);
    await page.keyboard.press(key === " " ? "Space" : key);
    await page.waitForFunction((count) => (window as unknown as { __typing: number[] }).__typing.length > count, index);
  }
  return page.evaluate(() => (window as unknown as { __typing: number[] }).__typing);
}

async function benchChromium(origin: string, service: RunningStandIn): Promise<void> {
  const browser = await launchBrowser();
  try {
    console.log(`Chromium, ${uiDist}, ${load()}`);
    for (const [index, size] of sizes.entries()) {
      const id = `inv-bench-${index}`;
      await seed(service, fixtureWith(id, size.lines, size.rateOf));
      const page = await browser.context.newPage();
      await page.setViewportSize({ width: 1280, height: 800 });
      // tsx names the functions it compiles with a helper of its own, which the page lacks.
      await page.addInitScript("window.__name = (target) => target");
      await installNativeFake(page, { token: "token-anna", signedIn: true, apiUrl: service.apiUrl });
      await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
      await page.goto(`${origin}${editorPath(id)}`);
      await page.getByLabel(descriptionLabel(size.lines), { exact: true }).waitFor({ timeout: 60_000 });
      report("Chromium", size, figuresOf(await typeInChromium(page)));
      await page.close();
    }
  } finally {
    await browser.close();
  }
}

/** The real window: each key sent through the driver once the one before is drawn. */
async function typeInWindow(session: Session): Promise<number[]> {
  await session.execute(WATCH);
  const field = await session.findElement(`[aria-label="${descriptionLabel(1)}"]`);
  await session.click(field);
  for (let index = 0; index < keystrokes + warmUp; index++) {
    await session.sendKeys(field, keyOf(index));
    await waitFor(
      "the keystroke drawn",
      async () => ((await session.execute<number>(COUNT)) > index ? true : undefined),
      30_000,
    );
  }
  return session.execute<number[]>(TIMES);
}

async function benchWindow(executable: string, identity: IdentityStandIn, service: RunningStandIn): Promise<void> {
  await seed(service, fixtureWith("inv-bench-start", 1));
  const app = await startApp({
    executable,
    prepare: (folder) => keepSession(folder, identity.issueRefreshToken(EMAIL)),
  });
  try {
    const { session } = app;
    await session.setWindowSize(1280, 800);
    await waitFor("the side bar", () => session.findElement("[data-testid=side-bar]").catch(() => undefined));
    console.log(`real window, ${executable}, ${load()}`);
    for (const [index, size] of sizes.entries()) {
      const id = `inv-bench-${index}`;
      await seed(service, fixtureWith(id, size.lines, size.rateOf));
      await go(session, editorPath(id));
      await waitFor(
        "the last line",
        () => session.findElement(`[aria-label="${descriptionLabel(size.lines)}"]`).catch(() => undefined),
        120_000,
      );
      report("real window", size, figuresOf(await typeInWindow(session)));
      await go(session, "/billing/invoices");
    }
  } finally {
    await app.close();
  }
}

async function main() {
  console.log("preview arithmetic, in this process");
  timeArithmetic();
  console.log(
    `invoice editor at 1280 x 800, ${keystrokes} keystrokes typed into line 1 (after ${warmUp} not counted), each from its key to its next paint`,
  );
  const { origin, server } = await startStaticServer([{ prefix: "/", folder: uiDist }]);
  const identity = new IdentityStandIn();
  await identity.listen(portOf(config.identity_endpoint));
  const service = await startServiceStandIn({
    apiPort: portOf(config.api_url),
    filesPort: portOf(config.documents_url),
    extraOrigins: [origin],
  });
  try {
    await benchChromium(origin, service);
    for (const executable of executables) await benchWindow(executable, identity, service);
  } finally {
    await Promise.all([identity.close(), service.close()]);
    server.closeAllConnections();
    server.close();
  }
}

await main();
