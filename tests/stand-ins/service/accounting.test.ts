// The stand-in's own rules of the books that the screens' tests lean on: the chart, the journal,
// the fiscal years, the file store's pre-signed uploads, units, prices and pending postings.
import { createHash } from "node:crypto";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";

const api = () => inject("apiUrl");

async function call(method: string, path: string, body?: unknown) {
  const response = await fetch(`${api()}${path}`, {
    method,
    headers: { Authorization: "Bearer token-anna", "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : undefined };
}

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
          { id: "a-1000", number: "1000", name: "Cash", parentId: "a-10", revision: 1, deletedAt: "2024-01-01T00:00:00Z" },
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
    expect((await call("POST", "/v1/accounting/accounts/template?language=rm")).body).toMatchObject({ error: "accounting.languageUnknown" });
    expect((await call("POST", "/v1/accounting/accounts/template?language=de")).status).toBe(204);
    const accounts = (await call("GET", "/v1/accounting/accounts")).body as { id: string; number: string; name: string; parentId?: string; role?: string }[];
    const byNumber = (number: string) => accounts.find((a) => a.number === number)!;
    expect(byNumber("1100")).toMatchObject({ name: "Forderungen aus Lieferungen und Leistungen", role: "debtors", parentId: byNumber("10").id });
    expect(accounts.every((a) => !a.name.includes("ß"))).toBe(true);
    expect((await call("POST", "/v1/accounting/accounts/template?language=fr")).body).toEqual({ error: "accounting.chartNotEmpty" });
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
    const sub = ((await call("GET", "/v1/accounting/accounts")).body as { id: string; number: string }[]).find((a) => a.number === "11")!;
    expect((await call("PUT", "/v1/accounting/accounts/a-10", { revision: 1, name: "Current assets", group: true, parentId: sub.id })).body).toEqual({
      error: "accounting.parentInvalid",
    });
  });

  it("archives an account, not a group that still holds accounts, and restores it", async () => {
    expect((await call("DELETE", "/v1/accounting/accounts/a-10")).body).toEqual({ error: "accounting.groupNotEmpty", account: "10" });
    expect((await call("DELETE", "/v1/accounting/accounts/a-1021")).status).toBe(204);
    const numbers = async (query: string) => ((await call("GET", `/v1/accounting/accounts${query}`)).body as { number: string }[]).map((a) => a.number);
    expect(await numbers("?deleted=true")).toEqual(["1021", "1000"]);
    await call("POST", "/v1/accounting/accounts/a-1021/restore");
    expect(await numbers("")).toEqual(["10", "1020", "1021", "6940"]);
  });
});

describe("the journal", () => {
  it("keeps each line's unit and both sides, and numbers the entries", async () => {
    const booked = await call("POST", "/v1/accounting/entries", fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]));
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
    ["debits unequal to credits", [chf("6940", "debit", 500), chf("1020", "credit", 400)], "accounting.entryNotBalanced"],
    [
      "balanced in sum but not per unit",
      [chf("6940", "debit", 500), { account: "1021", unit: "EUR", credit: 500, rate: "1" }],
      "accounting.entryNotBalanced",
    ],
    ["a line with both sides", [{ account: "6940", debit: 5, credit: 5 }, chf("1020", "credit", 0)], "accounting.postingInvalid"],
    ["a fraction of a minor unit", [chf("6940", "debit", 0.5), chf("1020", "credit", 0.5)], "accounting.postingInvalid"],
    ["an unknown unit", [{ account: "6940", unit: "XAU", debit: 1 }, { account: "1020", unit: "XAU", credit: 1 }], "accounting.unitUnknown"],
    ["an unknown account", [chf("6941", "debit", 500), chf("1020", "credit", 500)], "accounting.accountUnknown"],
    ["a group", [chf("10", "debit", 500), chf("1020", "credit", 500)], "accounting.accountIsGroup"],
    ["an archived account", [chf("1000", "debit", 500), chf("1020", "credit", 500)], "accounting.accountArchived"],
    ["a unit the account does not take", [chf("1021", "debit", 500), chf("1020", "credit", 500)], "accounting.unitNotAllowed"],
  ])("refuses an entry with %s", async (_case, postings, error) => {
    expect((await call("POST", "/v1/accounting/entries", fee(postings))).body).toMatchObject({ error });
    expect((await call("GET", "/v1/accounting/entries")).body).toEqual([]);
  });

  it("never changes an entry but reverses it once, dated today, sides swapped", async () => {
    const { body: entry } = await call("POST", "/v1/accounting/entries", fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]));
    expect((await call("PUT", `/v1/accounting/entries/${entry.id}`, { description: "Other" })).body).toEqual({ error: "accounting.entriesAreImmutable" });
    expect((await call("DELETE", `/v1/accounting/entries/${entry.id}`)).body).toEqual({ error: "accounting.entriesAreImmutable" });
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
      expect((await call("POST", `/v1/accounting/entries/${id}/reverse`)).body).toEqual({ error: "accounting.entriesAreImmutable" });
    }
    expect((await call("POST", "/v1/accounting/entries/e-99/reverse")).body).toMatchObject({ error: "accounting.entryUnknown" });
  });
});

describe("fiscal years", () => {
  const addYear = (body: unknown) => call("POST", "/v1/accounting/fiscal-years", body);
  const years = async () => (await call("GET", "/v1/accounting/fiscal-years")).body as { start: string; end: string; status: string }[];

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
    expect((await addYear({ start: "2027-01-01", end: "2027-12-31" })).body).toMatchObject({ error: "accounting.fiscalYearNotAdjacent" });
    expect(await years()).toMatchObject([
      { start: "2023-01-01", end: "2024-12-31", status: "open", closings: 0, history: [] },
      { start: "2025-01-01", end: "2025-12-31", status: "open" },
    ]);
  });

  it("books an entry only in an open year once years exist", async () => {
    await addYear({ start: "2024-01-01", end: "2024-12-31" });
    const chfFee = (date: string) => fee([chf("6940", "debit", 500), chf("1020", "credit", 500)], date);
    expect((await call("POST", "/v1/accounting/entries", chfFee("2025-01-01"))).body).toMatchObject({ error: "accounting.noFiscalYear" });
    expect((await call("POST", "/v1/accounting/entries", chfFee("2024-12-31"))).status).toBe(200);
    await call("POST", "/v1/accounting/fiscal-years/2024-01-01/close");
    expect((await call("POST", "/v1/accounting/entries", chfFee("2024-06-30"))).body).toMatchObject({ error: "accounting.yearClosed" });
  });

  it("closes from the earliest open year and reopens from the latest closed one, with a reason", async () => {
    await addYear({ start: "2024-01-01", end: "2024-12-31" });
    await addYear({ end: "2025-12-31" });
    const action = (start: string, what: string, body?: unknown) => call("POST", `/v1/accounting/fiscal-years/${start}/${what}`, body);
    expect((await action("2025-01-01", "close")).body).toEqual({ error: "accounting.previousYearOpen" });
    await action("2024-01-01", "close");
    await action("2025-01-01", "close");
    expect((await action("2024-01-01", "reopen", { reason: "Audit" })).body).toEqual({ error: "accounting.laterYearClosed" });
    expect((await action("2025-01-01", "reopen", { reason: "   " })).body).toEqual({ error: "accounting.reasonMissing" });
    expect((await action("2025-01-01", "reopen", { reason: "Late invoice" })).status).toBe(204);
    expect((await action("2025-01-01", "reopen", { reason: "Again" })).body).toEqual({ error: "accounting.yearNotClosed" });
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
    expect((await check()).body).toMatchObject({ closed: true, matches: true, closing: { closedBy: "u-anna", entryCount: 1 } });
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
  const put = (url: string, headers: Record<string, string>, bytes: Buffer = pdf) => fetch(url, { method: "PUT", headers, body: new Uint8Array(bytes) });

  it("takes an upload only with the pre-signed headers, no bearer token and the bytes of its SHA-256", async () => {
    const { body: registered } = await call("POST", "/v1/accounting/files", metadata);
    expect(registered).toMatchObject({ stored: false, upload: { headers: { "Content-Type": "application/pdf" } } });
    const { url, headers } = registered.upload;
    expect(new URL(url).origin).toBe(inject("documentsUrl"));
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
    const { body: entry } = await call("POST", "/v1/accounting/entries", fee([chf("6940", "debit", 500), chf("1020", "credit", 500)]));
    const attachments = `/v1/accounting/entries/${entry.id}/attachments`;
    expect((await call("POST", attachments, metadata)).body).toEqual({ error: "accounting.fileNotUploaded" });
    const { body: registered } = await call("POST", "/v1/accounting/files", metadata);
    await put(registered.upload.url, registered.upload.headers);
    await call("POST", attachments, metadata);
    await call("POST", attachments, metadata);
    expect((await call("GET", attachments)).body).toEqual([{ entryId: entry.id, ...metadata, attachedAt: expect.any(String) }]);
    expect((await call("GET", "/v1/accounting/attachments")).body).toHaveLength(1);
    expect((await call("DELETE", `${attachments}/${sha256}`)).status).toBe(204);
    expect((await call("GET", attachments)).body).toEqual([]);
  });
});

describe("units, prices and pending postings", () => {
  it("keeps unit codes apart from currencies and other units", async () => {
    expect((await call("POST", "/v1/accounting/units", { code: "GOLD", name: "Gold, g", scale: 3 })).status).toBe(200);
    expect((await call("POST", "/v1/accounting/units", { code: "GOLD", name: "Gold", scale: 3 })).body).toMatchObject({ error: "accounting.unitCodeTaken" });
    expect((await call("POST", "/v1/accounting/units", { code: "EUR", name: "Euro", scale: 2 })).body).toMatchObject({ error: "accounting.unitCodeTaken" });
    expect((await call("POST", "/v1/accounting/units", { code: "g", name: "Gram", scale: 9 })).body).toEqual({ error: "accounting.unitInvalid" });
  });

  it("answers the price of a unit on a day, the last one put", async () => {
    expect((await call("GET", "/v1/accounting/prices/EUR/2024-05-04")).status).toBe(404);
    await call("PUT", "/v1/accounting/prices/EUR/2024-05-04", { price: "0.95" });
    await call("PUT", "/v1/accounting/prices/EUR/2024-05-04", { price: "0.9612" });
    expect((await call("GET", "/v1/accounting/prices/EUR/2024-05-04")).body).toEqual({ unit: "EUR", date: "2024-05-04", price: "0.9612", source: "manual" });
    expect((await call("PUT", "/v1/accounting/prices/EUR/2024-05-05", { price: "-1" })).body).toEqual({ error: "accounting.priceInvalid" });
  });

  it("takes a pending posting off its list once tried again", async () => {
    expect((await call("GET", "/v1/accounting/postings")).body).toEqual([{ invoiceId: "i-7", number: "2024-007", error: "accounting.roleMissing" }]);
    expect((await call("POST", "/v1/accounting/postings/invoices/i-7")).status).toBe(204);
    expect((await call("GET", "/v1/accounting/postings")).body).toEqual([]);
    expect((await call("POST", "/v1/accounting/postings/payments/p-1")).body).toMatchObject({ error: "accounting.paymentUnknown" });
  });
});
