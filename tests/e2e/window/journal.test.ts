// Supporting files of journal entries shown in the real window, so that pdf.js runs inside the
// application's own engine: a three-page PDF paged through, and a truncated one refused.
import { createHash } from "node:crypto";
import { PDFDocument } from "pdf-lib";
import { afterEach, beforeAll, describe, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { callService, keepSession, useStandIns } from "./standIns";
import { clickButton, go, showing } from "./pageActions";
import { waitFor, type Session } from "./webdriver";

const EMAIL = "anna@example.ch";

/** The books company, its user the identity stand-in's Anna, its texts in English. */
function booksFixture(): Fixture {
  const fixture = structuredClone(books) as unknown as Fixture;
  const [company] = fixture.tenants;
  company.tenant = { ...company.tenant, defaultLanguage: "en" };
  company.users = company.users.map((user) => ({ ...user, email: EMAIL }));
  return fixture;
}

const standIns = useStandIns(booksFixture());
let app: App | undefined;

const call = (method: string, path: string, body?: unknown) =>
  callService<unknown>(standIns.service, method, path, body);

/** Stores the bytes through the pre-signed upload and attaches them to the entry. */
async function attach(entryId: string, name: string, bytes: Uint8Array): Promise<void> {
  const metadata = {
    name,
    type: "application/pdf",
    size: bytes.length,
    sha256: createHash("sha256").update(bytes).digest("hex"),
  };
  const { upload } = (await call("POST", "/accounting/files", metadata)) as {
    upload: { url: string; headers: Record<string, string> };
  };
  const put = await fetch(upload.url, { method: "PUT", headers: upload.headers, body: new Uint8Array(bytes) });
  if (!put.ok) throw new Error(`the file store answered ${put.status}`);
  await call("POST", `/accounting/entries/${entryId}/attachments`, metadata);
}

async function threePages(): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  for (let page = 0; page < 3; page++) document.addPage();
  return document.save();
}

beforeAll(async () => {
  const pdf = await threePages();
  // The journal opens on the last fiscal year (2025) while today lies in none, or on today's.
  await attach("e-14", "Gutschrift Euro.pdf", pdf);
  await attach("e-13", "Bankbeleg.pdf", pdf.slice(0, 300));
});

afterEach(async () => {
  await app?.close();
  app = undefined;
});

const signedIn = (folder: string) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL));

const clickRow = (session: Session, entryId: string) =>
  waitFor(`the row of ${entryId}`, async () => {
    const [cell] = await session.findElements(`#entry-${entryId} td`);
    return cell ? session.click(cell).then(() => true) : undefined;
  });

const viewer = en.accounting.viewer;
const pageOf = (page: number) => viewer.page.replace("{{page}}", String(page)).replace("{{count}}", "3");

describe("supporting files in the window's journal", () => {
  it("pages through a three-page PDF and says so of a truncated one", async () => {
    app = await startApp({ prepare: signedIn });
    const { session } = app;
    await showing(session, en.layout.modules.accounting);
    await go(session, "/accounting/journal");

    await clickRow(session, "e-14");
    await clickButton(session, "Gutschrift Euro.pdf");
    await showing(session, pageOf(1));
    await clickButton(session, viewer.nextPage);
    await showing(session, pageOf(2));

    await clickRow(session, "e-13");
    await clickButton(session, "Bankbeleg.pdf");
    await showing(session, en.errors.accounting.fileUnreadable);
  });
});
