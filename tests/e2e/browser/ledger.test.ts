// An account's ledger in a real browser against the service stand-in's books: the units it was
// moved in, the balance before the period per unit, the address as the page's settings, and a
// line opening its entry in the journal.
import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();
const ledger = en.accounting.ledger;
const books = JSON.parse(
  readFileSync(new URL("../../stand-ins/service/fixtures/books.json", import.meta.url), "utf8"),
) as Fixture;

beforeEach(async () => {
  await service.control("POST", "seed", books);
});

async function openPage(address: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${address}`);
  return page;
}

async function openLedger(address: string): Promise<Page> {
  const page = await openPage(address);
  await page.getByTestId("ledger-total").waitFor();
  return page;
}

/** An amount as digits, point and sign, whatever the locale groups with. */
const plain = (text: string | null) => (text ?? "").replace(/\u2212/g, "-").replace(/[^\d.-]/g, "");
const lastCell = async (page: Page, testId: string) =>
  plain(await page.getByTestId(testId).locator("td").last().textContent());
const query = (page: Page) => new URL(page.url()).searchParams.toString();

describe("the ledger of an account", () => {
  it("offers both units of an account moved in CHF and EUR, the opening counting only the unit's postings", async () => {
    const page = await openLedger("/accounting/ledger/3200?unit=EUR&from=2025-03-01");
    await page.getByRole("heading", { name: "3200 Handelserlöse" }).waitFor();
    const unit = page.getByLabel(en.accounting.unit);
    expect(await unit.locator("option").allTextContents()).toEqual(["CHF", "EUR"]);
    expect(await unit.inputValue()).toBe("EUR");
    // Before March 2025 the account took 1,000.50 EUR and 10,000.00 CHF on its credit side.
    expect(await page.getByTestId("ledger-opening").textContent()).toContain(
      ledger.balanceBefore.replace("{{date}}", "01.03.2025"),
    );
    expect(await lastCell(page, "ledger-opening")).toBe("-1000.50");
    await page.getByText(ledger.noMovement).waitFor();
    expect(await page.getByTestId("ledger-total").locator("td").first().textContent()).toBe(
      ledger.periodTotal.replace("{{unit}}", "EUR"),
    );
    expect(await lastCell(page, "ledger-total")).toBe("-1000.50");

    await unit.selectOption("CHF");
    await expect.poll(() => query(page)).toBe("from=2025-03-01");
    await expect.poll(() => lastCell(page, "ledger-opening")).toBe("-10000.00");
  });

  it("runs the balance from 0 without a from, one line per entry, and opens a line's entry in the journal", async () => {
    const page = await openLedger("/accounting/ledger/1020");
    expect(await page.getByTestId("ledger-opening").count()).toBe(0);
    expect(await page.getByLabel(en.accounting.unit).count()).toBe(0);
    const lines = page.getByTestId("ledger-line");
    expect(await lines.count()).toBe(9);
    const opening = lines.first();
    expect(await opening.locator("td").nth(3).textContent()).toBe("1021, 2800, 2801");
    expect(await opening.getByText("1021", { exact: true }).getAttribute("title")).toBe("Bank EUR");
    // The bank charges of March left the account in two lines of one entry.
    const charges = lines.filter({ hasText: "Bankspesen März" });
    expect((await charges.locator("td").allTextContents()).slice(4).map(plain)).toEqual(["", "15.00", "40494.00"]);
    expect(await lastCell(page, "ledger-total")).toBe("40499.34");

    await charges.click();
    await expect
      .poll(() => new URL(page.url()).pathname + new URL(page.url()).search)
      .toBe("/accounting/journal?open=e-6");
  });

  it("keeps the period in the address and leads back to the report it came from", async () => {
    const page = await openLedger("/accounting/ledger/1020?from=2024-03-01&back=balance-sheet");
    await page.getByLabel(en.accounting.period.to, { exact: true }).fill("2024-06-30");
    await expect.poll(() => query(page)).toBe("from=2024-03-01&back=balance-sheet&to=2024-06-30");
    await expect.poll(() => page.getByTestId("ledger-line").count()).toBe(2);
    expect(await lastCell(page, "ledger-opening")).toBe("29700.00");
    expect(await page.locator("a[href='/accounting/balance-sheet?at=2024-06-30']").textContent()).toBe(
      en.accounting.nav.balanceSheet,
    );

    await page.getByLabel(en.accounting.period.from, { exact: true }).fill("");
    await expect.poll(() => query(page)).toBe("back=balance-sheet&to=2024-06-30");
    await expect.poll(() => page.getByTestId("ledger-opening").count()).toBe(0);
  });

  it("draws a busy account's lines in view only, the running balance right to its last line", async () => {
    // Two years of daily card takings on 1020: 2,000 entries of 1.00 each on top of the books.
    const busy = structuredClone(books);
    const records = busy.tenants[0].records as { entries: unknown[] };
    for (let day = 0; day < 2000; day += 1) {
      const date = new Date(Date.UTC(2025, 0, 1) + Math.floor(day / 3) * 86_400_000).toISOString().slice(0, 10);
      records.entries.push({
        id: `e-busy-${day}`,
        number: 1000 + day,
        date,
        description: `Kartenzahlungen ${day}`,
        postings: [
          { account: "1020", unit: "CHF", debit: 100, credit: 0 },
          { account: "3200", unit: "CHF", debit: 0, credit: 100 },
        ],
      });
    }
    await service.control("POST", "seed", busy);
    const page = await openLedger("/accounting/ledger/1020");
    const lines = page.getByTestId("ledger-line");
    expect(await lines.count()).toBeLessThan(200);
    expect(await lastCell(page, "ledger-total")).toBe("42499.34");
    // Drawn in steps, frame by frame, the lines come to fill the view and run on below it.
    const drawnBelowView = () =>
      page.evaluate(() => {
        const drawn = document.querySelectorAll("[data-testid=ledger-line]");
        const view = document.querySelector("[data-testid=main-column]")!.getBoundingClientRect();
        return drawn[drawn.length - 1].getBoundingClientRect().bottom - view.bottom;
      });
    await expect.poll(drawnBelowView).toBeGreaterThan(0);

    await page.getByTestId("ledger-total").scrollIntoViewIfNeeded();
    await expect.poll(async () => plain(await lines.last().locator("td").first().textContent())).not.toBe("");
    await expect.poll(() => lines.last().locator("td").nth(2).textContent()).toBe("Kartenzahlungen 1999");
    expect(await lastCell(page, "ledger-total")).toBe(plain(await lines.last().locator("td").last().textContent()));
  });

  it("shows a failed load in place of the table", async () => {
    // Every request of the entries fails, however often the screen asks.
    await service.control("POST", "script", {
      count: 10,
      method: "GET",
      path: "/v1/accounting/entries",
      status: 403,
      body: { error: "common.forbidden" },
    });
    const page = await openPage("/accounting/ledger/1020");
    await page.getByText(en.errors.common.forbidden).waitFor();
    expect(await page.getByTestId("ledger-total").count()).toBe(0);
  });
});
