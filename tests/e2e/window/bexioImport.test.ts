// The whole bexio import in the real window, through the native bexio relay to the bexio
// stand-in, so that WebKitGTK's own XML parser and decompression stream read the export
// workbook: connect, chart, contacts, journal (from the connection, and in sheet mode from the
// workbook), supporting files, summary; the books then hold what bexio's journal says.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { BexioStandIn } from "../../stand-ins/bexio/server";
import { FIXTURE_TOKEN } from "../../stand-ins/bexio/fixture";
import type { Fixture } from "../../stand-ins/service/store";
import { bexioBalances, bexioExportWorkbook } from "../../stand-ins/bexio/oracles";
import { startApp, type App } from "./harness";
import { chooseFiles } from "./pageActions";
import { callService, keepSession, localConfig, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const texts = en.bexioImport;
const EMAIL = "anna@example.ch";

const fixture: Fixture = {
  tenants: [
    {
      id: "t-muster",
      tenant: {
        name: "Muster Treuhand AG",
        country: "CH",
        modules: ["crm", "accounting"],
        defaultLanguage: "en",
        accountingCurrency: "CHF",
      },
      logo: null,
      users: [
        { userId: "u-anna", email: EMAIL, givenName: "Anna", groups: ["admin"], enabled: true, tokens: ["token-anna"] },
      ],
      records: {},
    },
  ],
};

const standIns = useStandIns(fixture);
const bexio = new BexioStandIn();
beforeAll(() => bexio.listen(Number(new URL(localConfig.bexio_endpoint).port)));
afterAll(() => bexio.close());

let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function control(path: string, body?: unknown): Promise<void> {
  await fetch(`${standIns.service.apiUrl}/__control/${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

const call = (method: string, path: string, body?: unknown) =>
  callService<unknown>(standIns.service, method, path, body);

/** The page's own check, run until it holds: text on the page, a button by its label. */
const pageHas = (session: Session, text: string, timeoutMs = 60_000) =>
  waitFor(
    `“${text}” on the page`,
    async () =>
      (await session.execute<boolean>("return document.body.innerText.includes(arguments[0])", [text]))
        ? true
        : undefined,
    timeoutMs,
  );

async function clickButton(session: Session, label: string, timeoutMs = 30_000): Promise<void> {
  await waitFor(
    `the button “${label}”`,
    async () =>
      (await session.execute<boolean>(
        "const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0] && !x.disabled); if (b) b.click(); return !!b;",
        [label],
      )) || undefined,
    timeoutMs,
  );
}

async function connect(session: Session): Promise<void> {
  await session.execute("location.assign('/settings/bexio')");
  // The page loads anew and settles (the session is restored): type once the field stays.
  await waitFor("the token typed", async () => {
    const field = await session.findElement("input[type=password]").catch(() => undefined);
    return (
      field &&
      (await session.sendKeys(field, FIXTURE_TOKEN).then(
        () => true,
        () => undefined,
      ))
    );
  });
  await clickButton(session, texts.connect.button);
  await pageHas(session, texts.chart.counts.replace("{{accounts}}", "18").replace("{{groups}}", "8"));
}

/** The workbook chosen in the file field. */
const chooseWorkbook = (session: Session, bytes: Buffer) =>
  chooseFiles(session, [
    { name: "Journal.xlsx", bytes, type: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
  ]);

const tally = (done: number, already: number, skipped: number, failed: number) =>
  texts.tally
    .replace("{{done}}", String(done))
    .replace("{{already}}", String(already))
    .replace("{{skipped}}", String(skipped))
    .replace("{{failed}}", String(failed));

async function bookedBalances(): Promise<Record<string, number>> {
  const answer = (await call("GET", "/accounting/trial-balance?to=2026-12-31")) as {
    lines: { accountNo: string; unit: string; balance: number }[];
  };
  return Object.fromEntries(
    answer.lines
      .filter((line) => line.balance !== 0 && line.accountNo !== "9100")
      .map((line) => [`${line.accountNo} ${line.unit}`, line.balance]),
  );
}

/** A fresh window on a fresh company, connected to bexio, its chart imported. */
async function startWithChart(): Promise<Session> {
  await control("reset");
  bexio.reset();
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
  const { session } = app;
  await connect(session);
  expect(bexio.log().every((request) => request.authorization === `Bearer ${FIXTURE_TOKEN}`)).toBe(true);
  await clickButton(session, texts.chart.import);
  await pageHas(session, texts.chart.imported);
  return session;
}

const stepButton = (session: Session, label: string) =>
  session.execute(
    "[...document.querySelectorAll('ol li button')].find((b) => b.textContent.endsWith(arguments[0])).click()",
    [label],
  );

describe("the bexio import in the window", () => {
  it(
    "runs every step through the native relay: chart, contacts, journal, files, summary",
    { timeout: 240_000 },
    async () => {
      const session = await startWithChart();
      await stepButton(session, texts.steps.contacts);
      await clickButton(session, texts.contacts.import_other.replace("{{count}}", "2"));
      await pageHas(session, tally(2, 0, 0, 0));

      await stepButton(session, texts.steps.journal);
      await clickButton(session, texts.journal.import_other.replace("{{count}}", "24"));
      await pageHas(session, tally(24, 0, 0, 0), 120_000);
      expect(await bookedBalances()).toEqual(bexioBalances("9100"));

      await stepButton(session, texts.steps.files);
      bexio.reset();
      await clickButton(session, texts.files.import_other.replace("{{count}}", "5"));
      await pageHas(session, tally(4, 0, 1, 0), 120_000);
      expect(
        bexio
          .log()
          .filter((request) => request.path.endsWith("/download"))
          .map((request) => request.accept),
      ).toEqual(["*/*", "*/*", "*/*", "*/*"]);
      const attachments = (await call("GET", "/accounting/attachments")) as { source?: string; name: string }[];
      expect(attachments.filter((one) => one.source === "import:bexio:file:5002").map((one) => one.name)).toEqual([
        "Rahmenvertrag 2026.pdf",
        "Rahmenvertrag 2026.pdf",
      ]);

      await stepButton(session, texts.steps.done);
      await pageHas(session, texts.after);
      const summary = await session.execute<string>(
        "return document.querySelector('[data-testid=summary-journal]').innerText",
      );
      expect(summary).toContain(tally(24, 0, 0, 0));
    },
  );

  it(
    "reads the export workbook in sheet mode with the window's own parser and books what is missing",
    { timeout: 240_000 },
    async () => {
      const session = await startWithChart();
      const seeded = {
        date: "2025-02-14",
        description: "RE-2025-001",
        source: "import:bexio:1010",
        postings: [
          { account: "1100", unit: "CHF", debit: 454020 },
          { account: "3400", unit: "CHF", credit: 420000 },
          { account: "2200", unit: "CHF", credit: 34020 },
        ],
      };
      await call("POST", "/accounting/entries", seeded);

      await stepButton(session, texts.steps.journal);
      await pageHas(session, texts.journal.fromFile);
      await chooseWorkbook(session, bexioExportWorkbook().subarray(0, 1500));
      await pageHas(session, en.accounting.import.unreadable);
      await chooseWorkbook(session, bexioExportWorkbook());
      await clickButton(session, texts.journal.import_other.replace("{{count}}", "23"));
      await pageHas(session, tally(23, 0, 0, 0), 120_000);
      expect(await bookedBalances()).toEqual(bexioBalances("9100"));

      await stepButton(session, texts.steps.files);
      await pageHas(session, `${en.bexioImport.files.entriesFound}`);
      await clickButton(session, texts.files.import_other.replace("{{count}}", "5"));
      await pageHas(session, tally(4, 0, 1, 0), 120_000);
    },
  );
});
