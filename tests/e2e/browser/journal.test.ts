// The journal in a real browser against the stand-in's books: the search words, an entry opened
// from its address beyond the first page, reversing an entry, copying one into a new entry, and
// attaching and detaching a supporting file; and the entry picker.
import { describe, expect, inject, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { PDFDocument } from "pdf-lib";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import type { Fixture } from "../../stand-ins/service/store";
import { harnessUrl, service, useSuiteBrowser } from "./browser";
import { holdReads, type HeldReads } from "./heldReads";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const journal = en.accounting.journal;
const manual = en.accounting.manualEntry;

type BookEntry = (typeof books.tenants)[number]["records"]["entries"][number];

interface BooksChanges {
  entries?: BookEntry[];
  /** Adds calendar fiscal years from 2026 to this year, so that a reversal dated today is booked. */
  yearsToToday?: boolean;
}

/** The books fixture with further entries and years. */
async function seedBooks({ entries = [], yearsToToday = false }: BooksChanges = {}): Promise<void> {
  const fixture = structuredClone(books) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.entries.push(...(entries as unknown as typeof records.entries));
  if (yearsToToday) {
    for (let year = 2026; year <= new Date().getUTCFullYear(); year++) {
      records.fiscalYears.push({
        id: `${year}-01-01`,
        start: `${year}-01-01`,
        end: `${year}-12-31`,
        status: "open",
        history: [],
        closings: 0,
      });
    }
  }
  await service.control("POST", "seed", fixture);
}

async function openJournal(address = "/accounting/journal", before?: (page: Page) => Promise<void>): Promise<Page> {
  const page = await browser.context.newPage();
  await before?.(page);
  await installNativeFake(page, { token: "token-anna", signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${address}`);
  await page.getByRole("heading", { name: journal.title, exact: true }).waitFor();
  return page;
}

const rows = (page: Page) => page.getByTestId("journal-row");
const row = (page: Page, id: string) => page.locator(`#entry-${id}`);
const shownNumbers = (page: Page) => rows(page).locator("td:nth-child(2)").allTextContents();
const found = (count: number) =>
  (count === 1 ? journal.found_one : journal.found_other).replace("{{count}}", String(count));
const detail = (page: Page) => page.getByTestId("entry-detail");

/** The element lies wholly in the window. */
const inView = (element: Locator) =>
  element.evaluate((shown) => {
    const box = shown.getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  });

/** Scrolls the journal's list, and the page around it, to its start or its end. */
async function scrollTo(page: Page, where: "start" | "end"): Promise<void> {
  await page.evaluate((toEnd) => {
    for (let node = document.querySelector("table")?.parentElement; node; node = node.parentElement)
      node.scrollTop = toEnd ? node.scrollHeight : 0;
    window.scrollTo(0, toEnd ? document.body.scrollHeight : 0);
  }, where === "end");
}

/** Entries of 2024 named "Barverkauf", numbered from 100. */
const sales = (count: number): BookEntry[] =>
  Array.from({ length: count }, (_, index) => ({
    id: `g-${index}`,
    number: 100 + index,
    date: new Date(Date.UTC(2024, 0, 1) + index * 86_400_000).toISOString().slice(0, 10),
    description: `Barverkauf ${index}`,
    postings: [
      { account: "1020", unit: "CHF", debit: 1000 + index, credit: 0 },
      { account: "3200", unit: "CHF", debit: 0, credit: 1000 + index },
    ],
  }));

describe("the journal", () => {
  it("starts on the last fiscal year when today lies in none, and narrows by a day, a month and an amount", async () => {
    await seedBooks();
    const page = await openJournal();
    await page.getByText(found(3)).waitFor();
    expect(await shownNumbers(page)).toEqual(["14", "13", "12"]);

    await page.getByLabel(journal.year).selectOption({ label: journal.allYears });
    await page.getByText(found(14)).waitFor();
    const cases: [string, string[]][] = [
      ["12.3.2024", ["6", "5"]],
      ["miete 02.2024", ["3"]],
      ["2'800.00", ["10", "9", "3"]],
      ["2800", ["10", "9", "3", "1"]],
      ["15.00", ["6"]],
      ["2024-07 gold", ["8"]],
    ];
    for (const [words, numbers] of cases) {
      await page.getByLabel(journal.search).fill(words);
      await expect.poll(() => shownNumbers(page), { message: words }).toEqual(numbers);
    }
  });

  it("asks the entries first and the account names last, and shows the list before the names are in", async () => {
    await seedBooks();
    let reads!: HeldReads;
    const page = await openJournal("/accounting/journal", async (opened) => {
      reads = await holdReads(opened, "/accounting/");
    });
    // Four slots: the page's other reads wait behind these four.
    await expect.poll(() => reads.sent.length).toBe(4);
    await page.waitForTimeout(200);
    expect(reads.sent[0]).toBe("/accounting/entries");
    expect([...reads.sent].sort()).toEqual([
      "/accounting/attachments",
      "/accounting/currencies",
      "/accounting/entries",
      "/accounting/fiscal-years",
    ]);
    for (const path of [
      "/accounting/entries",
      "/accounting/attachments",
      "/accounting/fiscal-years",
      "/accounting/currencies",
      "/accounting/units",
      "/accounting/units?deleted=true",
    ]) {
      await reads.release(path);
    }
    await page.getByText(found(3)).waitFor();
    expect(reads.sent.slice(4)).toEqual([
      "/accounting/units",
      "/accounting/units?deleted=true",
      "/accounting/accounts",
    ]);
    await reads.releaseAll();
    await page.close();
  });

  it("opens an entry of its address beyond the first page, shows the rows up to it and scrolls to it", async () => {
    const extra = sales(300);
    await seedBooks({ entries: extra });
    // The year that the entry's date lies in, sorted as the journal sorts: newest first.
    const year = [...books.tenants[0].records.entries, ...extra]
      .filter((entry) => entry.date >= "2023-07-01" && entry.date <= "2024-12-31")
      .sort((a, b) => (a.date === b.date ? b.number - a.number : a.date < b.date ? 1 : -1));
    const wanted = year[250];
    const more = (left: number) =>
      page.getByRole("button", { name: journal.more_other.replace("{{count}}", String(left)) });

    const page = await openJournal(`/accounting/journal?open=${wanted.id}`);
    await detail(page).waitFor();
    await more(year.length - 251).waitFor();
    expect(await page.locator(`#entry-${wanted.id} + tr`).getByTestId("entry-detail").count()).toBe(1);
    await expect.poll(() => inView(row(page, wanted.id))).toBe(true);
    // Drawn are the rows in and near the view, not the 251 shown.
    expect(await rows(page).count()).toBeLessThan(251);

    // The last page holds the rest: no more button, and the last row reached at the list's end.
    await more(year.length - 251).click();
    const anyMore = new RegExp(`^${journal.more_other.replace("{{count}}", "\\d+")}$`);
    await expect.poll(() => page.getByRole("button", { name: anyMore }).count()).toBe(0);
    const last = row(page, year[year.length - 1].id);
    await expect.poll(async () => (await scrollTo(page, "end"), await last.count()) > 0 && inView(last)).toBe(true);
  });

  it("keeps the open entry drawn with its focus and state wherever the view goes", async () => {
    const extra = sales(300);
    await seedBooks({ entries: extra });
    const page = await openJournal("/accounting/journal?open=g-150");
    await detail(page).getByRole("button", { name: manual.reverse }).click();
    await detail(page).getByText(manual.reverseQuestion).waitFor();
    const cancel = detail(page).getByRole("button", { name: en.common.cancel });
    await cancel.focus();

    await scrollTo(page, "start");
    await expect.poll(() => inView(rows(page).first())).toBe(true);
    expect(await inView(row(page, "g-150"))).toBe(false);
    expect(await cancel.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.press("Enter");
    await expect.poll(() => detail(page).getByText(manual.reverseQuestion).count()).toBe(0);
    expect(await detail(page).getByRole("button", { name: manual.reverse }).count()).toBe(1);
  });

  it("opens an entry of its address that lies in no fiscal year among the entries outside the years", async () => {
    const early: BookEntry = {
      id: "e-early",
      number: 99,
      date: "2023-06-15",
      description: "Gründungskosten",
      postings: [
        { account: "6000", unit: "CHF", debit: 50000, credit: 0 },
        { account: "1020", unit: "CHF", debit: 0, credit: 50000 },
      ],
    };
    await seedBooks({ entries: [early] });
    const page = await openJournal("/accounting/journal?open=e-early");
    await page.locator("#entry-e-early + tr").getByTestId("entry-detail").waitFor();
    expect(await page.getByLabel(journal.year).inputValue()).toBe("outside");
    expect(await shownNumbers(page)).toEqual(["99"]);
  });

  it("reverses an entry after asking, notes both sides and offers no reversal of a reversal", async () => {
    await seedBooks({ yearsToToday: true });
    const page = await openJournal("/accounting/journal?open=e-3");
    await detail(page).getByRole("button", { name: manual.reverse }).click();
    await detail(page).getByText(manual.reverseQuestion).waitFor();
    expect(await detail(page).getByRole("button", { name: manual.copy }).count()).toBe(0);
    await detail(page).getByRole("button", { name: manual.reverseConfirm }).click();
    await detail(page)
      .getByText(/^Reversed by entry no\. 15 of .+\.$/)
      .waitFor();
    expect(await detail(page).getByRole("button", { name: manual.reverse }).count()).toBe(0);
    const posts = (await service.log()).filter((entry) => entry.method === "POST");
    expect(posts).toMatchObject([{ path: "/v1/accounting/entries/e-3/reverse" }]);
    expect((posts[0] as { body?: unknown }).body).toBeUndefined();

    await row(page, "e-10").click();
    await detail(page)
      .getByText(/^Reverses entry no\. 9 of .+\.$/)
      .waitFor();
    expect(await detail(page).getByRole("button", { name: manual.reverse }).count()).toBe(0);
    expect(await page.getByTestId("entry-detail").count()).toBe(1);
  });

  it("shows the service's refusal of a reversal in the entry", async () => {
    await seedBooks({ yearsToToday: true });
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/accounting/entries/e-2/reverse",
      status: 409,
      body: { error: "accounting.vatSettlement" },
    });
    const page = await openJournal("/accounting/journal?open=e-2");
    await detail(page).getByRole("button", { name: manual.reverse }).click();
    await detail(page).getByRole("button", { name: manual.reverseConfirm }).click();
    await detail(page).getByText(en.errors.accounting.vatSettlement).waitFor();
    expect(await detail(page).getByText(manual.reverseQuestion).count()).toBe(1);
  });

  it("copies an entry in another currency into a new entry", async () => {
    await seedBooks();
    const page = await openJournal("/accounting/journal?open=e-7");
    await detail(page).getByRole("button", { name: manual.copy }).click();
    await page.getByRole("heading", { name: manual.title, exact: true }).waitFor();
    expect(new URL(page.url()).pathname).toBe("/accounting/journal/new");
    const field = (label: string, line: number) =>
      page.getByLabel(label.replace("{{line}}", String(line)), { exact: true });
    await expect
      .poll(() => page.getByLabel(journal.description, { exact: true }).inputValue())
      .toBe("Lieferantenzahlung in Euro");
    const lines = await Promise.all(
      [1, 2].map(async (line) => [
        await field(manual.accountOf, line).inputValue(),
        await field(manual.debitOf, line).inputValue(),
        await field(manual.creditOf, line).inputValue(),
        await field(manual.unitOf, line).inputValue(),
        await field(manual.rateOf, line).inputValue(),
      ]),
    );
    expect(lines).toEqual([
      ["2000 Verbindlichkeiten aus Lieferungen und Leistungen", "2500.00", "", "EUR", "0.96"],
      ["1021 Bank EUR", "", "2500.00", "EUR", "0.96"],
    ]);
  });

  it("attaches a file, shows it, detaches it, and keeps the count in the list", async () => {
    await seedBooks();
    const page = await openJournal("/accounting/journal?open=e-2");
    const files = detail(page).getByTestId("entry-files");
    await files.getByText(journal.noFiles).waitFor();
    const document = await PDFDocument.create();
    document.addPage();
    const pdf = {
      name: "Rechnung  Sägerei .pdf",
      mimeType: "application/pdf",
      buffer: Buffer.from(await document.save()),
    };

    await files.getByLabel(journal.attach).setInputFiles(pdf);
    await files.getByRole("button", { name: "Rechnung Sägerei.pdf" }).waitFor();
    await files.getByText("1 KB").waitFor();
    await expect.poll(() => row(page, "e-2").locator("td").nth(4).textContent()).toBe("1");
    const attached = (await service.log()).filter(
      (entry) => entry.method === "POST" && entry.path === "/v1/accounting/entries/e-2/attachments",
    );
    expect(attached).toMatchObject([
      { body: { name: "Rechnung Sägerei.pdf", type: "application/pdf", size: pdf.buffer.length } },
    ]);

    await files.getByRole("button", { name: "Rechnung Sägerei.pdf" }).click();
    await page.getByTestId("attachment-viewer").waitFor();
    await files.getByRole("button", { name: journal.detach }).click();
    await files.getByText(journal.noFiles).waitFor();
    expect(await page.getByTestId("attachment-viewer").count()).toBe(0);
    await expect.poll(() => row(page, "e-2").locator("td").nth(4).textContent()).toBe("");
  });

  it("refuses a choice of files that holds one above 20 MB before sending anything", async () => {
    await seedBooks();
    const page = await openJournal("/accounting/journal?open=e-2");
    const files = detail(page).getByTestId("entry-files");
    await files.getByText(journal.noFiles).waitFor();
    // Made in the page: the big file need not travel through the driver.
    await files.getByLabel(journal.attach).evaluate((input: HTMLInputElement) => {
      const chosen = new DataTransfer();
      chosen.items.add(new File(["png"], "klein.png", { type: "image/png" }));
      chosen.items.add(new File([new Uint8Array(20 * 1024 * 1024 + 1)], "gross.pdf", { type: "application/pdf" }));
      input.files = chosen.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await files.getByText(en.errors.accounting.fileTooLarge).waitFor();
    expect((await service.log()).filter((entry) => entry.method === "POST")).toEqual([]);
  });
});

describe("the journal's filters in its address", () => {
  const filesFilter = (page: Page) => page.getByRole("combobox", { name: journal.files });
  const leave: Record<string, (page: Page) => Promise<void>> = {
    "New entry": (page) => page.getByRole("link", { name: manual.new }).click(),
    "Copy to a new entry": async (page) => {
      await rows(page).first().click();
      await detail(page).getByRole("button", { name: manual.copy }).click();
    },
    "the side bar's Home": (page) => page.getByTestId("side-bar").getByRole("link", { name: en.layout.home }).click(),
  };

  it.each([
    ["New entry", "", "2023-07-01", "miete", "without", "?year=2023-07-01&q=miete&files=without", ["10", "9", "3"]],
    ["Copy to a new entry", "", "", "spesen", "all", "?year=all&q=spesen", ["13", "6"]],
    ["the side bar's Home", "", "outside", "", "without", "?year=outside&files=without", []],
    ["Copy to a new entry", "?open=e-6", "", "spesen", "all", "?year=all&q=spesen", ["13", "6"]],
  ])(
    "comes back from %s to the journal opened at %j with the year %j, the search %j and the files %j as they were left",
    async (way, start, year, words, files, query, numbers) => {
      await seedBooks();
      const page = await openJournal(`/accounting/journal${start}`);
      await rows(page).first().waitFor();
      const steps = await page.evaluate(() => history.length);
      await page.getByLabel(journal.year).selectOption(year);
      await page.getByLabel(journal.search).click();
      await page.keyboard.type(words);
      await filesFilter(page).selectOption(files);
      await expect.poll(() => new URL(page.url()).search).toBe(query);
      expect(await page.evaluate(() => history.length)).toBe(steps);

      await leave[way](page);
      await page.getByRole("heading", { name: journal.title, exact: true }).waitFor({ state: "detached" });
      await page.goBack();
      await page.getByText(found(numbers.length)).waitFor();
      expect(await shownNumbers(page)).toEqual(numbers);
      expect(await page.getByLabel(journal.year).inputValue()).toBe(year);
      expect(await page.getByLabel(journal.search).inputValue()).toBe(words);
      expect(await filesFilter(page).inputValue()).toBe(files);
    },
  );

  it.each([
    [
      "a fiscal year wins over the last year",
      "?year=2023-07-01",
      "2023-07-01",
      "",
      ["11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"],
    ],
    ["all years", "?year=all&q=bankspesen", "", "bankspesen", ["13", "6"]],
    [
      "a year that no fiscal year starts on leaves it to the starting rule",
      "?year=2024-01-01",
      "2025-01-01",
      "",
      ["14", "13", "12"],
    ],
    ["a search alone keeps the starting rule's year", "?q=spesen", "2025-01-01", "spesen", ["13"]],
    ["the entry to open wins over the year", "?open=e-6&year=2025-01-01&q=spesen", "2023-07-01", "spesen", ["6"]],
  ])("starts from its address: %s", async (_case, query, year, words, numbers) => {
    await seedBooks();
    const page = await openJournal(`/accounting/journal${query}`);
    await page.getByText(found(numbers.length)).waitFor();
    expect(await shownNumbers(page)).toEqual(numbers);
    expect(await page.getByLabel(journal.year).inputValue()).toBe(year);
    expect(await page.getByLabel(journal.search).inputValue()).toBe(words);
  });

  it("reloads its entry to open in the entry's year with the search, and after a year is chosen reloads that year", async () => {
    await seedBooks();
    const page = await openJournal("/accounting/journal?open=e-6&year=2025-01-01");
    const openedDetail = page.locator("#entry-e-6 + tr").getByTestId("entry-detail");
    await openedDetail.waitFor();
    await page.getByLabel(journal.search).click();
    await page.keyboard.type("spesen");
    await expect.poll(() => new URL(page.url()).search).toBe("?open=e-6&year=2025-01-01&q=spesen");

    await page.reload();
    await openedDetail.waitFor();
    expect(await shownNumbers(page)).toEqual(["6"]);
    expect(await page.getByLabel(journal.year).inputValue()).toBe("2023-07-01");
    expect(await page.getByLabel(journal.search).inputValue()).toBe("spesen");

    await page.getByLabel(journal.year).selectOption({ label: journal.allYears });
    await expect.poll(() => new URL(page.url()).search).toBe("?year=all&q=spesen");
    await page.reload();
    await page.getByText(found(2)).waitFor();
    expect(await shownNumbers(page)).toEqual(["13", "6"]);
    expect(await page.getByLabel(journal.year).inputValue()).toBe("");
    expect(await detail(page).count()).toBe(0);
  });
});

describe("the entry picker", () => {
  it("searches every year from its initial words with the focus in the field, lists 20 matches and picks one", async () => {
    await seedBooks({ entries: sales(25) });
    const page = await browser.context.newPage();
    await installNativeFake(page, signedInAs("token-anna"));
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(harnessUrl({ probe: "entryPicker", q: "barverkauf" }));
    const take = page.getByRole("button", { name: "Take it" });
    await page.getByText(found(25)).waitFor();
    expect(await take.count()).toBe(20);
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement).value)).toBe("barverkauf");

    await page.getByLabel(journal.search).fill("miete");
    await expect.poll(() => take.count()).toBe(3);
    await take.first().click();
    await page.getByTestId("picked").getByText("10").waitFor();
    await page.getByRole("button", { name: en.common.cancel }).click();
    await page.getByTestId("picked").getByText("cancelled").waitFor();
  });
});
