// The manual entry in a real browser against the stand-in's books: a booking whose added line
// balances it, with a PDF that goes to the file store through its pre-signed address; a file that
// fails after the booking; what is refused before anything is sent; proposed and typed rates.
import { createHash } from "node:crypto";
import { describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import type { LoggedRequest } from "../../stand-ins/service/controls";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { CLOSE_REQUESTED_EVENT } from "../../../apps/desktop/ui/core/native";
import { emitNativeEvent, installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const manual = en.accounting.manualEntry;
const journal = en.accounting.journal;

/** The page on the books, with the given prices per unit and day. */
async function openEntry(prices: [unit: string, date: string, price: string][] = []): Promise<Page> {
  await service.control("POST", "seed", books as unknown as Fixture);
  for (const [unit, date, price] of prices)
    await service.call("token-anna", "PUT", `/accounting/prices/${unit}/${date}`, { price });
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/journal/new`);
  await page.getByRole("heading", { name: manual.title, exact: true }).waitFor();
  await page.getByRole("combobox", { name: fill(manual.accountOf, 1) }).waitFor();
  return page;
}

const fill = (text: string, line: number) => text.replace("{{line}}", String(line));
const field = (page: Page, label: string, line: number) => page.getByLabel(fill(label, line), { exact: true });
const dateField = (page: Page) => page.getByLabel(journal.date, { exact: true });

/** Fills a line's account (closing its suggestions) and one side. */
async function fillLine(
  page: Page,
  line: number,
  account: string,
  side: "debit" | "credit",
  amount: string,
): Promise<void> {
  const picker = page.getByRole("combobox", { name: fill(manual.accountOf, line) });
  await picker.fill(account);
  await picker.press("Escape");
  await field(page, side === "debit" ? manual.debitOf : manual.creditOf, line).fill(amount);
}

async function fillRent(page: Page): Promise<void> {
  await dateField(page).fill("04.05.2024");
  await page.getByLabel(journal.description, { exact: true }).fill("Miete Mai");
  await fillLine(page, 1, "6000", "debit", "1500");
  await fillLine(page, 2, "1020", "credit", "1500");
}

const pdf = Buffer.from("%PDF-1.4\n% Mietvertrag Thun\n");
const chooseFiles = (page: Page, files: { name: string; mimeType: string; buffer: Buffer }[]) =>
  page.getByLabel(journal.attach).setInputFiles(files);

const logged = async () => (await service.log()) as LoggedRequest[];

describe("a manual entry", () => {
  it("is booked with the line that Add a line balances it with, and its PDF goes to the store as pre-signed", async () => {
    const page = await openEntry();
    await dateField(page).fill("04.05.2024");
    await page.getByLabel(journal.description, { exact: true }).fill(" Holzeinkauf ");
    await fillLine(page, 1, "4000", "debit", "500.00");
    await fillLine(page, 2, "2000", "credit", "200");
    await page.getByRole("button", { name: manual.addLine }).click();
    expect(await field(page, manual.creditOf, 3).inputValue()).toBe("300.00");
    const third = page.getByRole("combobox", { name: fill(manual.accountOf, 3) });
    await third.fill("1020");
    await third.press("Escape");
    await page.getByTestId("total-CHF").getByText(manual.balanced).waitFor();
    await chooseFiles(page, [{ name: "Quittung Holz.pdf", mimeType: "application/pdf", buffer: pdf }]);
    await page.getByTestId("chosen-files").getByText("Quittung Holz.pdf").waitFor();

    await page.getByRole("button", { name: manual.book }).click();
    const notice = page.getByTestId("booked-notice");
    const booked = manual.booked.replace("{{number}}", "15").replace("{{date}}", "04.05.2024");
    await notice.getByText(booked).waitFor();

    const log = await logged();
    const post = log.find((entry) => entry.method === "POST" && entry.path === "/v1/accounting/entries")!;
    expect(post.body).toEqual({
      date: "2024-05-04",
      description: "Holzeinkauf",
      postings: [
        { account: "4000", debit: 50000 },
        { account: "2000", credit: 20000 },
        { account: "1020", credit: 30000 },
      ],
    });
    const entryId = (await service.call("token-anna", "GET", "/accounting/entries")).body as {
      id: string;
      number: number;
    }[];
    const id = entryId.find((entry) => entry.number === 15)!.id;
    expect(await notice.getByRole("link", { name: manual.showInJournal }).getAttribute("href")).toBe(
      `/accounting/journal?open=${id}`,
    );

    // The page adds no header of its own beyond the pre-signed Content-Type, and no bearer token.
    const storeRequests = log.filter((entry) => entry.path.startsWith("/files/"));
    const preflight = storeRequests.find((entry) => entry.method === "OPTIONS")!;
    const put = storeRequests.find((entry) => entry.method === "PUT")!;
    expect(preflight.headers!["access-control-request-headers"]).toBe("content-type");
    expect(put.headers!["content-type"]).toBe("application/pdf");
    expect(put.headers).not.toHaveProperty("authorization");
    const sha256 = createHash("sha256").update(pdf).digest("hex");
    expect((await service.call("token-anna", "GET", `/accounting/entries/${id}/attachments`)).body).toEqual([
      expect.objectContaining({ sha256, name: "Quittung Holz.pdf", type: "application/pdf", size: pdf.length }),
    ]);

    // A fresh form on the same date, without the file.
    expect(await dateField(page).inputValue()).toBe("04.05.2024");
    expect(await page.getByLabel(journal.description, { exact: true }).inputValue()).toBe("");
    expect(await page.getByRole("combobox", { name: /^Account, line/ }).count()).toBe(2);
    expect(await page.getByTestId("chosen-files").count()).toBe(0);
  });

  // As in the invoice editor: whether the button was clicked or pressed, typing goes on in the new line.
  it("moves the caret into the account of the line that Add a line adds, by mouse and by keys", async () => {
    const page = await openEntry();
    const addLine = page.getByRole("button", { name: manual.addLine });
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
    for (const [press, line] of [
      [() => addLine.click(), 3],
      [() => addLine.press("Enter"), 4],
      [() => addLine.press(" "), 5],
    ] as const) {
      await press();
      await expect.poll(focused).toBe(fill(manual.accountOf, line));
    }
    await page.close();
  });

  it("is named with a link to it in the close bar while it is kept, and the link leads back to it", async () => {
    const page = await openEntry();
    await page.getByLabel(journal.description, { exact: true }).fill("Miete Juni");
    await page.getByRole("link", { name: en.accounting.nav.journal, exact: true }).first().click();
    await page.waitForURL(/\/accounting\/journal$/);
    await expect.poll(() => page.evaluate(() => document.querySelectorAll("[data-testid=kept-forms]").length)).toBe(0);

    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    const bar = page.getByRole("alertdialog");
    await bar.getByText(en.common.kept.closeQuestion).waitFor();
    const links = bar.getByTestId("kept-forms").getByRole("link");
    expect(await links.allTextContents()).toEqual([manual.title]);
    await links.first().click();
    await page.waitForURL(/\/accounting\/journal\/new$/);
    expect(await bar.count()).toBe(0);
    expect(await page.getByLabel(journal.description, { exact: true }).inputValue()).toBe("Miete Juni");
    await page.close();
  });

  it("waits for the decimals of the currencies before it reads any amount", async () => {
    await service.control("POST", "script", { method: "GET", path: "/v1/accounting/currencies", hold: true });
    const page = await browser.context.newPage();
    await installNativeFake(page, { token: "token-anna", signedIn: true });
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(`${inject("pageOrigin")}/accounting/journal/new`);
    await page.getByText(en.common.loading).waitFor();
    expect(await page.getByRole("combobox", { name: fill(manual.accountOf, 1) }).count()).toBe(0);
    expect(await service.control("POST", "release")).toEqual({ released: 1 });
    await fillLine(page, 1, "6000", "debit", "1500");
    await fillLine(page, 2, "1020", "credit", "1500.00");
    await page.getByTestId("total-CHF").getByText(manual.balanced).waitFor();
  });

  it("stays booked when its file cannot be stored, and says so", async () => {
    const page = await openEntry();
    await fillRent(page);
    await chooseFiles(page, [{ name: "Vertrag.pdf", mimeType: "application/pdf", buffer: pdf }]);
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/accounting/files",
      status: 507,
      body: { error: "accounting.storageFull" },
    });
    await page.getByRole("button", { name: manual.book }).click();
    const notice = page.getByTestId("booked-notice");
    await notice.getByText(`${manual.filesFailed} ${en.errors.accounting.storageFull}`).waitFor();
    const entries = (await service.call("token-anna", "GET", "/accounting/entries")).body as {
      id: string;
      description: string;
    }[];
    const rent = entries.find((entry) => entry.description === "Miete Mai")!;
    expect((await service.call("token-anna", "GET", `/accounting/entries/${rent.id}/attachments`)).body).toEqual([]);
  });

  it("refuses before anything is sent: a date in no fiscal year at once, files over the limit, every problem once tried", async () => {
    const page = await openEntry();
    await dateField(page).fill("01.01.2022");
    const problems = page.getByTestId("entry-problems");
    await problems.getByText(manual.problems.noFiscalYear).waitFor();
    expect(await problems.getByRole("link", { name: en.accounting.nav.fiscalYears }).getAttribute("href")).toBe(
      "/accounting/fiscal-years",
    );
    expect(await problems.getByText(manual.problems.descriptionMissing).count()).toBe(0);

    // Made in the page: 21 MB through the driver would take most of the test's time.
    await page.getByLabel(journal.attach).evaluate((input: HTMLInputElement) => {
      const chosen = new DataTransfer();
      chosen.items.add(new File([new Uint8Array(21 * 1024 * 1024)], "Scan.pdf", { type: "application/pdf" }));
      chosen.items.add(new File(["\x89PNG\r\n\x1a\n"], "Foto.png", { type: "image/png" }));
      input.files = chosen.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await page.getByText(en.errors.accounting.fileTooLarge).waitFor();
    expect(await page.getByTestId("chosen-files").count()).toBe(0);

    await page.getByRole("button", { name: manual.book }).click();
    await problems.getByText(manual.problems.descriptionMissing).waitFor();
    await problems.getByText(manual.problems.linesMissing).waitFor();
    expect((await logged()).filter((entry) => entry.method !== "GET" && entry.method !== "OPTIONS")).toEqual([]);
  });

  it("starts from a copy made in the journal in place of a kept draft, and going back to it keeps the changes since", async () => {
    const page = await openEntry();
    const description = page.getByLabel(journal.description, { exact: true });
    await description.fill("Entwurf");
    const tabs = page.getByTestId("accounting-tabs");
    await tabs.getByRole("link", { name: en.accounting.nav.journal }).click();
    await page.locator("#entry-e-14").click();
    await page.getByTestId("entry-detail").getByRole("button", { name: manual.copy }).click();

    await expect.poll(() => description.inputValue()).toBe("Euro-Eingang");
    expect(await page.getByTestId("kept-notice").count()).toBe(0);
    expect(await field(page, manual.creditOf, 2).inputValue()).toBe("1000.50");
    expect(await field(page, manual.rateOf, 2).inputValue()).toBe("0.94");

    await description.fill("Euro-Eingang Februar");
    await tabs.getByRole("link", { name: en.accounting.nav.journal }).click();
    await page.waitForURL(/\/accounting\/journal$/);
    await page.goBack();
    await page.getByTestId("kept-notice").waitFor();
    expect(await description.inputValue()).toBe("Euro-Eingang Februar");
  });

  it("keeps a typed rate over a change of the date and replaces an untouched proposal with the new day's price", async () => {
    const page = await openEntry([
      ["EUR", "2024-05-04", "0.94"],
      ["EUR", "2024-05-06", "0.95"],
      ["GOLD", "2024-05-04", "75.5"],
      ["GOLD", "2024-05-06", "76"],
    ]);
    await dateField(page).fill("04.05.2024");
    await field(page, manual.unitOf, 1).selectOption("EUR");
    await field(page, manual.unitOf, 2).selectOption("GOLD");
    await expect.poll(() => field(page, manual.rateOf, 1).inputValue()).toBe("0.94");
    await expect.poll(() => field(page, manual.rateOf, 2).inputValue()).toBe("75.5");
    await field(page, manual.rateOf, 2).fill("80");

    await dateField(page).fill("06.05.2024");
    await expect.poll(() => field(page, manual.rateOf, 1).inputValue()).toBe("0.95");
    expect(await field(page, manual.rateOf, 2).inputValue()).toBe("80");
    const asked = (await logged())
      .filter((entry) => entry.method === "GET" && entry.path.startsWith("/v1/accounting/prices/"))
      .map((entry) => entry.path);
    expect(asked.filter((path) => path.endsWith("2024-05-06"))).toEqual(["/v1/accounting/prices/EUR/2024-05-06"]);
  });
});
