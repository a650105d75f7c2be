// Start-up benchmark: from exec, the page's first content (the frame's side bar drawn in its own
// colour) and the complete dashboard (the screen's last change before it stays still), for the
// application with a stored session and for a bare WebKitGTK window that draws the same bundle
// (bench/bare_window.cpp) with a small stand-in of the native side installed as the application
// installs its transport: it answers api_url and api_token for the same user of the same service
// stand-in, whose answers take the given latency. Prints the medians and their ratios.
//   node --import tsx bench/startup.ts --first-paint <first_paint> --bare <bare_window> --web-root <folder> [--runs 7] [--latencies 0,40] <executable>
// The stand-ins listen on the fixed ports of config/local.json: run it under the ports lock (bench/startup does).
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { parseArgs } from "node:util";
import { keepSession } from "../tests/e2e/window/standIns";
import { BARE_ORIGIN, localConfig, startRealCompanyStandIns } from "./realCompanyStandIns";

const EMAIL = "anna@example.ch";
/** The side bar's colour (`--color-sand`), and a point of it that no text covers. */
const FRAME_COLOUR = "eae6d6";
const FRAME_POINT = ["6", "300"];

interface Start {
  firstContent: number;
  complete: number;
}

async function timeStart(firstPaint: string, program: string[], dataHome: string): Promise<Start> {
  const { stdout } = await promisify(execFile)(firstPaint, [FRAME_COLOUR, ...FRAME_POINT, ...program], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, NO_AT_BRIDGE: "1", VANTORIX_LOG: "warn" },
  });
  const [firstContent, complete] = stdout.trim().split(" ").map(Number);
  if (!(firstContent >= 0)) throw new Error(`${program[0]} never drew its frame`);
  return { firstContent, complete };
}

/** An ID token of the identity stand-in's shape for the user, as the native side hands the page. */
function idToken(email: string): string {
  const part = (value: object) => Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${part({ alg: "none" })}.${part({ token_use: "id", email, exp: Math.floor(Date.now() / 1000) + 3600 })}.unsigned`;
}

/** The native side as far as the page's reads need it; every other command is refused as unknown. */
function nativeStandInScript(apiUrl: string, token: string): string {
  return `(() => {
  const answers = { api_url: ${JSON.stringify(apiUrl)}, api_token: ${JSON.stringify(token)}, "plugin:event|listen": null, "plugin:event|unlisten": null };
  const invoke = async (command) => {
    if (!(command in answers)) throw "unknown command";
    return answers[command];
  };
  window.__VANTORIX_IPC__ = Object.freeze({ invoke, subscribe: () => () => undefined, deliver: () => undefined });
})();`;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const ms = (value: number) => `${Math.round(value)} ms`.padStart(8);

async function main(): Promise<void> {
  const { values, positionals } = parseArgs({
    options: {
      "first-paint": { type: "string" },
      bare: { type: "string" },
      "web-root": { type: "string" },
      runs: { type: "string", default: "7" },
      latencies: { type: "string", default: "0,40" },
    },
    allowPositionals: true,
  });
  const { "first-paint": firstPaint, bare, "web-root": webRoot } = values;
  if (positionals.length !== 1 || !firstPaint || !bare || !webRoot) {
    throw new Error(
      "usage: bench/startup.ts --first-paint <first_paint> --bare <bare_window> --web-root <folder> [--runs N] [--latencies 0,40] <executable>",
    );
  }
  const [executable] = positionals;
  const runs = Number(values.runs);
  const standIns = await startRealCompanyStandIns(EMAIL, [BARE_ORIGIN]);
  const work = mkdtempSync(join(tmpdir(), "vantorix-bench-startup-"));
  const script = join(work, "native-stand-in.js");
  writeFileSync(script, nativeStandInScript(localConfig.api_url, idToken(EMAIL)));
  console.log(`load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
  try {
    const once = async (program: string[], prepare?: (dataFolder: string) => void): Promise<Start> => {
      const dataHome = mkdtempSync(join(work, "data-"));
      try {
        if (prepare) prepare(join(dataHome, "app.vantorix.desktop"));
        else mkdirSync(dataHome, { recursive: true });
        return await timeStart(firstPaint, program, dataHome);
      } finally {
        rmSync(dataHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      }
    };
    const app = () => once([executable], (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)));
    const bareWindow = () => once([bare, webRoot, script]);
    // Not counted: the stand-in's code is compiled on its first answers, and the files come into the page cache.
    await app();
    await bareWindow();
    for (const latency of values.latencies.split(",").map(Number)) {
      standIns.setLatency(latency);
      const apps: Start[] = [];
      const bares: Start[] = [];
      // Taking turns, a change in the machine's load meets both alike.
      for (let run = 0; run < runs; run++) {
        apps.push(await app());
        bares.push(await bareWindow());
      }
      const line = (name: string, pick: (start: Start) => number) => {
        const [ofApp, ofBare] = [median(apps.map(pick)), median(bares.map(pick))];
        console.log(
          `  ${name.padEnd(26)} application ${ms(ofApp)}, bare WebKitGTK ${ms(ofBare)}, ratio ${(ofApp / ofBare).toFixed(3)}`,
        );
      };
      console.log(`\nlatency ${latency} ms per request, median of ${runs} runs from exec:`);
      line("first content (the frame)", (start) => start.firstContent);
      line("dashboard complete", (start) => start.complete);
      console.log(`  load average after the runs: ${loadavg()[0].toFixed(1)}`);
    }
  } finally {
    await standIns.close();
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
