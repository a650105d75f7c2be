// Contact import benchmark in the real window: the CSV file of 5,000 lines chosen on the import
// screen of the executable (signed in through the identity stand-in, the service stand-in on the
// ports of config/local.json), then the import of its ticked lines. Prints, per executable, the
// contacts per second of the import beside a plain loop of the same posts in the same window and
// the stand-in's own pace for them, and where one contact's time went in the page: the token's
// invoke, the service's request, and the page's own work between two.
//   node --import tsx bench/contact-import-window.ts [--runs 2] [--lines 5000] <executable>...
// Several executables (builds to compare) take turns run by run. Goal: 150 contacts per second.
import { readFileSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { parseArgs } from "node:util";
import { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { startServiceStandIn, type RunningStandIn } from "../tests/stand-ins/service/server";
import { startApp } from "../tests/e2e/window/harness";
import { chooseFiles, go } from "../tests/e2e/window/pageActions";
import { keepSession } from "../tests/e2e/window/standIns";
import { waitFor, type Session } from "../tests/e2e/window/webdriver";
import { realCompany, REAL_SIZE } from "../tests/stand-ins/service/realCompany";
import {
  CONTACTS_PATH,
  contactFile,
  plainLoopInPage,
  postedContacts,
  standInLog,
  standInRate,
} from "./contactImportFile";

const EMAIL = "anna@example.ch";
const GOAL_PER_SECOND = 150;
const config = JSON.parse(readFileSync(new URL("../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;
const portOf = (url: string) => Number(new URL(url).port);

/** Where one contact's time went, as the page saw it (ms, means over the run, so that they add up). */
interface Breakdown {
  /** Asking api_token, when it was asked between the previous contact's answer and this one's request. */
  token: number;
  /** The rest of that gap: the answer read and the page's own work. */
  page: number;
  /** From sending the contact to its answer's head. */
  post: number;
  /** The whole import's time divided by its contacts. */
  total: number;
  /** Invokes (of any command) per contact. */
  invokes: number;
  /** The page's changes of the DOM per second. */
  updatesPerSecond: number;
}

interface Run {
  load: number;
  sent: number;
  perSecond: number;
  loopPerSecond: number;
  standInPerSecond: number;
  preflights: number;
  breakdown: Breakdown;
}

// Installed before the click: every fetch is stamped (the transport's invokes are fetches of the
// ipc scheme), and the page's updates counted (its changes to the DOM, each one drawn), until the
// progress line says the import is done.
const WATCH = `
  const [apiUrl, contactsPath] = arguments;
  const bench = { fetches: [], updates: 0, clickedAt: 0, doneAt: 0 };
  window.__importBench = bench;
  const plainFetch = window.fetch;
  window.fetch = function (input, init) {
    const url = String(input instanceof Request ? input.url : input);
    const kind = url.startsWith("ipc:") ? "invoke" : url === apiUrl + contactsPath && init && init.method === "POST" ? "post" : "other";
    const stamp = { kind, url, start: performance.now(), end: 0 };
    bench.fetches.push(stamp);
    const answer = plainFetch.call(this, input, init);
    answer.then(() => { stamp.end = performance.now(); }, () => { stamp.end = performance.now(); });
    return answer;
  };
  const progress = () => document.querySelector("[data-testid=import-progress]");
  new MutationObserver((_, observer) => {
    bench.updates += 1;
    if (!progress() || !progress().textContent.startsWith("Done:")) return;
    bench.doneAt = performance.now();
    window.fetch = plainFetch;
    observer.disconnect();
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
  const button = [...document.querySelectorAll("button")].find((b) => /^Import \\d+ contacts$/.test(b.textContent.trim()));
  bench.clickedAt = performance.now();
  button.click();
  return Number(button.textContent.match(/\\d+/)[0]);`;

const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length;
const median = (values: number[]) =>
  values.length ? [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)] : NaN;

interface Stamp {
  kind: "invoke" | "post" | "other";
  url: string;
  start: number;
  end: number;
}

interface Watched {
  fetches: Stamp[];
  updates: number;
  clickedAt: number;
  doneAt: number;
}

/** Per contact after the first: the gap since the previous contact's answer (its token asked in it, if any) and its post. */
function breakdownOf({ fetches, updates }: Watched, seconds: number, sent: number): Breakdown {
  const posts = fetches.filter((stamp) => stamp.kind === "post");
  const token: number[] = [];
  const page: number[] = [];
  for (const [index, post] of posts.entries()) {
    if (index === 0) continue;
    const from = posts[index - 1].end;
    const asked = fetches.filter(
      (stamp) => stamp.url.endsWith("/api_token") && stamp.start >= from && stamp.end <= post.start,
    );
    const tokenMs = asked.reduce((sum, stamp) => sum + stamp.end - stamp.start, 0);
    token.push(tokenMs);
    page.push(post.start - from - tokenMs);
  }
  return {
    token: mean(token),
    page: mean(page),
    post: mean(posts.map((stamp) => stamp.end - stamp.start)),
    total: (seconds * 1000) / sent,
    invokes: fetches.filter((stamp) => stamp.kind === "invoke").length / Math.max(1, sent),
    updatesPerSecond: updates / seconds,
  };
}

/** Runs an async page function that may take longer than the driver's script timeout: started, then polled. */
async function inPage<T>(session: Session, body: string, args: unknown[]): Promise<T> {
  await session.execute(
    `window.__benchResult = undefined; (async () => { ${body} })(...arguments).then((value) => { window.__benchResult = { value }; }, (error) => { window.__benchResult = { error: String(error) }; });`,
    args,
  );
  const result = await waitFor(
    "the page's loop",
    () =>
      session
        .execute<{ value?: T; error?: string } | null>("return window.__benchResult ?? null")
        .then((r) => r ?? undefined),
    900_000,
  );
  if (result.error !== undefined) throw new Error(result.error);
  return result.value as T;
}

/** Every run starts from the same company: the one of realistic size that the screen benchmark uses. */
async function seed(service: RunningStandIn): Promise<void> {
  const seeded = await fetch(`${service.apiUrl}/__control/seed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(realCompany(REAL_SIZE, EMAIL)),
  });
  if (!seeded.ok) throw new Error(`seeding the service stand-in answered ${seeded.status}`);
}

async function oneRun(
  executable: string,
  identity: IdentityStandIn,
  service: RunningStandIn,
  file: Buffer,
  lines: number,
): Promise<Run> {
  await seed(service);
  const kept = identity.issueRefreshToken(EMAIL);
  const app = await startApp({ executable, prepare: (folder) => keepSession(folder, kept) });
  try {
    const { session } = app;
    await waitFor("the side bar", () => session.findElement("[data-testid=side-bar]").catch(() => undefined));
    await go(session, "/crm/contacts/import");
    await waitFor("the import screen", () =>
      session.findElement("[data-testid=contact-import] input[type=file]").catch(() => undefined),
    );
    await chooseFiles(session, [{ name: "contacts.csv", bytes: file }]);
    const importable = `return [...document.querySelectorAll("button")].some((b) => /^Import \\d+ contacts$/.test(b.textContent.trim()) && !b.disabled)`;
    await waitFor(
      "the preview",
      async () =>
        (
          await session.execute<string>(
            "return document.querySelector('[data-testid=import-summary]')?.textContent ?? ''",
          )
        ).startsWith(`${lines} rows`) && (await session.execute<boolean>(importable))
          ? true
          : undefined,
      120_000,
    );
    await fetch(`${service.apiUrl}/__control/log`, { method: "DELETE" });

    const load = loadavg()[0];
    const sent = await session.execute<number>(WATCH, [config.api_url, CONTACTS_PATH]);
    const bench = await waitFor(
      "the import",
      () =>
        session
          .execute<{ fetches: Stamp[]; frames: number; clickedAt: number; doneAt: number }>(
            "const b = window.__importBench; return b.doneAt ? b : null",
          )
          .then((b) => b ?? undefined),
      900_000,
    );
    const seconds = (bench.doneAt - bench.clickedAt) / 1000;
    const log = await standInLog(service.apiUrl);
    const bodies = postedContacts(log);
    const preflights = log.filter((entry) => entry.method === "OPTIONS").length;

    const token = await inPage<string>(session, "return window.__VANTORIX_IPC__.invoke('api_token', {});", []);
    const loopPerSecond = await inPage<number>(session, `return (${plainLoopInPage.toString()})(...arguments);`, [
      `${config.api_url}${CONTACTS_PATH}`,
      token,
      bodies,
    ]);
    const standInPerSecond = await standInRate(service.apiUrl, token, bodies);
    return {
      load,
      sent,
      perSecond: sent / seconds,
      loopPerSecond,
      standInPerSecond,
      preflights,
      breakdown: breakdownOf(bench, seconds, sent),
    };
  } finally {
    await app.close();
  }
}

const fixed = (value: number, digits = 0) => value.toFixed(digits);

function report(executable: string, runs: Run[]): void {
  const of = (pick: (run: Run) => number) => median(runs.map(pick));
  const perSecond = of((run) => run.perSecond);
  console.log(
    `\n${executable}: median of ${runs.length} runs (load average at each import's start: ${runs.map((run) => fixed(run.load, 1)).join(", ")})`,
  );
  console.log(
    `  import: ${fixed(of((run) => run.sent))} contacts at ${fixed(perSecond)} per second (runs: ${runs.map((run) => fixed(run.perSecond)).join(", ")}), goal ${GOAL_PER_SECOND}: ${perSecond >= GOAL_PER_SECOND ? "met" : "missed"}`,
  );
  console.log(
    `  a plain loop of the same posts in the same window: ${fixed(of((run) => run.loopPerSecond))} per second; the stand-in alone: ${fixed(of((run) => run.standInPerSecond))} per second`,
  );
  const b = (pick: (breakdown: Breakdown) => number) => of((run) => pick(run.breakdown));
  console.log(
    `  one contact, ${fixed(
      b((x) => x.total),
      1,
    )} ms: api_token ${fixed(
      b((x) => x.token),
      1,
    )} ms, the page's own work ${fixed(
      b((x) => x.page),
      1,
    )} ms, ` +
      `the post ${fixed(
        b((x) => x.post),
        1,
      )} ms (means); ` +
      `${fixed(
        b((x) => x.invokes),
        2,
      )} invokes per contact, ${fixed(of((run) => run.preflights))} preflights to the service, the page updated ${fixed(
        b((x) => x.updatesPerSecond),
        1,
      )} times a second`,
  );
}

async function main(): Promise<void> {
  const { values, positionals: executables } = parseArgs({
    options: { runs: { type: "string", default: "2" }, lines: { type: "string", default: "5000" } },
    allowPositionals: true,
  });
  if (executables.length === 0)
    throw new Error("usage: bench/contact-import-window.ts [--runs N] [--lines N] <executable>...");
  const runs = Number(values.runs);
  const lines = Number(values.lines);
  const file = contactFile(lines);
  const identity = new IdentityStandIn();
  await identity.listen(portOf(config.identity_endpoint));
  const service = await startServiceStandIn({
    apiPort: portOf(config.api_url),
    filesPort: portOf(config.documents_url),
  });
  console.log(
    `contact import of ${lines} lines in the real window; load average ${fixed(loadavg()[0], 1)} on ${availableParallelism()} cores`,
  );
  try {
    const results = executables.map((): Run[] => []);
    for (let run = 0; run < runs; run++) {
      for (const [index, executable] of executables.entries())
        results[index].push(await oneRun(executable, identity, service, file, lines));
    }
    for (const [index, executable] of executables.entries()) report(executable, results[index]);
  } finally {
    await Promise.all([identity.close(), service.close()]);
  }
}

await main();
