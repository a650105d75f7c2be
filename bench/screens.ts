// Screen benchmark: the real window, driven by WebKitWebDriver, against the stand-ins seeded with
// a company of realistic size, each stand-in behind a loopback proxy that adds a latency to every
// request. Prints, per latency, the median over the runs of: exec to the complete dashboard with a
// stored session (and where the start's time goes), then click to complete screen for the screens
// a user walks through, with the requests each screen sent while it loaded and the longest stall
// of the page's main thread once the screen's reads were in (and, for a match in the
// reconciliation, from the click on). With a bare WebKitGTK window (bench/bare_window.cpp) it also
// times, in the same turns, that window's exec to the start of its page load, and prints each
// executable's complete dashboard against it.
//   node --import tsx bench/screens.ts [--runs 3] [--latencies 0,40] [--bare <bare_window> --web-root <folder>] <executable>...
// Several executables (builds to compare) take turns. The stand-ins listen on the fixed ports of
// config/local.json: run it under the ports lock (bench/screens does).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import de from "../apps/desktop/ui/i18n/de.json";
import en from "../apps/desktop/ui/i18n/en.json";
import fr from "../apps/desktop/ui/i18n/fr.json";
import it from "../apps/desktop/ui/i18n/it.json";
import type { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { startApp, type App } from "../tests/e2e/window/harness";
import { keepSession } from "../tests/e2e/window/standIns";
import { waitFor, type Session } from "../tests/e2e/window/webdriver";
import type { LatencyProxy, ProxiedRequest } from "./latencyProxy";
import { BANK_IBAN, REAL_SIZE } from "../tests/stand-ins/service/realCompany";
import { localConfig, startRealCompanyStandIns } from "./realCompanyStandIns";

const EMAIL = "anna@example.ch";
/** The page speaks the company's default language until the user chooses one. */
const CATALOGUES = [en, fr, de, it];

/** How a screen is reached and what it shows once complete. */
interface Screen {
  name: string;
  /** The element clicked to open it. */
  click: string;
  /** Every one of these is present once the screen is complete. */
  ready: string[];
  /** The screen is an action on the one before: complete once the clicked element is gone. */
  action?: boolean;
}

// A realistic walk: the accounting module's home, the bank account's ledger from there, the
// journal, the bank's reconciliation with a year of statements and one match in it, the invoices,
// the contacts, one contact in the list's editor, then that contact's own page.
function walk(contactId: string): Screen[] {
  const reconciliation = `/accounting/bank/${encodeURIComponent(BANK_IBAN)}`;
  return [
    {
      name: "balance sheet",
      click: '[data-testid=side-bar] a[href="/accounting/balance-sheet"]',
      ready: ["[data-testid=report-row]"],
    },
    {
      name: "ledger of 1020",
      click: 'a[href^="/accounting/ledger/1020"]',
      ready: ["[data-testid=ledger-line]", "[data-testid=ledger-total]"],
    },
    { name: "journal", click: 'a[href="/accounting/journal"]', ready: ["[data-testid=journal-row]"] },
    { name: "bank accounts", click: 'a[href="/accounting/bank"]', ready: [`a[href="${reconciliation}"]`] },
    { name: "reconciliation", click: `a[href="${reconciliation}"]`, ready: ["[data-testid=reconcile-row]"] },
    { name: "a match", click: `[data-testid=reconcile-row] button[data-bench-match]`, ready: [], action: true },
    {
      name: "invoice list",
      click: '[data-testid=side-bar] a[href="/billing/invoices"]',
      ready: ["[data-testid=invoice-row]"],
    },
    {
      name: "contact list",
      click: '[data-testid=side-bar] a[href="/crm/contacts"]',
      ready: ["[data-testid=contact-row]"],
    },
    {
      name: "contact in the list",
      click: `#contact-${contactId}`,
      ready: ["[data-testid=contact-form]", "[data-testid=relation-row]"],
    },
    // The activities are in once they show, or the text that there are none.
    {
      name: "contact page",
      click: `a[href="/crm/contacts/${contactId}"]`,
      ready: [
        "[data-testid=contact-page]",
        "[data-testid=relation-row]",
        "[data-testid=activity], [data-testid=activities] p",
      ],
    },
  ];
}

const DASHBOARD_READY = ["[data-testid=home] [data-testid=late-invoices]"];

// Complete: every ready element is there and nothing in the main column still reads as loading
// (the loading text in any of the languages, or a figure's loading mark). The time is taken at the
// next frame, when it shows.
const COMPLETE_CHECK = `
  const loadingTexts = ${JSON.stringify([...CATALOGUES.map((catalogue) => catalogue.common.loading), "…"])};
  function complete(ready) {
    if (!ready.every((selector) => document.querySelector(selector))) return false;
    const main = document.querySelector("[data-testid=main-column]") || document.body;
    const walker = document.createTreeWalker(main, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (loadingTexts.includes(node.nodeValue.trim())) return false;
    }
    return true;
  }
  function whenComplete(ready, done) {
    const finish = () => requestAnimationFrame(() => done(performance.timeOrigin + performance.now()));
    if (complete(ready)) return finish();
    const observer = new MutationObserver(() => {
      if (!complete(ready)) return;
      observer.disconnect();
      finish();
    });
    observer.observe(document.documentElement, { subtree: true, childList: true, characterData: true, attributes: true });
  }`;

// The page's main thread, watched from a timer every few ms: a gap between two of its turns over
// 50 ms is a stall (a long task, or the style, layout and paint it caused). The service's answers
// are watched too, for when the screen's reads were in.
const STALL_WATCH = `
  function watchStalls(api) {
    const watch = { stalls: [], readsIn: 0, stop: false };
    let last = performance.now();
    const turn = () => {
      const now = performance.now();
      if (now - last > 50) watch.stalls.push({ start: last, end: now });
      last = now;
      if (!watch.stop) setTimeout(turn, 5);
    };
    setTimeout(turn, 5);
    const reads = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name.startsWith(api)) watch.readsIn = Math.max(watch.readsIn, entry.responseEnd);
    });
    reads.observe({ type: "resource" });
    watch.end = () => { watch.stop = true; reads.disconnect(); };
    window.__benchStalls = watch;
  }`;

// The first offered match of an open row; marked so that the click finds the same button.
const MATCH_TEXTS = CATALOGUES.map((catalogue) => catalogue.accounting.reconcile.match);
const MARK_MATCH = `
  const match = [...document.querySelectorAll("[data-testid=reconcile-row] button")].find((button) => arguments[0].includes(button.textContent.trim()));
  if (match) match.setAttribute("data-bench-match", "");
  return !!match;`;

/** Clicks the element in the page and answers the click's and the completion's times (epoch ms). */
async function clickToComplete(session: Session, screen: Screen): Promise<{ clickedAt: number; completeAt: number }> {
  const present = screen.action
    ? () => session.execute<boolean>(MARK_MATCH, [MATCH_TEXTS])
    : () => session.execute<boolean>("return !!document.querySelector(arguments[0])", [screen.click]);
  await waitFor(`the link to the ${screen.name}`, async () => ((await present()) ? true : undefined));
  return session.executeAsync(
    `${COMPLETE_CHECK}
     ${STALL_WATCH}
     const [click, ready, action, api] = arguments; const done = arguments[arguments.length - 1];
     watchStalls(api);
     const clicked = document.querySelector(click);
     const clickedAt = performance.timeOrigin + performance.now();
     clicked.click();
     if (!action) whenComplete(ready, (completeAt) => done({ clickedAt, completeAt }));
     else {
       const gone = () => {
         if (clicked.isConnected) return false;
         requestAnimationFrame(() => done({ clickedAt, completeAt: performance.timeOrigin + performance.now() }));
         return true;
       };
       if (!gone()) {
         const observer = new MutationObserver(() => gone() && observer.disconnect());
         observer.observe(document.documentElement, { subtree: true, childList: true });
       }
     }`,
    [screen.click, screen.ready, screen.action === true, localConfig.api_url],
  );
}

/** The longest stall once the screen's reads were in (for an action: since the click), in ms; the watch ends. */
async function longestStall(session: Session, screen: Screen, clickedAt: number): Promise<number> {
  return session.execute<number>(
    `const [action, clickedAt] = arguments;
     const watch = window.__benchStalls; watch.end();
     const from = action ? clickedAt - performance.timeOrigin : watch.readsIn;
     return Math.max(0, ...watch.stalls.filter((stall) => stall.end > from).map((stall) => stall.end - stall.start));`,
    [screen.action === true, clickedAt],
  );
}

interface StartTimes {
  /** From exec, in ms. */
  navigation: number;
  domContentLoaded: number;
  firstRequest: number;
  complete: number;
  /** The page was complete already when the check was installed: the time is an upper bound. */
  late: boolean;
}

async function dashboardFromExec(app: App, execAt: number): Promise<StartTimes> {
  const measured = await app.session.executeAsync<{
    completeAt: number;
    late: boolean;
    origin: number;
    dcl: number;
    firstRequest: number;
  }>(
    `${COMPLETE_CHECK}
     const [ready, api] = arguments; const done = arguments[arguments.length - 1];
     const late = complete(ready);
     whenComplete(ready, (completeAt) => {
       const navigation = performance.getEntriesByType("navigation")[0];
       const requests = performance.getEntriesByType("resource").filter((entry) => entry.name.startsWith(api));
       done({ completeAt, late, origin: performance.timeOrigin, dcl: navigation ? navigation.domContentLoadedEventEnd : NaN,
              firstRequest: requests.length ? Math.min(...requests.map((entry) => entry.startTime)) : NaN });
     });`,
    [DASHBOARD_READY, localConfig.api_url],
  );
  return {
    navigation: measured.origin - execAt,
    domContentLoaded: measured.origin + measured.dcl - execAt,
    firstRequest: measured.origin + measured.firstRequest - execAt,
    complete: measured.completeAt - execAt,
    late: measured.late,
  };
}

interface Requests {
  gets: number;
  preflights: number;
  /** GETs of a path that another GET of the same screen (outside the assistant) also read. */
  repeated: string[];
}

function requestsBetween(log: ProxiedRequest[], from: number, to: number): Requests {
  const during = log.filter((request) => request.at >= from && request.at <= to);
  const gets = during.filter((request) => request.method === "GET" && request.via === undefined);
  const seen = new Set<string>();
  const repeated: string[] = [];
  for (const { path } of gets) {
    if (seen.has(path)) repeated.push(path);
    seen.add(path);
  }
  return { gets: gets.length, preflights: during.filter((request) => request.method === "OPTIONS").length, repeated };
}

interface Run {
  start: StartTimes;
  startRequests: Requests;
  /** Every request of the start, to the identity provider and the service, from exec. */
  startTimeline: string[];
  screens: { name: string; ms: number; stall: number; requests: Requests; timeline: string[] }[];
}

/** Late requests of a screen still count for it: each screen's window closes when the next opens. */
const SETTLE_MS = 400;

/** The requests that arrived between from and to, each with its times since from. */
function timeline(logs: { name: string; log: ProxiedRequest[] }[], from: number, to: number): string[] {
  const lines = logs.flatMap(({ name, log }) =>
    log.filter((request) => request.at >= from && request.at <= to).map((request) => ({ ...request, name })),
  );
  return lines
    .sort((a, b) => a.at - b.at)
    .map(
      ({ name, method, path, at, answeredAt }) =>
        `${ms(at - from)} → ${answeredAt === undefined ? "     ..." : ms(answeredAt - from)}  ${name} ${method} ${path}`,
    );
}

async function oneRun(
  executable: string,
  identity: IdentityStandIn,
  proxies: { identity: LatencyProxy; api: LatencyProxy },
  contactId: string,
): Promise<Run> {
  const kept = identity.issueRefreshToken(EMAIL);
  const { api } = proxies;
  for (const proxy of [proxies.identity, api]) proxy.log.length = 0;
  const app = await startApp({ executable, prepare: (folder) => keepSession(folder, kept) });
  try {
    const execAt = Number(readFileSync(join(app.dataHome, "exec-time"), "utf8")) / 1e6;
    const start = await dashboardFromExec(app, execAt);
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const startRequests = requestsBetween(api.log, 0, execAt + start.complete + SETTLE_MS);
    const logs = [
      { name: "identity", log: proxies.identity.log },
      { name: "service", log: api.log },
    ];
    const startTimeline = timeline(logs, execAt, execAt + start.complete);
    const screens: Run["screens"] = [];
    for (const screen of walk(contactId)) {
      const { clickedAt, completeAt } = await clickToComplete(app.session, screen).catch((error: unknown) => {
        throw new Error(`the ${screen.name}: ${String(error)}`);
      });
      await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
      screens.push({
        name: screen.name,
        ms: completeAt - clickedAt,
        stall: await longestStall(app.session, screen, clickedAt),
        requests: requestsBetween(api.log, clickedAt, completeAt + SETTLE_MS),
        timeline: timeline(logs, clickedAt, completeAt),
      });
    }
    return { start, startRequests, startTimeline, screens };
  } finally {
    await app.close();
  }
}

/**
 * The bare window's exec to the start of its page load (its page's time origin), in ms. The exec
 * time is taken as for the application, by the shell that starts it.
 */
async function bareWindowStart(bare: string, webRoot: string): Promise<number> {
  const dataHome = mkdtempSync(join(tmpdir(), "vantorix-bare-"));
  const child = spawn("sh", ["-c", 'date +%s%N; exec "$0" "$1"', bare, webRoot], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, NO_AT_BRIDGE: "1" },
    stdio: ["ignore", "pipe", "inherit"],
  });
  try {
    const lines = createInterface({ input: child.stdout! })[Symbol.asyncIterator]();
    const next = async (what: string) => {
      const line = await lines.next();
      if (line.done) throw new Error(`the bare window ended before it printed ${what}`);
      return Number(line.value);
    };
    const execAt = (await next("its exec time")) / 1e6;
    return (await next("its page's time origin")) - execAt;
  } finally {
    child.kill();
    await new Promise((resolve) => (child.exitCode === null ? child.once("exit", resolve) : resolve(undefined)));
    rmSync(dataHome, { recursive: true, force: true });
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value: number) => `${Math.round(value)} ms`.padStart(8);
const requestsText = ({ gets, preflights, repeated }: Requests) =>
  `${gets} GET, ${preflights} preflight${repeated.length ? `, read again: ${[...new Set(repeated)].join(" ")}` : ""}`;

function report(
  executable: string,
  latency: number,
  runs: Run[],
  showTimeline: boolean,
  bareStart: number | undefined,
): void {
  const last = runs[runs.length - 1];
  const startOf = (pick: (start: StartTimes) => number) => ms(median(runs.map((run) => pick(run.start))));
  console.log(`\n${executable}: latency ${latency} ms per request, median of ${runs.length} runs`);
  console.log(`  exec → page navigation      ${startOf((start) => start.navigation)}`);
  console.log(
    `  exec → DOMContentLoaded     ${startOf((start) => start.domContentLoaded)}   (the script bundle loaded, parsed and evaluated)`,
  );
  console.log(`  exec → first API request    ${startOf((start) => start.firstRequest)}`);
  console.log(
    `  exec → dashboard complete   ${startOf((start) => start.complete)}   ${requestsText(last.startRequests)}${runs.some((run) => run.start.late) ? " (complete before the check: an upper bound)" : ""}`,
  );
  if (bareStart !== undefined) {
    const complete = median(runs.map((run) => run.start.complete));
    console.log(
      `  complete − bare load start  ${ms(complete - bareStart)}   (the bare window's exec → start of load: ${Math.round(bareStart)} ms)`,
    );
  }
  if (showTimeline) {
    console.log(
      `  the last run's start, from exec (request arrived → answered; complete at ${Math.round(last.start.complete)} ms):`,
    );
    for (const line of last.startTimeline) console.log(`    ${line}`);
  }
  for (const [index, screen] of last.screens.entries()) {
    const times = runs.map((run) => run.screens[index].ms);
    const stalls = runs.map((run) => run.screens[index].stall);
    const stalled = `longest stall ${screen.name === "a match" ? "from the click" : "after the reads"}: ${Math.round(median(stalls))} ms [${Math.round(Math.min(...stalls))}–${Math.round(Math.max(...stalls))}]`;
    console.log(
      `  click → ${screen.name.padEnd(20)}${ms(median(times))}   ${stalled}; ${requestsText(screen.requests)}`,
    );
    if (showTimeline) {
      console.log(`    the last run, from the click (complete at ${Math.round(screen.ms)} ms):`);
      for (const line of screen.timeline) console.log(`      ${line}`);
    }
  }
}

const USAGE =
  "usage: bench/screens.ts [--runs N] [--latencies 0,40] [--timeline] [--bare <bare_window> --web-root <folder>] <executable>...";

async function main(): Promise<void> {
  const { values, positionals: executables } = parseArgs({
    options: {
      runs: { type: "string", default: "3" },
      latencies: { type: "string", default: "0,40" },
      timeline: { type: "boolean", default: false },
      bare: { type: "string" },
      "web-root": { type: "string" },
    },
    allowPositionals: true,
  });
  if (executables.length === 0 || (values.bare === undefined) !== (values["web-root"] === undefined))
    throw new Error(USAGE);
  const { bare, "web-root": webRoot } = values;
  const runs = Number(values.runs);
  const latencies = values.latencies.split(",").map(Number);

  const standIns = await startRealCompanyStandIns(EMAIL);
  const { fixture, identity, proxies: proxied } = standIns;
  const contacts = fixture.tenants[0].records!.contacts;
  const person = contacts.find((contact) => contact.type === "person")!;
  const books = fixture.tenants[0].records!;
  const transactions = (books.bankStatements as { transactions: unknown[] }[]).reduce(
    (sum, statement) => sum + statement.transactions.length,
    0,
  );
  const ledgerLines = (books.entries as { postings: { account: string }[] }[]).filter((entry) =>
    entry.postings.some((posting) => posting.account === "1020"),
  ).length;
  console.log(
    `company: ${REAL_SIZE.entries} entries (${ledgerLines} on the bank's ledger 1020), ${REAL_SIZE.invoices} invoices, ${REAL_SIZE.contacts} contacts, ${transactions} bank transactions (${transactions - books.bankMatches!.length} open); load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`,
  );
  try {
    // One run that is not counted: the stand-in's code is compiled on its first answers, which a
    // long-running service never pays again.
    await oneRun(executables[0], identity, proxied, String(person.id));
    for (const latency of latencies) {
      standIns.setLatency(latency);
      // The executables take turns run by run, so that a change in the machine's load meets them alike.
      const results = executables.map((): Run[] => []);
      const bareStarts: number[] = [];
      for (let run = 0; run < runs; run++) {
        for (const [index, executable] of executables.entries()) {
          const done = await oneRun(executable, identity, proxied, String(person.id)).catch((error: unknown) => {
            throw new Error(`${executable}, run ${run + 1} at ${latency} ms: ${String(error)}`);
          });
          results[index].push(done);
        }
        if (bare && webRoot) bareStarts.push(await bareWindowStart(bare, webRoot));
      }
      const bareStart = bareStarts.length ? median(bareStarts) : undefined;
      if (bareStart !== undefined)
        console.log(`\nbare WebKitGTK window, exec → start of its page load: ${ms(bareStart)} (median of ${runs})`);
      for (const [index, executable] of executables.entries())
        report(executable, latency, results[index], values.timeline, bareStart);
      console.log(`\nload average after the runs at ${latency} ms: ${loadavg()[0].toFixed(1)}`);
    }
  } finally {
    await standIns.close();
  }
}

await main();
