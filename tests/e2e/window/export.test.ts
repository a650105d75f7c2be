// The data export in the real window, through the native folder dialog and export commands, with a
// receipt that the file store sends slowly: the export is the session's (leaving the settings and
// coming back shows the one run, and offers no second until it ends), and a sign-out during it
// stops it, so that the next company's export holds nothing of the first one's and nothing of the
// first one's data is read after the sign-out.
import { createHash } from "node:crypto";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { LoggedRequest } from "../../stand-ins/service/controls";
import type { Fixture } from "../../stand-ins/service/store";
import { invokeFromPage, startApp, type App } from "./harness";
import { clickButton, go, showing } from "./pageActions";
import { callService, keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";
import { pressKey, shownWindows } from "./xDisplay";

const texts = en.export;
const ANNA = "anna@alpenblick.example";
const CHIARA = "chiara@seeblick.example";
const PASSWORD = "Correct-horse-7";

const fixture: Fixture = {
  tenants: [
    {
      id: "t-alpenblick",
      tenant: {
        name: "Alpenblick Schreinerei GmbH",
        country: "CH",
        currency: "CHF",
        modules: ["crm", "billing", "accounting"],
        defaultLanguage: "en",
      },
      logo: null,
      users: [
        { userId: "u-anna", email: ANNA, givenName: "Anna", groups: ["admin"], enabled: true, tokens: ["token-anna"] },
      ],
      records: {
        accounts: [
          { id: "a-1", number: "1020", name: "Bank", type: "asset", revision: 1 },
          { id: "a-2", number: "6000", name: "Material", type: "expense", revision: 1 },
        ],
      },
    },
    {
      id: "t-seeblick",
      tenant: { name: "Seeblick Velos AG", country: "CH", currency: "CHF", modules: ["crm"], defaultLanguage: "en" },
      logo: null,
      users: [{ userId: "u-chiara", email: CHIARA, givenName: "Chiara", groups: ["admin"], enabled: true }],
      records: {},
    },
  ],
};

const standIns = useStandIns(fixture);
const RECEIPT = Buffer.alloc(3 * 1024 * 1024, "Quittung Alpenblick Hobel ");
const RECEIPT_SHA = createHash("sha256").update(RECEIPT).digest("hex");
const RECEIPT_PATH = `files/${RECEIPT_SHA.slice(0, 8)} Quittung Alpenblick Hobel.pdf`;
const RETURN_KEYCODE = 36;

let app: App;
let parent: string;
let config: string;

async function control(path: string, body: unknown): Promise<void> {
  const response = await fetch(`${standIns.service.apiUrl}/__control/${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`the stand-in refused ${path}: ${response.status}`);
}

const serviceLog = async () =>
  (await (await fetch(`${standIns.service.apiUrl}/__control/log`)).json()) as LoggedRequest[];

/** Books an entry of Anna's with the receipt attached, its bytes in the file store. */
async function bookReceipt(): Promise<void> {
  const entry = {
    date: "2026-01-20",
    description: "Hobel",
    postings: [
      { account: "6000", debit: 12000 },
      { account: "1020", credit: 12000 },
    ],
  };
  const { id } = await callService<{ id: string }>(standIns.service, "POST", "/accounting/entries", entry);
  const file = {
    name: "Quittung Alpenblick Hobel.pdf",
    type: "application/pdf",
    size: RECEIPT.length,
    sha256: RECEIPT_SHA,
  };
  const { upload } = await callService<{ upload: { url: string; headers: Record<string, string> } }>(
    standIns.service,
    "POST",
    "/accounting/files",
    file,
  );
  const put = await fetch(upload.url, { method: "PUT", headers: upload.headers, body: RECEIPT });
  if (!put.ok) throw new Error(`the store refused the receipt: ${put.status}`);
  await callService(standIns.service, "POST", `/accounting/entries/${id}/attachments`, file);
}

/** "Export…", then the folder dialog answered with the folder it opens in (the parent). */
async function startExport(session: Session): Promise<void> {
  const main = (await shownWindows(app.pid()))[0];
  await clickButton(session, texts.start);
  await waitFor("the folder dialog", async () =>
    (await shownWindows(app.pid())).some((window) => window !== main) ? true : undefined,
  );
  await pressKey(RETURN_KEYCODE);
  await showing(session, texts.running);
}

/** The files below a folder, by their path inside it, with their sizes. */
function filesIn(folder: string): Record<string, number> {
  const found: Record<string, number> = {};
  const walk = (at: string) => {
    for (const name of readdirSync(at)) {
      const path = join(at, name);
      if (statSync(path).isDirectory()) walk(path);
      else found[relative(folder, path)] = statSync(path).size;
    }
  };
  walk(folder);
  return found;
}

const exportFolders = () => readdirSync(parent).sort();
const exportButton = (session: Session) =>
  session.execute<{ text: string; disabled: boolean }>(
    "const b = document.querySelector('[data-testid=export-panel] button'); return { text: b.textContent.trim(), disabled: b.disabled };",
  );
/** The end of "… files written in {{folder}}.", whatever the count. */
const writtenIn = (folder: string) => texts.done_other.split("{{count}}")[1].replace("{{folder}}", folder);

beforeAll(async () => {
  standIns.identity.seed([
    { email: ANNA, userId: "id-anna", password: PASSWORD },
    { email: CHIARA, userId: "id-chiara", password: PASSWORD },
  ]);
  await bookReceipt();
  parent = mkdtempSync(join(tmpdir(), "vantorix-export-"));
  // The folder dialog opens in the program's working folder (no recent files to start from): the
  // test answers it with that one.
  config = mkdtempSync(join(tmpdir(), "vantorix-export-config-"));
  mkdirSync(join(config, "gtk-3.0"));
  writeFileSync(join(config, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-recent-files-enabled=false\n");
  app = await startApp({
    cwd: parent,
    env: { XDG_CONFIG_HOME: config },
    prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(ANNA)),
  });
  await app.session.execute("localStorage.setItem('vantorix.language', 'en')");
}, 120_000);

afterAll(async () => {
  await app?.close();
  rmSync(parent, { recursive: true, force: true });
  rmSync(config, { recursive: true, force: true });
});

describe("the data export in the window", () => {
  it(
    "belongs to the session: back in the settings the one run shows, and no second one starts until it ends",
    { timeout: 180_000 },
    async () => {
      const { session } = app;
      await control("file-pace", { bytesPerSecond: 512 * 1024 });
      await go(session, "/settings");
      await startExport(session);
      await showing(session, `${texts.step.files} 0 / 1`);

      await go(session, "/crm/contacts");
      await waitFor("the settings left", async () =>
        (await session.findElements("[data-testid=export-panel]")).length === 0 ? true : undefined,
      );
      await go(session, "/settings");
      await showing(session, `${texts.step.files} 0 / 1`);
      expect(await exportButton(session)).toEqual({ text: texts.running, disabled: true });
      await session.execute("document.querySelector('[data-testid=export-panel] button').click()");
      expect(exportFolders()).toHaveLength(1);

      const [folder] = exportFolders();
      await showing(session, writtenIn(join(parent, folder)));
      expect(await exportButton(session)).toEqual({ text: texts.start, disabled: false });
      expect(exportFolders()).toHaveLength(1);
      const files = filesIn(join(parent, folder));
      expect(files[RECEIPT_PATH]).toBe(RECEIPT.length);
      expect(files["errors.txt"]).toBeUndefined();
      expect(readFileSync(join(parent, folder, "accounting", "attachments.csv"), "utf8")).toContain(RECEIPT_PATH);
      rmSync(join(parent, folder), { recursive: true });
    },
  );

  it(
    "stops at the sign-out: the next company's folder holds only its files, the first only whole files and errors.txt",
    { timeout: 180_000 },
    async () => {
      const { session } = app;
      await control("file-pace", { bytesPerSecond: 256 * 1024 });
      await go(session, "/settings");
      await startExport(session);
      await showing(session, `${texts.step.files} 0 / 1`);
      const [alpenblick] = exportFolders();

      await clickButton(session, en.layout.logout);
      await waitFor(
        "the sign-in screen",
        async () => ((await session.findElements("form[data-step=signIn]")).length ? true : undefined),
        30_000,
      );
      const signedOutAt = (await serviceLog()).length;
      await control("file-pace", { bytesPerSecond: null });

      const email = await session.findElement("input[autocomplete=username]");
      await session.clear(email);
      await session.sendKeys(email, CHIARA);
      await session.sendKeys(await session.findElement("input[autocomplete=current-password]"), PASSWORD);
      await session.click(await session.findElement("button[type=submit]"));
      await waitFor(
        "Chiara signed in",
        async () => ((await session.findElements("[data-testid=side-bar]")).length ? true : undefined),
        30_000,
      );
      await go(session, "/settings");
      await startExport(session);
      const seeblick = exportFolders().find((name) => name !== alpenblick)!;
      expect(seeblick).toMatch(/^Vantorix Seeblick Velos AG \d{4}-\d\d-\d\d$/);
      await showing(session, writtenIn(join(parent, seeblick)));

      const chiaras = filesIn(join(parent, seeblick));
      expect(Object.keys(chiaras).sort()).toEqual([
        "README.txt",
        "company.json",
        "contacts/activities.json",
        "contacts/contacts.csv",
        "contacts/contacts.json",
        "contacts/lists.json",
        "contacts/relations.json",
        "users.csv",
        "users.json",
      ]);
      expect(JSON.parse(readFileSync(join(parent, seeblick, "company.json"), "utf8"))).toMatchObject({
        name: "Seeblick Velos AG",
        exportedBy: CHIARA,
      });

      // Anna's folder: what was written whole, and errors.txt naming the receipt cut off.
      const annas = filesIn(join(parent, alpenblick));
      expect(annas[RECEIPT_PATH]).toBeUndefined();
      expect(existsSync(join(parent, alpenblick, "accounting", "attachments.csv"))).toBe(false);
      expect(readFileSync(join(parent, alpenblick, "errors.txt"), "utf8")).toBe(`${RECEIPT_PATH}: export.stopped\n`);
      for (const path of Object.keys(annas).filter((name) => name.endsWith(".json"))) {
        expect(() => JSON.parse(readFileSync(join(parent, alpenblick, path), "utf8")), path).not.toThrow();
      }

      const after = (await serviceLog()).slice(signedOutAt);
      expect(after.filter((request) => request.userId === "u-anna")).toEqual([]);
      expect(after.filter((request) => request.path.includes(RECEIPT_SHA))).toEqual([]);
      expect(after.some((request) => request.userId === "u-chiara")).toBe(true);
      // The native side holds no run of Anna's any more (the second of this window): her folder is
      // shown to nobody.
      expect(await invokeFromPage(session, "export_reveal", { run: 2 })).toEqual({
        ok: false,
        error: "export.revealFailed",
      });
    },
  );
});
