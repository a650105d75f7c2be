// The data export in a real browser against the service stand-in: a seeded company written file by
// file through the fake native side, the step under way, a part that fails, and the folder dialog
// cancelled or refused.
import { createHash } from "node:crypto";
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { argumentsOf, installNativeFake, rawInvocationsOf, type NativeAnswer } from "./nativeFake";

const browser = useSuiteBrowser();
const texts = en.export;

const FOLDER = "/home/anna/Vantorix Alpenblick Schreinerei GmbH";
/** export_begin's answer: the folder and the run that every write and the reveal name. */
const BEGUN = { folder: FOLDER, run: 3 };
const customer = {
  number: 1,
  name: "Bergbahn Niesen AG",
  address: { street: "Talstation", postalCode: "3713", city: "Reichenbach", country: "CH" },
};
const totals = (gross: number) => ({ netTotal: gross, vatTotal: 0, rounding: 0, grossTotal: gross, vatByRate: [] });
const issued = (id: string, number: string, gross: number) => ({
  id,
  number,
  status: "issued",
  customerId: "c-1",
  customer,
  date: "2025-01-10",
  dueDate: "2025-02-09",
  currency: "CHF",
  lines: [{ description: "Montage", quantity: 1, unitPrice: gross, vatRate: 0, net: gross }],
  totals: totals(gross),
  revision: 1,
});
const receipt = Buffer.from("%PDF-1.4\n% Quittung Sägerei Thun\n");

beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.invoices = [issued("inv-1", "2025-001", 10000), issued("inv-2", "2025-002", 25050)];
  records.payments = [{ id: "pay-1", invoiceId: "inv-1", date: "2025-01-20", amount: 10000, currency: "CHF" }];
  records.accounts = [
    { id: "a-1", number: "1020", name: "Bank", type: "asset", revision: 1 },
    { id: "a-2", number: "3200", name: "Ertrag Montage", type: "income", revision: 1 },
  ];
  await service.control("POST", "seed", fixture);
});

/** Books an entry with the receipt attached, uploaded to the store as the page would. */
async function bookEntryWithReceipt(name = "Quittung.pdf"): Promise<string> {
  const entry = {
    date: "2025-01-20",
    description: "Zahlung Niesen",
    postings: [
      { account: "1020", debit: 10000 },
      { account: "3200", credit: 10000 },
    ],
  };
  const entryId = ((await service.call("token-anna", "POST", "/accounting/entries", entry)).body as { id: string }).id;
  const file = {
    name,
    type: "application/pdf",
    size: receipt.length,
    sha256: createHash("sha256").update(receipt).digest("hex"),
  };
  const { upload } = (await service.call("token-anna", "POST", "/accounting/files", file)).body as {
    upload: { url: string; headers: Record<string, string> };
  };
  const put = await fetch(upload.url, { method: "PUT", headers: upload.headers, body: receipt });
  if (!put.ok) throw new Error(`the store refused the receipt: ${put.status}`);
  await service.call("token-anna", "POST", `/accounting/entries/${entryId}/attachments`, file);
  return file.sha256;
}

async function openSettings(answers: Record<string, NativeAnswer>): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, {
    token: "token-anna",
    signedIn: true,
    answers: { export_write: { value: null }, export_reveal: { value: null }, ...answers },
  });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/settings`);
  await page.getByRole("heading", { name: texts.title }).waitFor();
  return page;
}

/** The files the page handed to export_write, by their decoded path. */
async function writtenFiles(page: Page): Promise<Map<string, Buffer>> {
  const writes = await rawInvocationsOf(page, "export_write");
  return new Map(writes.map((write) => [decodeURIComponent(write.headers.path), Buffer.from(write.base64, "base64")]));
}

const doneText = (count: number) => texts.done_other.replace("{{count}}", String(count)).replace("{{folder}}", FOLDER);
const csvLines = (bytes: Buffer | undefined) =>
  bytes!
    .toString("utf8")
    .replace(/^\uFEFF/, "")
    .split("\r\n")
    .slice(0, -1);

describe("the data export", () => {
  it("writes the seeded company into the chosen folder, file by file", async () => {
    const sha256 = await bookEntryWithReceipt();
    const page = await openSettings({ export_begin: { value: BEGUN } });
    await page.getByRole("button", { name: texts.start }).click();
    await page.getByTestId("export-result").getByText(doneText(31)).waitFor();

    const today = new Date().toISOString().slice(0, 10);
    expect(await argumentsOf(page, "export_begin")).toEqual([
      { name: `Vantorix Alpenblick Schreinerei GmbH ${today}` },
    ]);
    const writes = await rawInvocationsOf(page, "export_write");
    expect(writes.map((write) => write.headers.path)).toContain("contacts%2Fcontacts.csv");
    expect(new Set(writes.map((write) => write.headers.run))).toEqual(new Set(["3"]));
    const files = await writtenFiles(page);
    // The company has no logo: no logo file, and no failure for it.
    expect([...files.keys()]).toEqual([
      "README.txt",
      "company.json",
      "users.csv",
      "users.json",
      "contacts/contacts.csv",
      "contacts/contacts.json",
      "contacts/lists.json",
      "contacts/relations.json",
      "contacts/activities.json",
      "billing/invoices.csv",
      "billing/invoices.json",
      "billing/payments.csv",
      "billing/payments.json",
      "billing/products.json",
      "billing/recurring.json",
      "accounting/accounts.csv",
      "accounting/accounts.json",
      "accounting/journal.csv",
      "accounting/entries.json",
      "accounting/fiscal-years.json",
      "accounting/vat-returns.json",
      "accounting/units.json",
      "accounting/prices.json",
      "accounting/bank-accounts.json",
      "accounting/bank-statements.json",
      "accounting/bank-matches.json",
      expect.stringMatching(/^billing\/invoices\/.*2025-001.*\.pdf$/),
      expect.stringMatching(/^billing\/invoices\/.*2025-002.*\.pdf$/),
      `files/${sha256.slice(0, 8)} Quittung.pdf`,
      "accounting/attachments.csv",
      "accounting/attachments.json",
    ]);

    expect(files.get("README.txt")!.toString("utf8")).toMatch(
      new RegExp(`^Vantorix — export of Alpenblick Schreinerei GmbH, ${today}\n`),
    );
    const invoices = csvLines(files.get("billing/invoices.csv"));
    expect(invoices[0]).toBe(
      "number;status;date;dueDate;customerNumber;customer;currency;net;vat;gross;creditNoteFor;credited;paid;reference;issuedAt;deletedAt",
    );
    expect(invoices.slice(1)).toEqual([
      "2025-001;issued;2025-01-10;2025-02-09;1;Bergbahn Niesen AG;CHF;100.00;0.00;100.00;;;100.00;;;",
      "2025-002;issued;2025-01-10;2025-02-09;1;Bergbahn Niesen AG;CHF;250.50;0.00;250.50;;;0.00;;;",
    ]);
    expect(csvLines(files.get("contacts/contacts.csv")).map((line) => line.split(";").slice(0, 3).join(";"))).toEqual([
      "number;type;name",
      "1;company;Bergbahn Niesen AG",
      expect.stringMatching(/^2;/),
      expect.stringMatching(/^3;/),
    ]);
    expect(JSON.parse(files.get("billing/invoices.json")!.toString("utf8"))).toHaveLength(2);
    expect(JSON.parse(files.get("company.json")!.toString("utf8"))).toMatchObject({
      name: "Alpenblick Schreinerei GmbH",
      exportedBy: expect.any(String),
    });
    for (const [path, bytes] of files)
      if (path.endsWith(".pdf") && path.startsWith("billing/"))
        expect(bytes.subarray(0, 5).toString("latin1")).toBe("%PDF-");
    expect(files.get(`files/${sha256.slice(0, 8)} Quittung.pdf`)).toEqual(receipt);
    expect(csvLines(files.get("accounting/attachments.csv"))[1].split(";").slice(0, 3)).toEqual([
      expect.any(String),
      `files/${sha256.slice(0, 8)} Quittung.pdf`,
      "Quittung.pdf",
    ]);
    expect(await page.getByText(texts.failures_one.replace("{{count}}", "1")).count()).toBe(0);

    await page.getByRole("button", { name: texts.reveal }).click();
    await expect.poll(() => argumentsOf(page, "export_reveal")).toEqual([{ run: 3 }]);
  });

  it("keeps the books of a company that names no accounting currency in francs, though it invoices in euros", async () => {
    const fixture = structuredClone(demo) as unknown as Fixture;
    const { accountingCurrency: _books, ...tenant } = fixture.tenants[0].tenant;
    fixture.tenants[0].tenant = { ...tenant, currency: "EUR" };
    fixture.tenants[0].records!.accounts = [
      { id: "a-1", number: "1020", name: "Bank", type: "asset", revision: 1 },
      { id: "a-2", number: "3200", name: "Ertrag Montage", type: "income", revision: 1 },
    ];
    await service.control("POST", "seed", fixture);
    await bookEntryWithReceipt();
    const page = await openSettings({ export_begin: { value: BEGUN } });
    await page.getByRole("button", { name: texts.start }).click();
    await page.getByTestId("export-result").waitFor();

    const files = await writtenFiles(page);
    expect(JSON.parse(files.get("company.json")!.toString("utf8"))).not.toHaveProperty("accountingCurrency");
    expect(csvLines(files.get("accounting/journal.csv"))).toEqual([
      "entry;number;date;description;account;accountName;unit;debit;credit;rate;valueCHF;vatCode;reversalOf;source",
      expect.stringMatching(/;Zahlung Niesen;1020;Bank;;100\.00;;;;;;$/),
      expect.stringMatching(/;Zahlung Niesen;3200;Ertrag Montage;;;100\.00;;;;;$/),
    ]);
    expect(files.has("accounting/vat-returns.json")).toBe(true);
  });

  it("writes the PDF of a customer named in 70 emoji and a file named in 100 CJK characters, within 255 bytes and with .pdf", async () => {
    const fixture = structuredClone(demo) as unknown as Fixture;
    const records = fixture.tenants[0].records!;
    const emoji = { ...customer, name: "😀".repeat(70) };
    records.invoices = [{ ...issued("inv-1", "2025-001", 10000), customer: emoji }];
    records.accounts = [
      { id: "a-1", number: "1020", name: "Bank", type: "asset", revision: 1 },
      { id: "a-2", number: "3200", name: "Ertrag Montage", type: "income", revision: 1 },
    ];
    await service.control("POST", "seed", fixture);
    await bookEntryWithReceipt(`${"山田商事株式会社請求書".repeat(10)}.pdf`);
    const page = await openSettings({ export_begin: { value: BEGUN } });
    await page.getByRole("button", { name: texts.start }).click();
    await page.getByTestId("export-result").getByText(doneText(30)).waitFor();

    const files = await writtenFiles(page);
    const named = [...files.keys()].filter((path) => path.startsWith("billing/invoices/") || path.startsWith("files/"));
    expect(named).toEqual([
      expect.stringMatching(/^billing\/invoices\/.*😀.*\.pdf$/u),
      expect.stringMatching(/^files\/[0-9a-f]{8} 山田.*\.pdf$/u),
    ]);
    for (const name of named.map((path) => path.split("/")[2] ?? path.split("/")[1])) {
      expect(Buffer.byteLength(name)).toBeLessThanOrEqual(255);
      expect([...name].length).toBeLessThanOrEqual(120);
    }
    expect(files.has("errors.txt")).toBe(false);
    expect(await page.getByText(texts.failures_one.replace("{{count}}", "1")).count()).toBe(0);
  });

  it("shows the step under way and then the part that failed, listed in errors.txt", async () => {
    await bookEntryWithReceipt();
    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/crm/activities",
      status: 503,
      body: { error: "common.unavailable" },
    });
    await service.control("POST", "script", { method: "GET", path: "/v1/accounting/files/", hold: true });
    const page = await openSettings({ export_begin: { value: BEGUN } });
    await page.getByRole("button", { name: texts.start }).click();
    await page.getByTestId("export-step").getByText(`${texts.step.files} 0 / 1`).waitFor();
    expect(await page.getByRole("button", { name: texts.running }).isDisabled()).toBe(true);
    await expect
      .poll(async () => (await service.control("POST", "release")) as { released: number })
      .toEqual({ released: 1 });

    await page.getByText(texts.failures_one.replace("{{count}}", "1")).waitFor();
    expect(await page.getByTestId("export-step").count()).toBe(0);
    const files = await writtenFiles(page);
    expect(files.has("contacts/activities.json")).toBe(false);
    expect(files.get("errors.txt")!.toString("utf8")).toBe("contacts/activities: common.unavailable\n");
    await page.getByText(doneText(31)).waitFor();
  });

  it("writes nothing when the folder dialog is cancelled, and shows why when it fails", async () => {
    const cancelled = await openSettings({ export_begin: { value: null } });
    await cancelled.getByRole("button", { name: texts.start }).click();
    await expect.poll(() => argumentsOf(cancelled, "export_begin")).toHaveLength(1);
    expect(await cancelled.getByRole("button", { name: texts.start }).isEnabled()).toBe(true);
    expect(await cancelled.getByTestId("export-result").count()).toBe(0);
    expect(await cancelled.getByRole("alert").count()).toBe(0);

    const refused = await openSettings({ export_begin: { reject: "export.folderFailed" } });
    await refused.getByRole("button", { name: texts.start }).click();
    await refused.getByText(en.errors.export.folderFailed).waitFor();
    expect(await argumentsOf(refused, "export_write")).toEqual([]);
  });

  it("stops when the README cannot be written and shows the native side's reason", async () => {
    const page = await openSettings({ export_begin: { value: BEGUN }, export_write: { reject: "export.writeFailed" } });
    await page.getByRole("button", { name: texts.start }).click();
    await page.getByText(en.errors.export.writeFailed).waitFor();
    expect(await argumentsOf(page, "export_write")).toHaveLength(1);
    expect(await page.getByTestId("export-result").count()).toBe(0);
  });
});
