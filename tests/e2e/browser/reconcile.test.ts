// The reconciliation of one bank account in a real browser against the service stand-in: a
// transaction matched with an entry and the match undone, one booked on two accounts, one paying
// an invoice by its reference, the reconciled-until day, and a refusal shown in its row.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { camtDocument, type CamtDetail } from "../../support/camtFixtures";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake } from "./nativeFake";
import { rowsDrawnBy, watchReactCommits } from "./rowDraws";

const browser = useSuiteBrowser();

const texts = en.accounting.reconcile;
const anna = "token-anna";
const IBAN = "CH9300762011623852957";

const account = (number: string, name: string, type: string, extra: object = {}) => ({
  id: `a-${number}`,
  number,
  name,
  type,
  revision: 1,
  ...extra,
});
const line = (number: string, side: "debit" | "credit", amount: number) => ({ account: number, [side]: amount });

// February: capital of 100.00 in the books and a deposit of 100.00 at the bank, so the books agree
// with February's closing. March: a phone bill booked from the bank, the rent with its entry in the
// journal, a second phone bill and an invoice paid, all open; an entry of rent and phone together.
const fixture = {
  tenants: [
    {
      id: "t-bank",
      tenant: {
        name: "Alpenblick GmbH",
        country: "CH",
        accountingCurrency: "CHF",
        modules: ["accounting", "billing"],
        defaultLanguage: "en",
      },
      users: [
        { userId: "u-anna", email: "anna@alpenblick.example", givenName: "Anna", groups: ["admin"], tokens: [anna] },
      ],
      records: {
        accounts: [
          account("1020", "Bank", "asset"),
          account("1100", "Debtors", "asset", { role: "debtors" }),
          account("2800", "Capital", "equity"),
          account("6500", "Telephone", "expense"),
          account("6510", "Internet", "expense"),
          account("6000", "Rent", "expense"),
        ],
        entries: [
          {
            id: "e-1",
            number: 1,
            date: "2024-02-01",
            description: "Capital",
            postings: [line("1020", "debit", 10000), line("2800", "credit", 10000)],
          },
          {
            id: "e-2",
            number: 2,
            date: "2024-03-02",
            description: "Swisscom · February",
            source: `import:bank:${IBAN}:T0`,
            postings: [line("6500", "debit", 4000), line("1020", "credit", 4000)],
          },
          {
            id: "e-3",
            number: 3,
            date: "2024-03-05",
            description: "Rent March · Landlord",
            postings: [line("6000", "debit", 8000), line("1020", "credit", 8000)],
          },
          {
            id: "e-4",
            number: 4,
            date: "2024-03-08",
            description: "Rent and phone",
            postings: [line("6000", "debit", 13000), line("1020", "credit", 13000)],
          },
        ],
        bankAccounts: [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF", name: "Main account" }],
        bankStatements: [
          {
            id: "s-feb",
            iban: IBAN,
            currency: "CHF",
            from: "2024-02-01",
            to: "2024-02-29",
            opening: 0,
            closing: 10000,
            transactions: [{ id: "TF", amount: 10000, bookingDate: "2024-02-28", info: "Deposit" }],
          },
          {
            id: "s-mar",
            iban: IBAN,
            currency: "CHF",
            from: "2024-03-01",
            to: "2024-03-31",
            opening: 10000,
            closing: 5000,
            transactions: [
              {
                id: "T0",
                amount: -4000,
                bookingDate: "2024-03-02",
                info: "Direct debit",
                details: [{ party: "Swisscom" }],
              },
              { id: "T1", amount: -8000, bookingDate: "2024-03-05", info: "Standing order" },
              {
                id: "T2",
                amount: -5000,
                bookingDate: "2024-03-10",
                info: "Direct debit",
                details: [{ party: "SWISSCOM", message: "March" }],
              },
              {
                id: "T3",
                amount: 12000,
                bookingDate: "2024-03-12",
                info: "Credit",
                details: [{ party: "Muster AG", reference: "RF18 5390 0754 7034", referenceType: "SCOR" }],
              },
            ],
          },
        ],
        invoices: [
          {
            id: "inv-1",
            number: "2024-001",
            status: "issued",
            customerId: "c-1",
            customer: { name: "Muster AG" },
            currency: "CHF",
            lines: [],
            totals: { grossTotal: 15000 },
            payment: { iban: IBAN, referenceType: "SCOR", reference: "RF18539007547034" },
            revision: 1,
          },
        ],
      },
    },
  ],
};

/** The page with every transaction listed, reconciled ones too, unless only the open ones are wanted. */
async function openReconciliation(
  only: "open" | "all" = "all",
  seeded: object = fixture,
  prepare?: (page: Page) => Promise<void>,
): Promise<Page> {
  await service.control("POST", "seed", seeded);
  const page = await browser.context.newPage();
  await prepare?.(page);
  await installNativeFake(page, { token: anna, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/accounting/bank/${IBAN}`);
  await page.getByRole("heading", { name: `${texts.title} · CH93 0076 2011 6238 5295 7 · Main account` }).waitFor();
  if (only === "all") await page.getByLabel(texts.onlyOpen).uncheck();
  return page;
}

// Case-sensitive: "SWISSCOM" (March) is not the row of "Swisscom" (February), which is booked already.
const row = (page: Page, text: string) =>
  page.getByTestId("reconcile-row").filter({ hasText: new RegExp(text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")) });

const matchedWith = (number: number) => texts.doneMatched.replace("{{n}}", String(number));

/** Draws the list anew, as the user does with its filter: the lines of earlier actions give way to the rows' states. */
async function redraw(page: Page): Promise<void> {
  const onlyOpen = page.getByLabel(texts.onlyOpen);
  await onlyOpen.setChecked(!(await onlyOpen.isChecked()));
  await onlyOpen.setChecked(!(await onlyOpen.isChecked()));
}

type Logged = { method: string; path: string; body?: unknown };
const logged = async (method: string, path: string) =>
  ((await service.log()) as Logged[]).filter((request) => request.method === method && request.path === path);

describe("the reconciliation", () => {
  it("matches a transaction with its entry and undoes the match", async () => {
    const page = await openReconciliation();
    await page.getByText(texts.summary_other.replace("{{open}}", "4").replace("{{count}}", "5")).waitFor();
    await page.getByRole("button", { name: texts.matchObvious_one }).waitFor();
    const rent = row(page, "Standing order");
    await rent.getByRole("button", { name: "05.03.2024 · no. 3 · Rent March" }).click();
    await page.getByTestId("entry-preview").getByText("Landlord").waitFor();
    await rent.getByRole("button", { name: texts.match, exact: true }).click();
    // With every row shown, the row stays and shows its new state.
    await rent.getByText(texts.matched).waitFor();
    expect((await logged("POST", "/v1/accounting/bank-matches")).map((request) => request.body)).toEqual([
      { iban: IBAN, transactionId: "T1", entryId: "e-3" },
    ]);
    await page.getByText(texts.summary_other.replace("{{open}}", "3").replace("{{count}}", "5")).waitFor();

    await rent.getByRole("button", { name: texts.undo }).click();
    await rent.getByRole("button", { name: texts.match, exact: true }).waitFor();
    expect((await logged("DELETE", `/v1/accounting/bank-matches?iban=${IBAN}&transaction=T1`)).length).toBe(1);
  });

  it("matches two selected transactions together with the entry of their total", async () => {
    const page = await openReconciliation();
    await page.getByLabel(texts.select.replace("{{date}}", "05.03.2024").replace("{{amount}}", "-80.00")).check();
    await page.getByLabel(texts.select.replace("{{date}}", "10.03.2024").replace("{{amount}}", "-50.00")).check();
    const box = page.getByTestId("joint-box");
    await box.getByText(texts.selected_other.replace("{{count}}", "2").replace("{{total}}", "-130.00")).waitFor();
    await box.getByText("08.03.2024 · no. 4 · Rent and phone").waitFor();
    await box.getByRole("button", { name: texts.matchTogether }).click();
    await row(page, "Standing order").getByText(texts.paymentsTogether_other.replace("{{count}}", "2")).waitFor();
    await row(page, "SWISSCOM").getByText(texts.paymentsTogether_other.replace("{{count}}", "2")).waitFor();
    expect(await box.count()).toBe(0);
    expect((await logged("POST", "/v1/accounting/bank-matches")).map((request) => request.body)).toEqual([
      { iban: IBAN, transactionIds: ["T2", "T1"], entryId: "e-4" },
    ]);
  });

  it("matches the obvious pair in one go", async () => {
    const page = await openReconciliation();
    await page.getByRole("button", { name: texts.matchObvious_one }).click();
    await row(page, "Standing order").getByText(texts.matched).waitFor();
    expect((await logged("POST", "/v1/accounting/bank-matches")).map((request) => request.body)).toEqual([
      { iban: IBAN, transactionId: "T1", entryId: "e-3" },
    ]);
    await expect.poll(() => page.getByRole("button", { name: texts.matchObvious_one }).count()).toBe(0);
  });

  it("books a transaction on the account of the party's last booking and one more", async () => {
    const page = await openReconciliation();
    const bill = row(page, "SWISSCOM");
    await bill.getByRole("button", { name: texts.book }).click();
    const form = page.getByTestId("book-form");
    await form.getByText(`${texts.debitHelp.replace("{{bank}}", "1020")} ${texts.suggested}`).waitFor();
    expect(await form.getByLabel(en.accounting.account, { exact: true }).inputValue()).toBe("6500 Telephone");
    expect(await form.getByLabel(texts.description).inputValue()).toBe("SWISSCOM · March");
    await form.getByLabel(texts.amount, { exact: true }).fill("30.00");
    await form.getByText(texts.left.replace("{{amount}}", "20.00")).waitFor();
    await form.getByRole("button", { name: en.accounting.manualEntry.addLine }).click();
    expect(await form.getByLabel(texts.amountN.replace("{{n}}", "2")).inputValue()).toBe("20.00");
    const bookButton = form.getByRole("button", { name: texts.bookOn.replace("{{date}}", "10.03.2024") });
    expect(await bookButton.isDisabled()).toBe(true);
    // Tab takes the suggestion and closes its list, which would lie over the button.
    await form.getByLabel(texts.accountN.replace("{{n}}", "2")).fill("6510");
    await form.getByLabel(texts.accountN.replace("{{n}}", "2")).press("Tab");
    await bookButton.click();
    await bill.getByText(texts.booked).waitFor();
    expect((await logged("POST", "/v1/accounting/entries")).map((request) => request.body)).toEqual([
      {
        date: "2024-03-10",
        description: "SWISSCOM · March",
        source: `import:bank:${IBAN}:T2`,
        postings: [
          { account: "1020", debit: 0, credit: 5000 },
          { account: "6500", debit: 3000, credit: 0 },
          { account: "6510", debit: 2000, credit: 0 },
        ],
      },
    ]);
  });

  it("records the payment of the invoice whose reference the transaction carries, and shows it booked once posted", async () => {
    const page = await openReconciliation();
    const credit = row(page, "Muster AG");
    await credit.getByText(`Muster AG · ${texts.invoiceOpen.replace("{{amount}}", "150.00")}`).waitFor();
    await credit.getByRole("button", { name: texts.payInvoice.replace("{{number}}", "2024-001") }).click();
    await credit.getByText(texts.paymentRecorded.replace("{{number}}", "2024-001")).waitFor();
    expect((await logged("POST", "/v1/billing/invoices/inv-1/payments")).map((request) => request.body)).toEqual([
      { date: "2024-03-12", amount: 12000, bankTransaction: { iban: IBAN, id: "T3" } },
    ]);
    // The line stays while the list is drawn as it was; drawn anew, the row shows its entry once posted.
    await expect
      .poll(
        async () => {
          await redraw(page);
          return credit.getByText(texts.booked).count();
        },
        { timeout: 20_000 },
      )
      .toBe(1);
  });

  it("sets the reconciled-until day only where the books agree with the bank", async () => {
    const page = await openReconciliation("open");
    await page.getByText(texts.notSet).waitFor();
    await row(page, "Deposit").waitFor();
    await page.getByRole("button", { name: texts.set }).click();
    const editor = page.getByTestId("reconciled-until-editor");
    const save = editor.getByRole("button", { name: en.common.save });
    await editor.getByLabel(texts.chooseDay).selectOption("2024-03-31");
    await editor.getByText(en.accounting.bank.bankMinusBooks.replace("{{amount}}", "200.00")).waitFor();
    expect(await save.isDisabled()).toBe(true);
    await editor.getByLabel(texts.chooseDay).selectOption("2024-02-29");
    await editor.getByText(en.accounting.bank.agrees).waitFor();
    await save.click();
    await page.getByTestId("reconciled-until").getByText("29.02.2024").waitFor();
    expect(
      (await logged("PUT", `/v1/accounting/bank-accounts/${IBAN}/reconciled-until`)).map((request) => request.body),
    ).toEqual([{ date: "2024-02-29" }]);
    await expect.poll(() => row(page, "Deposit").count()).toBe(0);
    await page.getByLabel(texts.onlyOpen).uncheck();
    await row(page, "Deposit").getByText(texts.earlier).waitFor();
    await page.getByRole("button", { name: texts.remove }).click();
    await page.getByText(texts.notSet).waitFor();
    expect(
      (await logged("PUT", `/v1/accounting/bank-accounts/${IBAN}/reconciled-until`)).map((request) => request.body),
    ).toEqual([{ date: "2024-02-29" }, { date: null }]);
  });

  it("draws again only the row of a match, once the books are read again", async () => {
    const page = await openReconciliation("open", fixture, watchReactCommits);
    const rent = row(page, "Standing order");
    await rent.getByRole("button", { name: texts.match, exact: true }).waitFor();
    // The open rows, latest first: the credit, the second phone bill, the rent, the deposit.
    const drawn = await rowsDrawnBy(page, "[data-testid=reconcile-row]", async () => {
      await rent.getByRole("button", { name: texts.match, exact: true }).click();
      await page.getByText(texts.summary_other.replace("{{open}}", "3").replace("{{count}}", "5")).waitFor();
    });
    expect(drawn).toEqual([3]);
  });

  it("offers the invoice in its payment's row when the invoices come after the rows, drawing no other row again", async () => {
    await service.control("POST", "script", { hold: true, method: "GET", path: "/v1/billing/invoices" });
    const page = await openReconciliation("open", fixture, watchReactCommits);
    const credit = row(page, "Muster AG");
    await credit.getByRole("button", { name: texts.book }).waitFor();
    const drawn = await rowsDrawnBy(page, "[data-testid=reconcile-row]", async () => {
      await service.control("POST", "release");
      await credit.getByText(`Muster AG · ${texts.invoiceOpen.replace("{{amount}}", "150.00")}`).waitFor();
    });
    // The credit is the latest open row.
    expect(drawn).toEqual([1]);
  });

  it("shows the service's refusal in the row and follows the matches it holds", async () => {
    const page = await openReconciliation();
    const rent = row(page, "Standing order");
    await rent.getByRole("button", { name: texts.match, exact: true }).waitFor();
    await service.call(anna, "POST", "/accounting/bank-matches", { iban: IBAN, transactionId: "T1", entryId: "e-3" });
    await rent.getByRole("button", { name: texts.match, exact: true }).click();
    await rent.getByText(en.errors.accounting.transactionReconciled).waitFor();
    await rent.getByText(texts.matched).waitFor();
  });
});

// What an action takes away leaves a line of what was done in its place: a second click where the
// first one was finds that line, never the next row's button, and no row or column has moved.
describe("a second click at the same place", () => {
  const layout = (page: Page) =>
    page.evaluate(() => ({
      columns: [...document.querySelectorAll("[data-testid=reconcile-rows] thead th")].map((cell) =>
        Math.round(cell.getBoundingClientRect().left),
      ),
      rows: [...document.querySelectorAll("[data-testid=reconcile-row]")].map((body) =>
        Math.round(body.getBoundingClientRect().top),
      ),
    }));
  const changes = async () =>
    ((await service.log()) as Logged[]).filter((request) => !["GET", "OPTIONS"].includes(request.method)).length;

  const selectTwo = async (page: Page) => {
    await page.getByLabel(texts.select.replace("{{date}}", "05.03.2024").replace("{{amount}}", "-80.00")).check();
    await page.getByLabel(texts.select.replace("{{date}}", "10.03.2024").replace("{{amount}}", "-50.00")).check();
    return page.getByTestId("joint-box").getByRole("button", { name: texts.matchTogether });
  };

  it.each([
    [
      "matching a transaction with its entry",
      (page: Page) => row(page, "Standing order").getByRole("button", { name: texts.match, exact: true }),
      matchedWith(3),
    ],
    [
      "recording the payment of an invoice",
      (page: Page) =>
        row(page, "Muster AG").getByRole("button", { name: texts.payInvoice.replace("{{number}}", "2024-001") }),
      texts.paymentRecorded.replace("{{number}}", "2024-001"),
    ],
    ["matching two transactions together", selectTwo, matchedWith(4)],
  ])("after %s finds the line of what was done", async (_name, find, line) => {
    const page = await openReconciliation("open");
    const target = await find(page);
    await target.waitFor();
    const before = await layout(page);
    const box = (await target.boundingBox())!;
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.click(point.x, point.y);
    await page.getByRole("status").filter({ hasText: line }).first().waitFor();
    const sent = await changes();
    // The books read again: the transactions are no longer open, and their lines stay.
    await page
      .getByText(texts.summary_other.replace("{{open}}", line === matchedWith(4) ? "2" : "3").replace("{{count}}", "5"))
      .waitFor();
    expect(await layout(page)).toEqual(before);
    expect(
      await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest("button")?.textContent ?? null, point),
    ).toBeNull();
    await page.mouse.click(point.x, point.y);
    expect(await changes()).toBe(sent);
    await page.close();
  });
});

// April: the bank books three QR-bills as one collective credit, and two more, one of whose
// references no invoice has, as another.
const qr = (invoice: string) => `210000000003139471430009${invoice}`;
const issued = (id: string, number: string, customer: string, grossTotal: number) => ({
  id,
  number,
  status: "issued",
  date: "2026-03-20",
  dueDate: "2026-04-19",
  customerId: `c-${id}`,
  customer: { name: customer },
  currency: "CHF",
  lines: [],
  totals: { grossTotal },
  payment: { iban: IBAN, referenceType: "QRR", reference: qr(number.slice(-3)) },
  revision: 1,
});
const qrPaid = (party: string, amount: number, reference: string) => ({
  amount,
  party,
  reference,
  referenceType: "QRR",
});
const collectiveFixture = structuredClone(fixture);
Object.assign(collectiveFixture.tenants[0].records, {
  entries: [],
  bankStatements: [
    {
      id: "s-apr",
      iban: IBAN,
      currency: "CHF",
      from: "2026-04-14",
      to: "2026-04-14",
      opening: 0,
      closing: 146310,
      transactions: [
        {
          id: "QR-1",
          amount: 125310,
          bookingDate: "2026-04-14",
          info: "Collective credit QR",
          details: [
            qrPaid("Buchhandlung Thun AG", 71885, qr("033")),
            qrPaid("Kaffeerösterei Aare GmbH", 43670, qr("036")),
            qrPaid("Verena Roth", 9755, qr("037")),
          ],
        },
        {
          id: "QR-2",
          amount: 21000,
          bookingDate: "2026-04-14",
          info: "Collective credit QR two",
          details: [qrPaid("Verena Roth", 1000, qr("038")), qrPaid("Unknown payer", 20000, qr("999"))],
        },
      ],
    },
  ],
  invoices: [
    issued("i33", "2026-033", "Buchhandlung Thun AG", 71885),
    issued("i36", "2026-036", "Kaffeerösterei Aare GmbH", 43670),
    issued("i37", "2026-037", "Verena Roth", 9755),
    issued("i38", "2026-038", "Verena Roth", 1000),
  ],
});

describe("a collective credit of QR-bills", () => {
  it("lists the invoice each payment names, pays none of them with the whole credit, and says which found no invoice", async () => {
    const page = await openReconciliation("open", collectiveFixture);
    const collective = texts.collective;
    const three = row(page, "Collective credit QR").filter({ hasNotText: "two" });
    await three.getByText(collective.byInvoice).waitFor();
    expect(await three.getByTestId("collective-part").allInnerTexts()).toEqual([
      `${collective.invoice.replace("{{number}}", "2026-033")} · Buchhandlung Thun AG · open 718.85 · ${collective.amount.replace("{{amount}}", "718.85")}`,
      `${collective.invoice.replace("{{number}}", "2026-036")} · Kaffeerösterei Aare GmbH · open 436.70 · ${collective.amount.replace("{{amount}}", "436.70")}`,
      `${collective.invoice.replace("{{number}}", "2026-037")} · Verena Roth · open 97.55 · ${collective.amount.replace("{{amount}}", "97.55")}`,
    ]);
    const two = row(page, "Collective credit QR two");
    expect(await two.getByTestId("collective-part").allInnerTexts()).toEqual([
      `${collective.invoice.replace("{{number}}", "2026-038")} · Verena Roth · open 10.00 · ${collective.amount.replace("{{amount}}", "10.00")}`,
      `Unknown payer · ${collective.amount.replace("{{amount}}", "200.00")} · ${collective.noInvoice.replace("{{reference}}", qr("999"))}`,
    ]);
    expect(await page.getByRole("button", { name: /^Payment of invoice/ }).count()).toBe(0);
    await three.getByRole("link", { name: collective.invoice.replace("{{number}}", "2026-036") }).click();
    await page.waitForURL(/\/billing\/invoices\/i36$/);
    expect(await logged("POST", "/v1/billing/invoices/i33/payments")).toEqual([]);
    expect(await service.call(anna, "GET", "/billing/payments")).toMatchObject({ status: 200, body: [] });
  });

  // The bank's own file, read and imported through the bank screen: banks write the payments of a
  // collective credit in one NtryDtls, or in one NtryDtls each.
  const paid = (amount: string, name: string, invoice: string): CamtDetail => ({
    amount,
    side: "CRDT",
    debtor: { name },
    creditor: { name: "Alpenblick GmbH", iban: IBAN },
    reference: { type: "QRR", ref: qr(invoice) },
  });
  const payments = [
    paid("718.85", "Buchhandlung Thun AG", "033"),
    paid("436.70", "Kaffeerösterei Aare GmbH", "036"),
    paid("97.55", "Verena Roth", "037"),
  ];
  const statementOf = (details: CamtDetail[][]) =>
    camtDocument("08", [
      {
        id: "STMT-2026-04-14",
        sequence: 104,
        created: "2026-04-15T05:00:00",
        period: { from: "2026-04-14", to: "2026-04-14" },
        iban: IBAN,
        currency: "CHF",
        balances: [
          { type: "OPBD", amount: "0.00", date: "2026-04-14" },
          { type: "CLBD", amount: "1253.10", date: "2026-04-14" },
        ],
        entries: [
          {
            amount: "1253.10",
            side: "CRDT",
            bookingDate: "2026-04-14",
            servicerRef: "QR-SAMMEL-1",
            info: "Collective credit QR",
            details,
          },
        ],
      },
    ]);

  it.each([
    ["one NtryDtls", [payments]],
    ["one NtryDtls per payment", payments.map((payment) => [payment])],
  ])(
    "imported from the bank's file written in %s, lists each invoice with its own amount and pays none",
    async (_, details) => {
      await service.control("POST", "seed", {
        tenants: [
          { ...collectiveFixture.tenants[0], records: { ...collectiveFixture.tenants[0].records, bankStatements: [] } },
        ],
      });
      const page = await browser.context.newPage();
      await installNativeFake(page, { token: anna, signedIn: true });
      await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
      await page.goto(`${inject("pageOrigin")}/accounting/bank`);
      const bank = en.accounting.bank;
      await page
        .getByLabel(bank.chooseFiles)
        .setInputFiles({ name: "2026-04-14.xml", mimeType: "text/xml", buffer: Buffer.from(statementOf(details)) });
      await page.getByRole("button", { name: bank.importButton_one.replace("{{count}}", "1") }).click();
      await page.getByTestId("read-statements").getByText(bank.states.already).waitFor();

      await page.goto(`${inject("pageOrigin")}/accounting/bank/${IBAN}`);
      const collective = texts.collective;
      const credit = row(page, "Collective credit QR");
      await credit.getByText(collective.byInvoice).waitFor();
      expect(await credit.getByTestId("collective-part").allInnerTexts()).toEqual([
        `${collective.invoice.replace("{{number}}", "2026-033")} · Buchhandlung Thun AG · open 718.85 · ${collective.amount.replace("{{amount}}", "718.85")}`,
        `${collective.invoice.replace("{{number}}", "2026-036")} · Kaffeerösterei Aare GmbH · open 436.70 · ${collective.amount.replace("{{amount}}", "436.70")}`,
        `${collective.invoice.replace("{{number}}", "2026-037")} · Verena Roth · open 97.55 · ${collective.amount.replace("{{amount}}", "97.55")}`,
      ]);
      expect(await credit.getByRole("button", { name: /^Payment of invoice/ }).count()).toBe(0);
      expect(
        ((await service.log()) as Logged[]).filter(
          (request) => request.method === "POST" && request.path.startsWith("/v1/billing/"),
        ),
      ).toEqual([]);
    },
  );
});
