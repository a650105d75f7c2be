// The bank screen in a real browser against the service stand-in: camt.053 files chosen and
// classified, an IBAN linked to a ledger account, the new statements imported (their bodies in the
// request log), refused files and statements, and the gaps between statements.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";
import { zipBomb } from "./zipBombs";
import { camtDocument, paginatedDay } from "../../support/camtFixtures";

const browser = useSuiteBrowser();

const texts = en.accounting.bank;
const anna = "token-anna";
const IBAN = "CH9300762011623852957";
const IBAN_SHOWN = "CH93 0076 2011 6238 5295 7";

interface Day {
  day: string;
  sequence: number;
  opening: string;
  closing: string;
  entries?: string;
}

/** An entry known by the bank's own reference, or only by its number in the statement. */
const entry = (
  reference: string,
  amount: string,
  side: "CRDT" | "DBIT",
  day: string,
  kind: "AcctSvcrRef" | "NtryRef" = "AcctSvcrRef",
  info = "",
) =>
  `<Ntry><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>${side}</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>${day}</Dt></BookgDt><${kind}>${reference}</${kind}>` +
  (info && `<AddtlNtryInf>${info}</AddtlNtryInf>`) +
  `</Ntry>`;

const balance = (code: string, amount: string, day: string) =>
  `<Bal><Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>${day}</Dt></Dt></Bal>`;

/** A camt.053 document of one day of the IBAN. */
function camt({ day, sequence, opening, closing, entries = "" }: Day): Buffer {
  return Buffer.from(
    `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.04"><BkToCstmrStmt><Stmt>` +
      `<Id>S-${sequence}</Id><ElctrncSeqNb>${sequence}</ElctrncSeqNb><FrToDt><FrDtTm>${day}T00:00:00</FrDtTm><ToDtTm>${day}T23:59:59</ToDtTm></FrToDt>` +
      `<Acct><Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy></Acct>${balance("OPBD", opening, day)}${balance("CLBD", closing, day)}${entries}` +
      `</Stmt></BkToCstmrStmt></Document>`,
  );
}

const FIRST: Day = {
  day: "2024-03-01",
  sequence: 1,
  opening: "100.00",
  closing: "125.00",
  entries: entry("R-1", "30.00", "CRDT", "2024-03-01") + entry("R-2", "5.00", "DBIT", "2024-03-01"),
};

/** A camt.053 document holding its group header and no statement. */
const HEADER_ONLY = Buffer.from(
  `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt>` +
    `<GrpHdr><MsgId>M1</MsgId><CreDtTm>2024-03-02T06:00:00</CreDtTm></GrpHdr></BkToCstmrStmt></Document>`,
);

async function openBank(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: anna, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/bank`);
  await page.getByRole("heading", { name: texts.title, exact: true }).waitFor();
  return page;
}

const chooseFiles = (page: Page, files: { name: string; buffer: Buffer }[]) =>
  page
    .getByLabel(texts.chooseFiles)
    .setInputFiles(
      files.map((file) => ({ ...file, mimeType: file.name.endsWith(".zip") ? "application/zip" : "text/xml" })),
    );

const readStates = (page: Page) =>
  page.getByTestId("read-statements").locator("tbody tr td:last-child").allTextContents();

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function logged(method: string, path: string): Promise<Logged[]> {
  return ((await service.log()) as Logged[]).filter((request) => request.method === method && request.path === path);
}

const setUpBooks = () => service.call(anna, "POST", "/accounting/accounts/template?language=de");
const linkIban = () =>
  service.call(anna, "PUT", `/accounting/bank-accounts/${IBAN}`, { account: "1020", currency: "CHF" });

describe("the bank screen", () => {
  it("reads a statement of an unlinked IBAN, links the IBAN, imports the statement and knows it the next time", async () => {
    await setUpBooks();
    const page = await openBank();
    await page.getByText(texts.noAccounts).waitFor();

    await chooseFiles(page, [{ name: "2024-03-01.xml", buffer: camt(FIRST) }]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.unlinked]);
    await page.getByText(texts.linkFirst).waitFor();
    expect(
      await page.getByRole("button", { name: texts.importButton_other.replace("{{count}}", "0") }).isDisabled(),
    ).toBe(true);

    const row = page.getByTestId("bank-account").filter({ hasText: IBAN_SHOWN });
    await row.getByText(texts.notLinked).waitFor();
    await row.getByRole("button", { name: texts.link }).click();
    // The editor opens in its own row below the bank account's.
    const editor = page.getByTestId("bank-link-editor");
    await editor.getByText(texts.currencyHelp.replaceAll("{{currency}}", "CHF")).waitFor();
    await editor.getByLabel(texts.ledgerAccount).selectOption("1020");
    await editor.getByLabel(texts.name).fill("  Main account ");
    await editor.getByRole("button", { name: en.common.save }).click();
    await row.getByText("Main account").waitFor();
    await row.getByRole("link", { name: "1020 Bank" }).waitFor();
    expect((await logged("PUT", `/v1/accounting/bank-accounts/${IBAN}`)).map((request) => request.body)).toEqual([
      { account: "1020", currency: "CHF", name: "Main account" },
    ]);

    await expect.poll(() => readStates(page)).toEqual([texts.states.new]);
    await page.getByRole("button", { name: texts.importButton_one.replace("{{count}}", "1") }).click();
    await expect.poll(() => readStates(page)).toEqual([texts.states.already]);
    await page.getByText("1 of 1").waitFor();
    const [posted] = await logged("POST", "/v1/accounting/bank-statements");
    expect(posted.body).toEqual({
      iban: IBAN,
      currency: "CHF",
      from: "2024-03-01",
      to: "2024-03-01",
      sequence: 1,
      statementId: "S-1",
      fileName: "2024-03-01.xml",
      opening: 10000,
      closing: 12500,
      transactions: [
        { id: "R-1", amount: 3000, bookingDate: "2024-03-01", details: [] },
        { id: "R-2", amount: -500, bookingDate: "2024-03-01", details: [] },
      ],
    });

    await row.getByText("01.03.2024 · no. 1").waitFor();
    await row.getByText("Bank minus books: CHF 125.00").waitFor();
    await row.getByRole("link", { name: en.accounting.reconcile.toDo_other.replace("{{count}}", "2") }).waitFor();

    await chooseFiles(page, [{ name: "again.xml", buffer: camt(FIRST) }]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.already]);
    expect(await logged("POST", "/v1/accounting/bank-statements")).toHaveLength(1);
  });

  it("reads a file chosen again after it was corrected, under the chooser's own button and the chosen name", async () => {
    await setUpBooks();
    const page = await openBank();
    await page.getByText(texts.noAccounts).waitFor();
    await chooseFiles(page, [{ name: "März.xml", buffer: Buffer.from("<Document>") }]);
    await page.getByTestId("file-problem").waitFor();
    // Emptied after reading: the browser reports the same file chosen again as a new choice.
    expect(await page.getByLabel(texts.chooseFiles).inputValue()).toBe("");
    await chooseFiles(page, [{ name: "März.xml", buffer: camt(FIRST) }]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.unlinked]);
    expect(await page.getByTestId("file-problem").count()).toBe(0);
    expect(await page.getByRole("button", { name: texts.chooseFiles, exact: true }).count()).toBe(1);
    expect(await page.getByTestId("chosen-files").textContent()).toBe("März.xml");
  });

  it(
    "shows the problem of each refused file and imports a statement chosen twice once",
    { timeout: 90_000 },
    async () => {
      await setUpBooks();
      await linkIban();
      const page = await openBank();
      await chooseFiles(page, [
        { name: "notes.xml", buffer: Buffer.from("these are notes, not <xml") },
        { name: "broken.zip", buffer: Buffer.from("PK\u0003\u0004 cut off") },
        { name: "day.xml", buffer: camt(FIRST) },
        { name: "copy.xml", buffer: camt(FIRST) },
        { name: "bomb.zip", buffer: zipBomb("day.xml:100") },
      ]);
      await expect
        .poll(() => page.getByTestId("file-problem").allTextContents())
        .toEqual([
          `notes.xml: ${texts.problems.notXml}`,
          `broken.zip: ${texts.problems.zip}`,
          `bomb.zip: ${texts.problems.tooLarge.replace("{{size}}", "64")}`,
        ]);
      await expect.poll(() => readStates(page)).toEqual([texts.states.new, texts.states.duplicate]);
      await page.getByRole("button", { name: texts.importButton_one.replace("{{count}}", "1") }).click();
      await expect.poll(() => readStates(page)).toEqual([texts.states.already, texts.states.already]);
      expect((await logged("POST", "/v1/accounting/bank-statements")).map((request) => request.body?.fileName)).toEqual(
        ["day.xml"],
      );
    },
  );

  it("says that a file chosen alone holds no statement when it has only its group header", async () => {
    await setUpBooks();
    const page = await openBank();
    await chooseFiles(page, [{ name: "empty.xml", buffer: HEADER_ONLY }]);
    await expect
      .poll(() => page.getByTestId("file-problem").allTextContents())
      .toEqual([`empty.xml: ${texts.problems.noStatement}`]);
    expect(await page.getByTestId("read-statements").count()).toBe(0);
  });

  it("names a file that holds no statement and imports the statement chosen with it", async () => {
    await setUpBooks();
    await linkIban();
    const page = await openBank();
    await chooseFiles(page, [
      { name: "empty.xml", buffer: HEADER_ONLY },
      { name: "day.xml", buffer: camt(FIRST) },
    ]);
    await expect
      .poll(() => page.getByTestId("file-problem").allTextContents())
      .toEqual([`empty.xml: ${texts.problems.noStatement}`]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.new]);
    await page.getByRole("button", { name: texts.importButton_one.replace("{{count}}", "1") }).click();
    await expect.poll(() => readStates(page)).toEqual([texts.states.already]);
    expect((await logged("POST", "/v1/accounting/bank-statements")).map((request) => request.body?.fileName)).toEqual([
      "day.xml",
    ]);
  });

  it("shows a statement the service refuses in its row, imports the next, and warns of the gaps left", async () => {
    await setUpBooks();
    await linkIban();
    const stored = {
      iban: IBAN,
      currency: "CHF",
      from: "2024-03-01",
      to: "2024-03-01",
      sequence: 1,
      opening: 0,
      closing: 10000,
      transactions: [{ id: "A", amount: 10000, bookingDate: "2024-03-01" }],
    };
    await service.call(anna, "POST", "/accounting/bank-statements", stored);
    await service.control("DELETE", "log");
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/accounting/bank-statements",
      status: 400,
      body: { error: "accounting.statementUnbalanced" },
    });
    const page = await openBank();

    await chooseFiles(page, [
      { name: "day2.xml", buffer: camt({ day: "2024-03-02", sequence: 2, opening: "100.00", closing: "100.00" }) },
      { name: "day4.xml", buffer: camt({ day: "2024-03-04", sequence: 4, opening: "112.50", closing: "112.50" }) },
    ]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.new, texts.states.new]);
    await page.getByText(texts.gapsAfter_one.replace("{{count}}", "1")).waitFor();
    await page.getByText("statement no. 3 missing").waitFor();

    await page.getByRole("button", { name: texts.importButton_other.replace("{{count}}", "2") }).click();
    await expect.poll(() => readStates(page)).toEqual([en.errors.accounting.statementUnbalanced, texts.states.already]);
    expect((await logged("POST", "/v1/accounting/bank-statements")).map((request) => request.body?.sequence)).toEqual([
      2, 4,
    ]);

    const gaps = page.getByTestId("stored-gaps");
    await gaps.getByText(texts.gapsTitle_one.replace("{{count}}", "1")).waitFor();
    await gaps.getByText("statements no. 2 to 3 missing · CHF 12.50 not accounted for").waitFor();
  });

  it("imports a day written over three messages as one statement once all its pages are chosen", async () => {
    await setUpBooks();
    await linkIban();
    const stored = (from: string, sequence: number, opening: number, closing: number) => ({
      iban: IBAN,
      currency: "CHF",
      from,
      to: from,
      sequence,
      opening,
      closing,
      transactions: [],
    });
    await service.call(anna, "POST", "/accounting/bank-statements", stored("2024-03-01", 1, 10000, 10000));
    await service.call(anna, "POST", "/accounting/bank-statements", stored("2024-03-03", 3, 16000, 16000));
    await service.control("DELETE", "log");
    const page = await openBank();
    await page.getByTestId("stored-gaps").getByText("statement no. 2 missing").waitFor();

    const credit = (reference: string, amount: string) => ({
      amount,
      side: "CRDT" as const,
      bookingDate: "2024-03-02",
      servicerRef: reference,
    });
    const base = {
      id: "S-2",
      sequence: 2,
      created: "2024-03-03T05:00:00",
      period: { from: "2024-03-02", to: "2024-03-02" },
      iban: IBAN,
      currency: "CHF",
    };
    const [first, second, third] = paginatedDay(base, 10000, [
      [credit("R-1", "10.00")],
      [credit("R-2", "20.00"), credit("R-3", "25.00")],
      [credit("R-4", "5.00")],
    ]).map((one, index) => ({
      name: `day2-${index + 1}.xml`,
      buffer: Buffer.from(camtDocument("08", [one], `M-${index + 1}`)),
    }));
    const importButton = (count: number) =>
      page.getByRole("button", {
        name: (count === 1 ? texts.importButton_one : texts.importButton_other).replace("{{count}}", String(count)),
      });

    await chooseFiles(page, [first, third]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.pageMissing, texts.states.pageMissing]);
    await page.getByText(texts.pagesTogether).waitFor();
    expect(await importButton(0).isDisabled()).toBe(true);

    await chooseFiles(page, [third, first, second]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.new]);
    expect(await page.getByText(texts.gapsAfter_one.replace("{{count}}", "1")).count()).toBe(0);
    await importButton(1).click();
    await expect.poll(() => readStates(page)).toEqual([texts.states.already]);
    const posted = (await logged("POST", "/v1/accounting/bank-statements")).map((request) => request.body);
    expect(
      posted.map((body) => [body?.opening, body?.closing, (body?.transactions as { id: string }[]).map((tx) => tx.id)]),
    ).toEqual([[10000, 16000, ["R-1", "R-2", "R-3", "R-4"]]]);
    await expect.poll(() => page.getByTestId("stored-gaps").count()).toBe(0);

    await chooseFiles(page, [second]);
    await expect.poll(() => readStates(page)).toEqual([texts.states.already]);
  });

  it("shows a failed load of the bank accounts in place of the page", async () => {
    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/accounting/bank-accounts",
      status: 500,
      body: { error: "common.internal" },
    });
    const page = await openBank();
    await page.getByText(en.errors.common.internal).waitFor();
    expect(await page.getByLabel(texts.chooseFiles).count()).toBe(0);
  });
});

describe("two statements numbering their entries from 1, booked, one reversed and booked again", () => {
  const reconcile = en.accounting.reconcile;
  // Each day's statement numbers its one entry 1 and carries no bank reference.
  const third: Day = {
    day: "2026-03-03",
    sequence: 1,
    opening: "0",
    closing: "150.00",
    entries: entry("1", "150.00", "CRDT", "2026-03-03", "NtryRef", "Order 150"),
  };
  const fourth: Day = {
    day: "2026-03-04",
    sequence: 2,
    opening: "150.00",
    closing: "370.00",
    entries: entry("1", "220.00", "CRDT", "2026-03-04", "NtryRef", "Order 220"),
  };
  const row = (page: Page, info: string) => page.getByTestId("reconcile-row").filter({ hasText: info });
  const bankBalance = async () => {
    const { lines } = (await service.call(anna, "GET", "/accounting/trial-balance")).body as {
      lines: { accountNo: string; balance: number }[];
    };
    return lines.find((line) => line.accountNo === "1020")?.balance;
  };

  async function book(page: Page, info: string, date: string, account: string) {
    await row(page, info).getByRole("button", { name: reconcile.book }).click();
    const form = page.getByTestId("book-form");
    await form.getByLabel(en.accounting.account, { exact: true }).fill(account);
    // Tab takes the suggestion and closes its list, which would lie over the button.
    await form.getByLabel(en.accounting.account, { exact: true }).press("Tab");
    await form.getByRole("button", { name: reconcile.bookOn.replace("{{date}}", date) }).click();
    await form.waitFor({ state: "detached" });
  }

  it("gives each its own source, and a reversed booking leaves its transaction to be booked again", async () => {
    await setUpBooks();
    await linkIban();
    const page = await openBank();
    await chooseFiles(page, [
      { name: "2026-03-03.xml", buffer: camt(third) },
      { name: "2026-03-04.xml", buffer: camt(fourth) },
    ]);
    await page.getByRole("button", { name: texts.importButton_other.replace("{{count}}", "2") }).click();
    await expect.poll(() => readStates(page)).toEqual([texts.states.already, texts.states.already]);
    const ids = (await logged("POST", "/v1/accounting/bank-statements")).map(
      (request) => (request.body?.transactions as { id: string }[])[0].id,
    );
    expect(ids).toEqual(["2026-03-03:1", "2026-03-04:1"]);

    await page.goto(`${inject("pageOrigin")}/accounting/bank/${IBAN}`);
    await page.getByText(reconcile.summary_other.replace("{{open}}", "2").replace("{{count}}", "2")).waitFor();
    await page.getByLabel(reconcile.onlyOpen).uncheck();
    await book(page, "Order 150", "03.03.2026", "3200");
    await row(page, "Order 150").getByText(reconcile.booked).waitFor();
    // The other day's entry 1 stays open: it is another transaction.
    await row(page, "Order 220").getByRole("button", { name: reconcile.book }).waitFor();
    await book(page, "Order 220", "04.03.2026", "3200");
    await row(page, "Order 220").getByText(reconcile.booked).waitFor();
    const sources = (await logged("POST", "/v1/accounting/entries")).map((request) => request.body?.source);
    expect(sources).toEqual([`import:bank:${IBAN}:2026-03-03_3A1`, `import:bank:${IBAN}:2026-03-04_3A1`]);
    expect(await bankBalance()).toBe(37000);

    const entries = (await service.call(anna, "GET", "/accounting/entries")).body as { id: string; source?: string }[];
    const first = entries.find((candidate) => candidate.source === sources[0]);
    await service.call(anna, "POST", `/accounting/entries/${first?.id}/reverse`);
    await page.reload();
    await page.getByText(reconcile.summary_other.replace("{{open}}", "1").replace("{{count}}", "2")).waitFor();
    expect(await bankBalance()).toBe(22000);

    await page.getByLabel(reconcile.onlyOpen).uncheck();
    await book(page, "Order 150", "03.03.2026", "3400");
    await row(page, "Order 150").getByText(reconcile.matched).waitFor();
    await page.getByText(reconcile.summary_other.replace("{{open}}", "0").replace("{{count}}", "2")).waitFor();
    const again = (await logged("POST", "/v1/accounting/entries")).at(-1)?.body;
    expect(again).toEqual({
      date: "2026-03-03",
      description: "Order 150",
      postings: [
        { account: "1020", debit: 15000, credit: 0 },
        { account: "3400", debit: 0, credit: 15000 },
      ],
    });
    const [match] = await logged("POST", "/v1/accounting/bank-matches");
    expect(match.body).toMatchObject({ iban: IBAN, transactionId: "2026-03-03:1" });
    expect(await bankBalance()).toBe(37000);
  }, 120_000);
});
