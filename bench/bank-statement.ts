// Bank statement benchmark: a camt.053 day of 20,000 entries (19 MB, with parties, addresses and
// remittance texts as banks write them) read by the statement reader in Chromium, as the bank
// screen reads it. Prints the longest main-thread task while it is read, how often progress was
// told and how many frames the page drew meanwhile (the longest time between two), the
// platform's XML parse of the same text on its own for comparison, and the same for 50 MB of
// random bytes. Goal: no task over 50 ms while it is read, its progress drawn.
// Usage: npx tsx bench/bank-statement.ts [entries]   (builds the browser suite's test page first)
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { randomBytes } from "node:crypto";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { startStaticServer } from "../tests/e2e/browser/staticServer";
import type {} from "../tests/e2e/browser/harness/bankReading"; // window.bankReading

const repo = fileURLToPath(new URL("../", import.meta.url));
const ENTRIES = Number(process.argv[2] ?? 20_000);
const GOAL_MS = 50;
const IBAN = "CH9300762011623852957";

function entry(n: number): string {
  const amount = `${(n % 9000) + 10}.${String(n % 100).padStart(2, "0")}`;
  const day = `2026-03-${String((n % 28) + 1).padStart(2, "0")}`;
  return (
    `<Ntry><NtryRef>${n}</NtryRef><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>` +
    `<BookgDt><Dt>${day}</Dt></BookgDt><AcctSvcrRef>2026031500${String(n).padStart(8, "0")}</AcctSvcrRef>` +
    `<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>VCOM</SubFmlyCd></Fmly></Domn></BkTxCd>` +
    `<NtryDtls><TxDtls>` +
    `<Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>CRDT</CdtDbtInd>` +
    `<RltdPties><Dbtr><Pty><Nm>Muster-Zürcher AG ${n}</Nm></Pty></Dbtr>` +
    `<DbtrAcct><Id><IBAN>CH5604835012345678009</IBAN></Id></DbtrAcct></RltdPties>` +
    `<RmtInf><Ustrd>Rechnung ${n}</Ustrd><Strd><CdtrRefInf><Tp><CdOrPrtry><Prtry>QRR</Prtry></CdOrPrtry></Tp>` +
    `<Ref>21000000000313947143000${String(n).padStart(4, "0")}</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls>` +
    `<AddtlNtryInf>Gutschrift QR-Rechnung ${n}</AddtlNtryInf></Ntry>`
  );
}

function statement(): string {
  const parts = [
    `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt><GrpHdr><MsgId>BENCH</MsgId></GrpHdr><Stmt>`,
    `<Id>S-1</Id><ElctrncSeqNb>1</ElctrncSeqNb><FrToDt><FrDtTm>2026-03-01T00:00:00</FrDtTm><ToDtTm>2026-03-31T23:59:59</ToDtTm></FrToDt>`,
    `<Acct><Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy></Acct>`,
    `<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="CHF">0</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-03-01</Dt></Dt></Bal>`,
    `<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="CHF">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-03-31</Dt></Dt></Bal>`,
  ];
  for (let n = 1; n <= ENTRIES; n += 1) parts.push(entry(n));
  parts.push("</Stmt></BkToCstmrStmt></Document>");
  return parts.join("");
}

interface Figures {
  bytes: number;
  result: string;
  totalMs: number;
  longestMs: number;
  otherLongestMs: number;
  parseMs: number;
  progressTold: number;
  frames: number;
  longestFrameGapMs: number;
}

/** Reads the file in the page, long tasks and frames observed throughout; the platform's parse alone is timed afterwards. */
function readInPage(path: string): Promise<Figures> {
  return new Promise((resolve, reject) => {
    const tasks: number[] = [];
    new PerformanceObserver((list) => tasks.push(...list.getEntries().map((task) => task.duration))).observe({
      type: "longtask",
    });
    void (async () => {
      const bytes = new Uint8Array(await (await fetch(path)).arrayBuffer());
      await new Promise((done) => setTimeout(done, 200));
      tasks.length = 0;
      let progressTold = 0;
      const frameTimes: number[] = [];
      let reading = true;
      const frame = (time: number) => {
        frameTimes.push(time);
        if (reading) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      const start = performance.now();
      const [result] = await window.bankReading!.readFiles(
        [{ name: "statement.xml", bytes }],
        { CHF: 2 },
        () => (progressTold += 1),
      );
      const totalMs = performance.now() - start;
      reading = false;
      const gaps = frameTimes.slice(1).map((time, index) => time - frameTimes[index]);
      await new Promise((done) => setTimeout(done, 200)); // the observer reports the last task late
      const measured = [...tasks];
      const parseStart = performance.now();
      new DOMParser().parseFromString(new TextDecoder().decode(bytes), "application/xml");
      const parseMs = performance.now() - parseStart;
      const sorted = measured.sort((a, b) => b - a);
      const read =
        "problem" in result ? `problem ${result.problem}` : `${result.statements[0].transactions.length} transactions`;
      resolve({
        bytes: bytes.length,
        result: read,
        totalMs,
        longestMs: sorted[0] ?? 0,
        otherLongestMs: sorted[1] ?? 0,
        parseMs,
        progressTold,
        frames: frameTimes.length,
        longestFrameGapMs: Math.max(0, ...gaps),
      });
    })().catch(reject);
  });
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "vantorix-bench-statement-"));
  try {
    const harness = join(folder, "harness");
    process.env.NODE_ENV = "production";
    await build({
      configFile: `${repo}tests/e2e/browser/harness/vite.config.ts`,
      mode: "production",
      logLevel: "warn",
      build: { outDir: harness, emptyOutDir: true },
    });
    const data = join(folder, "data");
    const files = { statement: join(data, "statement.xml"), random: join(data, "random.xml") };
    mkdirSync(data);
    writeFileSync(files.statement, statement());
    writeFileSync(files.random, randomBytes(50 * 1024 * 1024));
    const { origin, server } = await startStaticServer([
      { prefix: "/harness/", folder: harness },
      { prefix: "/data/", folder: data },
    ]);
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
    try {
      const page = await browser.newPage();
      await page.addInitScript("window.__name = (target) => target"); // tsx names the page's functions with it
      await page.goto(`${origin}/harness/?probe=bankReading&signIn=no`);
      await page.getByTestId("bank-reading").waitFor();
      console.log(`${ENTRIES} entries; load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
      for (const name of ["statement", "random"] as const) {
        const figures = await page.evaluate(readInPage, `/data/${name}.xml`);
        console.log(
          `${name}: ${(figures.bytes / 1e6).toFixed(1)} MB read in ${figures.totalMs.toFixed(0)} ms (${figures.result})`,
        );
        const longest =
          figures.longestMs === 0
            ? "none over 50 ms"
            : `${figures.longestMs.toFixed(0)} ms, the next ${figures.otherLongestMs.toFixed(0)} ms`;
        console.log(
          `  longest main-thread task: ${longest} (goal under ${GOAL_MS} ms: ${figures.longestMs < GOAL_MS ? "met" : "missed"})`,
        );
        console.log(
          `  progress told ${figures.progressTold} times; ${figures.frames} frames drawn, at most ${figures.longestFrameGapMs.toFixed(0)} ms apart`,
        );
        console.log(
          `  the platform's XML parse of the same text alone, for comparison: one task of ${figures.parseMs.toFixed(0)} ms`,
        );
      }
    } finally {
      await browser.close();
      server.closeAllConnections();
      server.close();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
