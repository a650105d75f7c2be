// The journal and files steps of the bexio wizard in a real browser, against the service stand-in
// and the bexio stand-in's company: the books it leaves behind must hold, per account and
// currency, what a separate script computes from bexio's own journal; a second run posts nothing.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { bexioBalances, bexioExportWorkbook, relayBexio, useBexioStandIn } from "./bexioRelay";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const bexio = useBexioStandIn();
const texts = en.bexioImport;
const TOKEN = "token-anna";

async function openWizard(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, {
    token: TOKEN,
    signedIn: true,
    answers: { bexio_connect: { value: "Muster Treuhand AG" }, bexio_disconnect: { value: null } },
  });
  await relayBexio(page, bexio);
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/settings/bexio`);
  await page.getByRole("heading", { name: texts.title, exact: true }).waitFor();
  await page.getByLabel(texts.connect.token).fill("bexio-fixture-token");
  await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
  await page.getByRole("heading", { name: texts.steps.chart }).waitFor();
  return page;
}

const stepButton = (page: Page, label: string) => page.getByRole("listitem").getByRole("button", { name: label });
const tally = (done: number, already: number, skipped: number, failed: number) =>
  texts.tally
    .replace("{{done}}", String(done))
    .replace("{{already}}", String(already))
    .replace("{{skipped}}", String(skipped))
    .replace("{{failed}}", String(failed));

async function importChart(page: Page): Promise<void> {
  await page.getByRole("button", { name: texts.chart.import }).click();
  await page.getByText(texts.chart.imported).waitFor();
}

function countOf(page: Page, testId: string, label: string) {
  return page.getByTestId(testId).locator("dt", { hasText: label }).locator("xpath=following-sibling::dd[1]");
}

interface TrialBalanceLine {
  accountNo: string;
  unit: string;
  balance: number;
}

/** The books' balance per account and unit at the end of the imported years, zeros and the opening account left out. */
async function bookedBalances(): Promise<Record<string, number>> {
  const answer = (await service.call(TOKEN, "GET", "/accounting/trial-balance?to=2026-12-31")).body as {
    lines: TrialBalanceLine[];
  };
  return Object.fromEntries(
    answer.lines
      .filter((line) => line.balance !== 0 && line.accountNo !== "9100")
      .map((line) => [`${line.accountNo} ${line.unit}`, line.balance]),
  );
}

const entryPosts = async () =>
  (await service.log()).filter((entry) => entry.method === "POST" && entry.path === "/v1/accounting/entries");

describe("the bexio journal read through the connection", () => {
  it(
    "books bexio's journal so that every account ends where bexio's does, and a second run posts nothing",
    { timeout: 120_000 },
    async () => {
      const page = await openWizard();
      await importChart(page);
      await stepButton(page, texts.steps.journal).click();
      const journal = bexio.log(); // the fifteen reads happened before: the journal step asks bexio nothing
      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("24", { exact: true }).waitFor();
      expect(await countOf(page, "bexio-journal-counts", texts.journal.rows).textContent()).toBe("44");
      expect(await countOf(page, "bexio-journal-counts", texts.journal.zero).textContent()).toBe("1");
      expect(await page.getByTestId("bexio-exchange-accounts").getByLabel("6960 Kursdifferenzen (1)").isChecked()).toBe(
        true,
      );
      await page.getByText(en.bexioImport.journal.revaluations_one.replace("{{count}}", "1")).waitFor();

      // One entry booked meanwhile by another way with the same source: the service answers its id.
      const invoice = {
        date: "2025-02-14",
        description: "elsewhere",
        source: "import:bexio:api:1010",
        postings: [
          { account: "1100", unit: "CHF", debit: 454020 },
          { account: "3400", unit: "CHF", credit: 420000 },
          { account: "2200", unit: "CHF", credit: 34020 },
        ],
      };
      const first = await service.call(TOKEN, "POST", "/accounting/entries", invoice);
      expect(first.status).toBe(200);
      await service.control("DELETE", "log");
      await page.getByRole("button", { name: texts.journal.import_other.replace("{{count}}", "24") }).click();
      await page.getByText(tally(23, 1, 0, 0)).waitFor({ timeout: 60_000 });
      expect(bexio.log()).toEqual(journal);
      const posted = (await entryPosts()).map(
        (entry) => (entry as { body?: { source: string; revaluation?: boolean } }).body!,
      );
      expect(posted).toHaveLength(24);
      expect(posted.filter((body) => body.revaluation).map((body) => body.source)).toEqual(["import:bexio:api:1050"]);

      expect(await bookedBalances()).toEqual(bexioBalances("9100"));
      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("0", { exact: true }).waitFor();
      expect(
        await page.getByRole("button", { name: texts.journal.import_other.replace("{{count}}", "0") }).isDisabled(),
      ).toBe(true);

      // The service books a source once: the same entry again answers the first one's id.
      const again = await service.call(TOKEN, "POST", "/accounting/entries", invoice);
      expect(again.body).toEqual({ entryId: (first.body as { id: string }).id });

      // A new visit (disconnect, connect again) finds everything booked and posts nothing.
      await service.control("DELETE", "log");
      await stepButton(page, texts.steps.connect).click();
      await page.getByRole("button", { name: texts.disconnect }).click();
      await page.getByLabel(texts.connect.token).fill("bexio-fixture-token");
      await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
      await stepButton(page, texts.steps.journal).click();
      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("0", { exact: true }).waitFor();
      expect(await entryPosts()).toEqual([]);
    },
  );
});

const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const chooseExport = (page: Page, buffer: Buffer, name = "Journal.xlsx") =>
  page.getByLabel(texts.files.exportFile).setInputFiles({ name, mimeType: XLSX_TYPE, buffer });

describe("the bexio journal from its export workbook, once the books hold entries booked from it", () => {
  it(
    "reads a German export, refuses other files with their own text, books the rest and a second run posts nothing",
    { timeout: 120_000 },
    async () => {
      const page = await openWizard();
      await importChart(page);
      // An earlier import from the export booked RE-2025-001 under the source of its smallest row id.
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
      expect((await service.call(TOKEN, "POST", "/accounting/entries", seeded)).status).toBe(200);
      await stepButton(page, texts.steps.journal).click();
      await page.getByText(texts.journal.fromFile).waitFor();
      expect(await page.getByTestId("bexio-journal-counts").count()).toBe(0);

      await chooseExport(page, Buffer.from("Id;Datum;Betrag\n1010;14.02.2025;4200\n"), "Journal.xlsx");
      await page.getByText(en.accounting.import.unreadable).waitFor();
      // Emptied after reading, so the same file chosen again once corrected is read again.
      expect(await page.getByLabel(texts.files.exportFile).inputValue()).toBe("");
      expect(await page.getByTestId("chosen-files").textContent()).toBe("Journal.xlsx");
      await chooseExport(page, bexioExportWorkbook({ withoutId: true }));
      await page.getByText(en.accounting.journalImport.problems.columnMissing.replace("{{value}}", "Id")).waitFor();
      await chooseExport(page, bexioExportWorkbook({ ids: 50_000 }));
      await page.getByText(texts.files.exportOther).waitFor();
      expect(await page.getByRole("button", { name: /^Book / }).isDisabled()).toBe(true);

      await chooseExport(page, bexioExportWorkbook());
      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("23", { exact: true }).waitFor();
      expect(await page.getByText(texts.files.exportOther).count()).toBe(0);
      expect(await page.getByText(en.accounting.import.unreadable).count()).toBe(0);
      expect(await countOf(page, "bexio-journal-counts", texts.journal.rows).textContent()).toBe("44");
      await service.control("DELETE", "log");
      await page.getByRole("button", { name: texts.journal.import_other.replace("{{count}}", "23") }).click();
      await page.getByText(tally(23, 0, 0, 0)).waitFor({ timeout: 60_000 });
      const sources = (await entryPosts()).map((entry) => (entry as { body?: { source: string } }).body!.source);
      expect(sources.every((source) => /^import:bexio:\d+$/.test(source))).toBe(true);
      expect(await bookedBalances()).toEqual(bexioBalances("9100"));

      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("0", { exact: true }).waitFor();
      await service.control("DELETE", "log");
      await stepButton(page, texts.steps.files).click();
      await stepButton(page, texts.steps.journal).click();
      await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("0", { exact: true }).waitFor();
      expect(await entryPosts()).toEqual([]);
    },
  );
});

interface ShownAttachment {
  entryId: string;
  name: string;
  type: string;
  source?: string;
}

describe("bexio's supporting files", () => {
  it(
    "attaches each file to the entries of its documents, lists the unplaced one to attach by hand, and asks bexio nothing twice",
    { timeout: 120_000 },
    async () => {
      const page = await openWizard();
      await importChart(page);
      await stepButton(page, texts.steps.journal).click();
      await page.getByRole("button", { name: texts.journal.import_other.replace("{{count}}", "24") }).click();
      await page.getByText(tally(24, 0, 0, 0)).waitFor({ timeout: 60_000 });

      await stepButton(page, texts.steps.files).click();
      await countOf(page, "bexio-files-counts", texts.files.left).getByText("6", { exact: true }).waitFor();
      expect(await countOf(page, "bexio-files-counts", texts.files.inUse).textContent()).toBe("6");
      expect(await countOf(page, "bexio-files-counts", texts.files.entriesFound).textContent()).toBe("24 / 24");
      await page.getByText(texts.files.time.replace("{{minutes}}", "1")).waitFor();
      bexio.reset();
      // The oversized file can't be attached: it is not offered, so the run's tally agrees with the offer.
      await page.getByRole("button", { name: texts.files.import_other.replace("{{count}}", "5") }).click();
      await page.getByText(tally(4, 0, 1, 0)).waitFor({ timeout: 60_000 });

      const asked = bexio.log().map((request) => request.path);
      expect(asked.filter((path) => path.includes("/5005/"))).toEqual([]);
      expect(asked.filter((path) => path.endsWith("/usage"))).toHaveLength(5);
      expect(asked.filter((path) => path.endsWith("/download"))).toEqual([
        "/3.0/files/5001/download",
        "/3.0/files/5002/download",
        "/3.0/files/5003/download",
        "/3.0/files/5004/download",
      ]);
      const entries = (await service.call(TOKEN, "GET", "/accounting/entries")).body as {
        id: string;
        source?: string;
      }[];
      const entryOf = (source: string) => entries.find((entry) => entry.source === source)!.id;
      const attachments = (await service.call(TOKEN, "GET", "/accounting/attachments")).body as ShownAttachment[];
      const placed = (source: string) =>
        attachments.filter((one) => one.source === source).map((one) => [one.entryId, one.name, one.type]);
      expect(placed("import:bexio:file:5002")).toEqual([
        [entryOf("import:bexio:api:2010"), "Rahmenvertrag 2026.pdf", "application/pdf"],
        [entryOf("import:bexio:api:2012"), "Rahmenvertrag 2026.pdf", "application/pdf"],
      ]);
      expect(placed("import:bexio:file:5003")).toEqual([
        [entryOf("import:bexio:api:1040"), "Quittung Druckerpapier.jpg", "image/jpeg"],
      ]);
      expect(placed("import:bexio:file:5004")).toEqual([
        [entryOf("import:bexio:api:1020"), "Scan Mietvertrag.png", "image/png"],
      ]);

      // The offer's file points nowhere in these books: attached by hand to the entry picked.
      const unplaced = page.getByTestId("bexio-unplaced").getByRole("listitem");
      await unplaced.getByText("Offerte AN-2024-017.pdf").waitFor();
      expect(await unplaced.textContent()).toContain("AN-2024-017");
      await unplaced.getByRole("button", { name: texts.files.attachTo }).click();
      const picker = page.getByTestId("entry-picker");
      await picker.getByRole("searchbox").fill("Übersetzung");
      await picker.getByRole("button", { name: texts.files.attachHere }).first().click();
      await unplaced.getByText(texts.files.attachedByHand).waitFor();
      const byHand = (await service.call(TOKEN, "GET", "/accounting/attachments")).body as ShownAttachment[];
      expect(byHand.filter((one) => one.source === "import:bexio:file:5006").map((one) => one.entryId)).toEqual([
        entryOf("import:bexio:api:2020"),
      ]);

      // Only the oversized file is left: nothing is offered, the step says why, and is not ticked as done.
      await countOf(page, "bexio-files-counts", texts.files.left).getByText("1", { exact: true }).waitFor();
      await page.getByText(texts.files.noneAttachable).waitFor();
      expect(await page.getByRole("button", { name: texts.files.import_one.replace("{{count}}", "1") }).count()).toBe(
        0,
      );
      await stepButton(page, texts.steps.done).click();
      expect(await stepButton(page, texts.steps.files).textContent()).toMatch(/^\d+\./);
      expect(await stepButton(page, texts.steps.journal).locator("svg").count()).toBe(1);
    },
  );
});
