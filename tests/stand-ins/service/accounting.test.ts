// The stand-in's own rules of the books that the screens' tests lean on: the chart, the journal,
// the fiscal years, the file store's pre-signed uploads, units, prices and pending postings.
import { createHash } from "node:crypto";
import { beforeEach, describe, expect, it } from "vitest";
import { apiUrl, documentsUrl } from "./fileStandIn";
import { call } from "./testCall";

const api = () => apiUrl;

const books = {
  tenants: [
    {
      id: "t-books",
      tenant: { name: "Bücher AG", accountingCurrency: "CHF", modules: ["accounting"] },
      users: [
        { userId: "u-anna", email: "anna@example.ch", groups: ["admin"], tokens: ["token-anna"] },
        { userId: "u-ueli", email: "ueli@example.ch", groups: ["accounting"], tokens: ["token-ueli"] },
      ],
      records: {
        accounts: [
          { id: "a-10", number: "10", name: "Current assets", group: true, type: "asset", revision: 1 },
          { id: "a-1020", number: "1020", name: "Bank", parentId: "a-10", role: "bank", revision: 1 },
          { id: "a-1021", number: "1021", name: "Bank EUR", parentId: "a-10", units: ["EUR"], revision: 1 },
          {
            id: "a-1000",
            number: "1000",
            name: "Cash",
            parentId: "a-10",
            revision: 1,
            deletedAt: "2024-01-01T00:00:00Z",
          },
          { id: "a-6940", number: "6940", name: "Bank charges", type: "expense", revision: 1 },
        ],
        pendingInvoicePostings: [{ invoiceId: "i-7", number: "2024-007", error: "accounting.roleMissing" }],
      },
    },
  ],
};

const fee = (postings: unknown[], date = "2024-05-04") => ({ date, description: "Bank fee", postings });
const chf = (account: string, side: "debit" | "credit", amount: number) => ({ account, [side]: amount });

beforeEach(async () => {
  await call("POST", "/__control/reset");
  await call("POST", "/__control/seed", books);
});

describe("the chart of accounts", () => {
  it("fills an empty chart from the template in the asked language, once", async () => {
    await call("POST", "/__control/reset");
    expect((await call("POST", "/v1/accounting/accounts/template?language=rm")).body).toMatchObject({
      error: "accounting.languageUnknown",
    });
    expect((await call("POST", "/v1/accounting/accounts/template?language=de")).status).toBe(204);
    const accounts = (await call("GET", "/v1/accounting/accounts")).body as {
      id: string;
      number: string;
      name: string;
      parentId?: string;
      role?: string;
    }[];
    const byNumber = (number: string) => accounts.find((a) => a.number === number)!;
    expect(byNumber("1100")).toMatchObject({
      name: "Forderungen aus Lieferungen und Leistungen",
      role: "debtors",
      parentId: byNumber("10").id,
    });
    expect(accounts.every((a) => !a.name.includes("ß"))).toBe(true);
    expect((await call("POST", "/v1/accounting/accounts/template?language=fr")).body).toEqual({
      error: "accounting.chartNotEmpty",
    });
  });

  it("fills an empty chart from an import, parents before their accounts, all or nothing", async () => {
    await call("POST", "/__control/reset");
    const accounts = [
      { number: "102", name: "Liquid assets", group: true, parentNumber: "10" },
      { number: "10", name: "Current assets", group: true },
      { number: "1020", name: "Bank", type: "asset", parentNumber: "102", role: "bank" },
    ];
    const refused = await call("POST", "/v1/accounting/accounts/import", {
      accounts: [...accounts, { number: "1021", name: "X", type: "asset", parentNumber: "99" }],
    });
    expect(refused.body).toEqual({ error: "accounting.parentInvalid" });
    expect((await call("GET", "/v1/accounting/accounts")).body).toEqual([]);
    expect((await call("POST", "/v1/accounting/accounts/import", { accounts })).status).toBe(204);
    const made = (await call("GET", "/v1/accounting/accounts")).body as {
      id: string;
      number: string;
      parentId?: string;
      role?: string;
      type?: string;
    }[];
    const byNumber = (number: string) => made.find((a) => a.number === number)!;
    expect(byNumber("102").parentId).toBe(byNumber("10").id);
    expect(byNumber("1020")).toMatchObject({ parentId: byNumber("102").id, role: "bank", type: "asset" });
    expect((await call("POST", "/v1/accounting/accounts/import", { accounts })).body).toEqual({
      error: "accounting.chartNotEmpty",
    });
  });

  it.each([
    ["a number taken, archived ones included", { number: "1000", name: "Kasse" }, "accounting.accountNumberTaken"],
    ["a number that is no account number", { number: "10a", name: "X" }, "accounting.accountInvalid"],
    ["a blank name", { number: "1030", name: "  " }, "accounting.accountInvalid"],
    ["a parent that is no group", { number: "1030", name: "X", parentId: "a-1020" }, "accounting.parentInvalid"],
    ["a role another account has", { number: "1030", name: "X", role: "bank" }, "accounting.roleTaken"],
    ["units that are no codes", { number: "1030", name: "X", units: ["eur"] }, "accounting.accountInvalid"],
  ])("refuses a new account with %s", async (_case, body, error) => {
    expect((await call("POST", "/v1/accounting/accounts", body)).body).toMatchObject({ error });
  });

  it("keeps a group out of itself and its own accounts", async () => {
    await call("POST", "/v1/accounting/accounts", { number: "11", name: "Sub", group: true, parentId: "a-10" });
    const sub = ((await call("GET", "/v1/accounting/accounts")).body as { id: string; number: string }[]).find(
      (a) => a.number === "11",
    )!;
    expect(
      (
        await call("PUT", "/v1/accounting/accounts/a-10", {
          revision: 1,
          name: "Current assets",
          group: true,
          parentId: sub.id,
        })
      ).body,
    ).toEqual({
      error: "accounting.parentInvalid",
    });
  });

  it("archives an account, not a group that still holds accounts, and restores it", async () => {
    expect((await call("DELETE", "/v1/accounting/accounts/a-10")).body).toEqual({
      error: "accounting.groupNotEmpty",
      account: "10",
    });
    expect((await call("DELETE", "/v1/accounting/accounts/a-1021")).status).toBe(204);
    const numbers = async (query: string) =>
      ((await call("GET", `/v1/accounting/accounts${query}`)).body as { number: string }[]).map((a) => a.number);
    expect(await numbers("?deleted=true")).toEqual(["1021", "1000"]);
    await call("POST", "/v1/accounting/accounts/a-1021/restore");
    expect(await numbers("")).toEqual(["10", "1020", "1021", "6940"]);
  });
});

describe("the journal", () => {
  it("keeps each line's unit and both sides, and numbers the entries", async () => {
    const booked = await call(
      "POST",
      "/v1/accounting/entries",
      fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]),
    );
    expect(booked.body).toMatchObject({
      number: 1,
      postings: [
        { account: "6940", unit: "CHF", debit: 500, credit: 0 },
        { account: "1020", unit: "CHF", debit: 0, credit: 500 },
      ],
    });
  });

  it.each([
    ["one line", [chf("6940", "debit", 500)], "accounting.postingsMissing"],
    [
      "debits unequal to credits",
      [chf("6940", "debit", 500), chf("1020", "credit", 400)],
      "accounting.entryNotBalanced",
    ],
    [
      "balanced in sum but not per unit",
      [chf("6940", "debit", 500), { account: "1021", unit: "EUR", credit: 500, rate: "1" }],
      "accounting.entryNotBalanced",
    ],
    [
      "a line with both sides",
      [{ account: "6940", debit: 5, credit: 5 }, chf("1020", "credit", 0)],
      "accounting.postingInvalid",
    ],
    [
      "a fraction of a minor unit",
      [chf("6940", "debit", 0.5), chf("1020", "credit", 0.5)],
      "accounting.postingInvalid",
    ],
    [
      "an unknown unit",
      [
        { account: "6940", unit: "XAU", debit: 1 },
        { account: "1020", unit: "XAU", credit: 1 },
      ],
      "accounting.unitUnknown",
    ],
    ["an unknown account", [chf("6941", "debit", 500), chf("1020", "credit", 500)], "accounting.accountUnknown"],
    ["a group", [chf("10", "debit", 500), chf("1020", "credit", 500)], "accounting.accountIsGroup"],
    ["an archived account", [chf("1000", "debit", 500), chf("1020", "credit", 500)], "accounting.accountArchived"],
    [
      "a unit the account does not take",
      [chf("1021", "debit", 500), chf("1020", "credit", 500)],
      "accounting.unitNotAllowed",
    ],
  ])("refuses an entry with %s", async (_case, postings, error) => {
    expect((await call("POST", "/v1/accounting/entries", fee(postings))).body).toMatchObject({ error });
    expect((await call("GET", "/v1/accounting/entries")).body).toEqual([]);
  });

  it("never changes an entry but reverses it once, dated today, sides swapped", async () => {
    const { body: entry } = await call(
      "POST",
      "/v1/accounting/entries",
      fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]),
    );
    expect((await call("PUT", `/v1/accounting/entries/${entry.id}`, { description: "Other" })).body).toEqual({
      error: "accounting.entriesAreImmutable",
    });
    expect((await call("DELETE", `/v1/accounting/entries/${entry.id}`)).body).toEqual({
      error: "accounting.entriesAreImmutable",
    });
    const { body: reversal } = await call("POST", `/v1/accounting/entries/${entry.id}/reverse`);
    expect(reversal).toMatchObject({
      number: 2,
      reversalOf: entry.id,
      date: new Date().toISOString().slice(0, 10),
      postings: [
        { account: "6940", debit: 0, credit: 500 },
        { account: "1020", debit: 500, credit: 0 },
      ],
    });
    for (const id of [entry.id, reversal.id]) {
      expect((await call("POST", `/v1/accounting/entries/${id}/reverse`)).body).toEqual({
        error: "accounting.entriesAreImmutable",
      });
    }
    expect((await call("POST", "/v1/accounting/entries/e-99/reverse")).body).toMatchObject({
      error: "accounting.entryUnknown",
    });
  });
});

describe("fiscal years", () => {
  const addYear = (body: unknown) => call("POST", "/v1/accounting/fiscal-years", body);
  const years = async () =>
    (await call("GET", "/v1/accounting/fiscal-years")).body as { start: string; end: string; status: string }[];

  it.each([
    ["an end before the start", { start: "2024-01-01", end: "2023-12-31" }],
    ["more than 24 months", { start: "2024-01-01", end: "2026-01-01" }],
    ["no real date", { start: "2024-02-30", end: "2024-12-31" }],
  ])("refuses a first year with %s", async (_case, body) => {
    expect((await addYear(body)).body).toEqual({ error: "accounting.fiscalYearInvalid" });
  });

  it("adds the next year after the last, up to 24 months for a transition year", async () => {
    await addYear({ start: "2023-01-01", end: "2024-12-31" });
    await addYear({ end: "2025-12-31" });
    expect((await addYear({ start: "2027-01-01", end: "2027-12-31" })).body).toMatchObject({
      error: "accounting.fiscalYearNotAdjacent",
    });
    expect(await years()).toMatchObject([
      { start: "2023-01-01", end: "2024-12-31", status: "open", closings: 0, history: [] },
      { start: "2025-01-01", end: "2025-12-31", status: "open" },
    ]);
  });

  it("books an entry only in an open year once years exist", async () => {
    await addYear({ start: "2024-01-01", end: "2024-12-31" });
    const chfFee = (date: string) => fee([chf("6940", "debit", 500), chf("1020", "credit", 500)], date);
    expect((await call("POST", "/v1/accounting/entries", chfFee("2025-01-01"))).body).toMatchObject({
      error: "accounting.noFiscalYear",
    });
    expect((await call("POST", "/v1/accounting/entries", chfFee("2024-12-31"))).status).toBe(200);
    await call("POST", "/v1/accounting/fiscal-years/2024-01-01/close");
    expect((await call("POST", "/v1/accounting/entries", chfFee("2024-06-30"))).body).toMatchObject({
      error: "accounting.yearClosed",
    });
  });

  it("closes from the earliest open year and reopens from the latest closed one, with a reason", async () => {
    await addYear({ start: "2024-01-01", end: "2024-12-31" });
    await addYear({ end: "2025-12-31" });
    const action = (start: string, what: string, body?: unknown) =>
      call("POST", `/v1/accounting/fiscal-years/${start}/${what}`, body);
    expect((await action("2025-01-01", "close")).body).toEqual({ error: "accounting.previousYearOpen" });
    await action("2024-01-01", "close");
    await action("2025-01-01", "close");
    expect((await action("2024-01-01", "reopen", { reason: "Audit" })).body).toEqual({
      error: "accounting.laterYearClosed",
    });
    expect((await action("2025-01-01", "reopen", { reason: "   " })).body).toEqual({
      error: "accounting.reasonMissing",
    });
    expect((await action("2025-01-01", "reopen", { reason: "Late invoice" })).status).toBe(204);
    expect((await action("2025-01-01", "reopen", { reason: "Again" })).body).toEqual({
      error: "accounting.yearNotClosed",
    });
    expect((await action("2026-01-01", "close")).body).toMatchObject({ error: "accounting.fiscalYearUnknown" });
    expect((await years())[1]).toMatchObject({
      status: "open",
      closings: 1,
      history: [
        { action: "closed", by: "u-anna" },
        { action: "reopened", by: "u-anna", reason: "Late invoice" },
      ],
    });
  });

  it("checks a closing against the journal: it matches until an entry of the year is booked", async () => {
    await addYear({ start: "2024-01-01", end: "2024-12-31" });
    await call("POST", "/v1/accounting/entries", fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]));
    await call("POST", "/v1/accounting/fiscal-years/2024-01-01/close");
    const check = () => call("GET", "/v1/accounting/fiscal-years/2024-01-01/closing");
    expect((await check()).body).toMatchObject({
      closed: true,
      matches: true,
      closing: { closedBy: "u-anna", entryCount: 1 },
    });
    await call("POST", "/v1/accounting/fiscal-years/2024-01-01/reopen", { reason: "Missing fee" });
    await call("POST", "/v1/accounting/entries", fee([chf("6940", "debit", 100), chf("1020", "credit", 100)]));
    expect((await check()).body).toMatchObject({ closed: false, matches: false, closing: { entryCount: 1 } });
  });

  it("leaves adding, closing and reopening to administrators", async () => {
    const response = await fetch(`${api()}/v1/accounting/fiscal-years`, {
      method: "POST",
      headers: { Authorization: "Bearer token-ueli", "Content-Type": "application/json" },
      body: JSON.stringify({ start: "2024-01-01", end: "2024-12-31" }),
    });
    expect(response.status).toBe(403);
  });
});

describe("supporting files", () => {
  const pdf = Buffer.from("%PDF-1.4\n% a receipt\n");
  const sha256 = createHash("sha256").update(pdf).digest("hex");
  const metadata = { name: "Quittung.pdf", type: "application/pdf", size: pdf.length, sha256 };
  const put = (url: string, headers: Record<string, string>, bytes: Buffer = pdf) =>
    fetch(url, { method: "PUT", headers, body: new Uint8Array(bytes) });

  it("takes an upload only with the pre-signed headers, no bearer token and the bytes of its SHA-256", async () => {
    const { body: registered } = await call("POST", "/v1/accounting/files", metadata);
    expect(registered).toMatchObject({ stored: false, upload: { headers: { "Content-Type": "application/pdf" } } });
    const { url, headers } = registered.upload;
    expect(new URL(url).origin).toBe(documentsUrl);
    expect((await put(url, { ...headers, Authorization: "Bearer token-anna" })).status).toBe(403);
    expect((await put(url, { "Content-Type": "image/png" })).status).toBe(403);
    expect((await put(url, headers, Buffer.from("%PDF-1.4\n% a forgery\n"))).status).toBe(403);
    expect((await put(`${url.split("?")[0]}?signature=guessed`, headers)).status).toBe(403);
    expect((await put(url, headers)).status).toBe(200);
    expect((await call("POST", "/v1/accounting/files", metadata)).body).toEqual({ stored: true });
    const { body: link } = await call("GET", `/v1/accounting/files/${sha256}`);
    const download = await fetch(link.url);
    expect(Buffer.from(await download.arrayBuffer())).toEqual(pdf);
    expect((await fetch(link.url.split("?")[0])).status).toBe(404);
  });

  it.each([
    ["a type it refuses", { ...metadata, type: "text/html" }, "accounting.fileTypeRefused"],
    ["more than 20 MiB", { ...metadata, size: 20 * 1024 * 1024 + 1 }, "accounting.fileTooLarge"],
    ["an upper-case hash", { ...metadata, sha256: sha256.toUpperCase() }, "accounting.fileHashInvalid"],
    ["a blank name", { ...metadata, name: " " }, "accounting.fileNameInvalid"],
  ])("refuses a file with %s", async (_case, body, error) => {
    expect((await call("POST", "/v1/accounting/files", body)).body).toEqual({ error });
  });

  it("attaches a stored file to an entry once, and detaches it", async () => {
    const { body: entry } = await call(
      "POST",
      "/v1/accounting/entries",
      fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]),
    );
    const attachments = `/v1/accounting/entries/${entry.id}/attachments`;
    expect((await call("POST", attachments, metadata)).body).toEqual({ error: "accounting.fileNotUploaded" });
    const { body: registered } = await call("POST", "/v1/accounting/files", metadata);
    await put(registered.upload.url, registered.upload.headers);
    await call("POST", attachments, metadata);
    await call("POST", attachments, metadata);
    expect((await call("GET", attachments)).body).toEqual([
      { entryId: entry.id, ...metadata, attachedAt: expect.any(String) },
    ]);
    expect((await call("GET", "/v1/accounting/attachments")).body).toHaveLength(1);
    expect((await call("DELETE", `${attachments}/${sha256}`)).status).toBe(204);
    expect((await call("GET", attachments)).body).toEqual([]);
  });
});

describe("units, prices and pending postings", () => {
  it("keeps unit codes apart from currencies and other units", async () => {
    expect((await call("POST", "/v1/accounting/units", { code: "GOLD", name: "Gold, g", scale: 3 })).status).toBe(200);
    expect((await call("POST", "/v1/accounting/units", { code: "GOLD", name: "Gold", scale: 3 })).body).toMatchObject({
      error: "accounting.unitCodeTaken",
    });
    expect((await call("POST", "/v1/accounting/units", { code: "EUR", name: "Euro", scale: 2 })).body).toMatchObject({
      error: "accounting.unitCodeTaken",
    });
    expect((await call("POST", "/v1/accounting/units", { code: "g", name: "Gram", scale: 9 })).body).toEqual({
      error: "accounting.unitInvalid",
    });
  });

  it("answers the price of a unit on a day, the last one put", async () => {
    expect((await call("GET", "/v1/accounting/prices/EUR/2024-05-04")).status).toBe(404);
    await call("PUT", "/v1/accounting/prices/EUR/2024-05-04", { price: "0.95" });
    await call("PUT", "/v1/accounting/prices/EUR/2024-05-04", { price: "0.9612" });
    expect((await call("GET", "/v1/accounting/prices/EUR/2024-05-04")).body).toEqual({
      unit: "EUR",
      date: "2024-05-04",
      price: "0.9612",
      source: "manual",
      in: "CHF",
    });
    expect((await call("PUT", "/v1/accounting/prices/EUR/2024-05-05", { price: "-1" })).body).toEqual({
      error: "accounting.priceInvalid",
    });
    expect((await call("PUT", "/v1/accounting/prices/CHF/2024-05-05", { price: "1" })).body).toEqual({
      error: "accounting.priceInvalid",
    });
  });

  it("lists the pending postings and refuses to try one whose invoice the company has not", async () => {
    const pending = [{ invoiceId: "i-7", number: "2024-007", error: "accounting.roleMissing" }];
    expect((await call("GET", "/v1/accounting/postings")).body).toEqual(pending);
    expect((await call("POST", "/v1/accounting/postings/invoices/i-7")).body).toEqual({
      error: "accounting.invoiceUnknown",
      id: "i-7",
    });
    expect((await call("GET", "/v1/accounting/postings")).body).toEqual(pending);
    expect((await call("POST", "/v1/accounting/postings/payments/p-1")).body).toMatchObject({
      error: "accounting.paymentUnknown",
    });
  });
});

describe("reports", () => {
  const account = (id: string, number: string, type: string, extra: object = {}) => ({
    id,
    number,
    name: `Account ${number}`,
    type,
    revision: 1,
    ...extra,
  });
  const line = (accountNo: string, side: "debit" | "credit", amount: number, unit = "CHF", rate?: string) => ({
    account: accountNo,
    unit,
    [side]: amount,
    ...(rate ? { rate } : {}),
  });
  const entry = (number: number, date: string, postings: unknown[]) => ({
    id: `e-${number}`,
    number,
    date,
    description: `Entry ${number}`,
    postings,
  });
  // 2024: capital 10'000.00 in the bank, sales 3'000.00 paid, rent 1'000.00 owed: profit 2'000.00.
  // 2025: sales of EUR 1'000.00 at 0.95, rent 500.00 paid: profit 450.00; EUR 10.00 without a rate.
  const entries = [
    entry(1, "2024-01-01", [line("1020", "debit", 1000000), line("2800", "credit", 1000000)]),
    entry(2, "2024-06-30", [line("1020", "debit", 300000), line("3000", "credit", 300000)]),
    entry(3, "2024-07-01", [line("6000", "debit", 100000), line("2000", "credit", 100000)]),
    entry(4, "2025-02-01", [
      line("1021", "debit", 100000, "EUR", "0.95"),
      line("3000", "credit", 100000, "EUR", "0.95"),
    ]),
    entry(5, "2025-03-01", [line("6000", "debit", 50000), line("1020", "credit", 50000)]),
    entry(6, "2025-05-01", [line("1021", "debit", 1000, "EUR"), line("3000", "credit", 1000, "EUR")]),
  ];
  const chart = (annualResult: object) => [
    { id: "a-1", number: "1", name: "Assets", group: true, type: "asset", revision: 1 },
    { id: "a-1020", number: "1020", name: "Bank", parentId: "a-1", revision: 1 },
    { id: "a-1021", number: "1021", name: "Bank EUR", parentId: "a-1", units: ["EUR"], revision: 1 },
    account("a-2000", "2000", "liability"),
    account("a-2800", "2800", "equity"),
    account("a-2970", "2970", "equity", annualResult),
    account("a-3000", "3000", "income"),
    account("a-6000", "6000", "expense"),
  ];
  const seed = (annualResult: object = {}) =>
    call("POST", "/__control/seed", {
      tenants: [
        {
          ...books.tenants[0],
          records: {
            accounts: chart(annualResult),
            entries,
            fiscalYears: ["2024", "2025"].map((year) => ({
              id: `${year}-01-01`,
              start: `${year}-01-01`,
              end: `${year}-12-31`,
              status: "open",
            })),
          },
        },
      ],
    });
  const node = (number: string, value: number) => ({ number, group: false, value, children: [] });

  it.each([
    [
      "2024",
      {
        from: "2024-01-01",
        income: [node("3000", -300000)],
        expenses: [node("6000", 100000)],
        result: -200000,
        unvalued: [],
      },
    ],
    [
      "2025",
      {
        from: "2025-01-01",
        income: [node("3000", -95000)],
        expenses: [node("6000", 50000)],
        result: -45000,
        unvalued: [{ account: "3000", unit: "EUR", quantity: -1000 }],
      },
    ],
  ])("answers the income statement of %s with its result, negative for a profit", async (year, expected) => {
    await seed();
    const { body } = await call("GET", `/v1/accounting/reports/income-statement?from=${year}-01-01&to=${year}-12-31`);
    expect(body).toMatchObject({ ...expected, at: `${year}-12-31`, valuedIn: "CHF", exchangeResult: 0 });
  });

  it.each([
    [
      "at the end of the first year",
      "2024-12-31",
      {},
      { result: -200000, priorResult: 0, priorResultAccount: null, totalAssets: 1300000, totalLiabilities: -1300000 },
    ],
    [
      "a year later, the earlier result on no account",
      "2025-12-31",
      {},
      {
        result: -45000,
        priorResult: -200000,
        priorResultAccount: null,
        totalAssets: 1345000,
        totalLiabilities: -1345000,
      },
    ],
    [
      "a year later, the earlier result on the annual result account",
      "2025-12-31",
      { role: "annualResult" },
      { priorResultAccount: "2970", totalAssets: 1345000, totalLiabilities: -1345000 },
    ],
  ])("answers a balance sheet that balances %s", async (_case, at, annualResult, expected) => {
    await seed(annualResult);
    const { body } = await call("GET", `/v1/accounting/reports/balance-sheet?at=${at}`);
    expect(body).toMatchObject({ at, valuedIn: "CHF", ...expected });
  });

  it("sums the accounts of a group in its tree and lists the held quantities without a rate", async () => {
    await seed({ role: "annualResult" });
    const { body } = await call("GET", "/v1/accounting/reports/balance-sheet?at=2025-12-31");
    expect(body).toMatchObject({
      assets: [{ number: "1", group: true, value: 1345000, children: [node("1020", 1250000), node("1021", 95000)] }],
      liabilities: [node("2000", -100000), node("2800", -1000000), node("2970", -200000)],
      unvalued: [{ account: "1021", unit: "EUR", quantity: 1000 }],
    });
  });

  it("refuses a day that is no date", async () => {
    expect((await call("GET", "/v1/accounting/reports/balance-sheet?at=2025-02-30")).body).toMatchObject({
      error: "common.invalidDate",
    });
  });
});
