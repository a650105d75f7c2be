// The journal and files steps of the bexio wizard in a real browser, against the service stand-in
// and the bexio stand-in's company: the books it leaves behind must hold, per account and
// currency, what a separate script computes from bexio's own journal; a second run posts nothing.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { bexioBalances, relayBexio, useBexioStandIn } from "./bexioRelay";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const bexio = useBexioStandIn();
const texts = en.bexioImport;
const TOKEN = "token-anna";

async function openWizard(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: TOKEN, signedIn: true, answers: { bexio_connect: { value: "Muster Treuhand AG" }, bexio_disconnect: { value: null } } });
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
  texts.tally.replace("{{done}}", String(done)).replace("{{already}}", String(already)).replace("{{skipped}}", String(skipped)).replace("{{failed}}", String(failed));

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
  const answer = (await service.call(TOKEN, "GET", "/accounting/trial-balance?to=2026-12-31")).body as { lines: TrialBalanceLine[] };
  return Object.fromEntries(answer.lines.filter((line) => line.balance !== 0 && line.accountNo !== "9100").map((line) => [`${line.accountNo} ${line.unit}`, line.balance]));
}

const entryPosts = async () => (await service.log()).filter((entry) => entry.method === "POST" && entry.path === "/v1/accounting/entries");

describe("the bexio journal read through the connection", () => {
  it("books bexio's journal so that every account ends where bexio's does, and a second run posts nothing", async () => {
    const page = await openWizard();
    await importChart(page);
    await stepButton(page, texts.steps.journal).click();
    const journal = bexio.log(); // the fifteen reads happened before: the journal step asks bexio nothing
    await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("24", { exact: true }).waitFor();
    expect(await countOf(page, "bexio-journal-counts", texts.journal.rows).textContent()).toBe("44");
    expect(await countOf(page, "bexio-journal-counts", texts.journal.zero).textContent()).toBe("1");
    expect(await page.getByTestId("bexio-exchange-accounts").getByLabel("6960 Kursdifferenzen (1)").isChecked()).toBe(true);
    await page.getByText(en.bexioImport.journal.revaluations_one.replace("{{count}}", "1")).waitFor();

    // One entry booked meanwhile by another way with the same source: the service answers its id.
    const invoice = { date: "2025-02-14", description: "elsewhere", source: "import:bexio:api:1010", postings: [{ account: "1100", unit: "CHF", debit: 454020 }, { account: "3400", unit: "CHF", credit: 420000 }, { account: "2200", unit: "CHF", credit: 34020 }] };
    const first = await service.call(TOKEN, "POST", "/accounting/entries", invoice);
    expect(first.status).toBe(200);
    await service.control("DELETE", "log");
    await page.getByRole("button", { name: texts.journal.import.replace("{{total}}", "24") }).click();
    await page.getByText(tally(23, 1, 0, 0)).waitFor({ timeout: 60_000 });
    expect(bexio.log()).toEqual(journal);
    const posted = (await entryPosts()).map((entry) => (entry as { body?: { source: string; revaluation?: boolean } }).body!);
    expect(posted).toHaveLength(24);
    expect(posted.filter((body) => body.revaluation).map((body) => body.source)).toEqual(["import:bexio:api:1050"]);

    expect(await bookedBalances()).toEqual(bexioBalances("9100"));
    await countOf(page, "bexio-journal-counts", texts.journal.todo).getByText("0", { exact: true }).waitFor();
    expect(await page.getByRole("button", { name: texts.journal.import.replace("{{total}}", "0") }).isDisabled()).toBe(true);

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
  });
});
