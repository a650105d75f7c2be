// The invoice list and an invoice's page in a real browser against the service stand-in: the
// filter chips with each invoice's status and total, a draft issued and one deleted, a credit note
// started from its invoice, and the PDF saved through the native save dialog.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { addDays, today } from "../../../apps/desktop/ui/core/dates";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { argumentsOf, installNativeFake, savedFiles, setAnswer, type NativeAnswer } from "./nativeFake";

const browser = useSuiteBrowser();
const billing = en.billing;

const totals = (gross: number) => ({ netTotal: gross, vatTotal: 0, rounding: 0, grossTotal: gross, vatByRate: [] });
const line = (unitPrice: number) => ({ description: "Montage", quantity: 1, unitPrice, vatRate: 0, net: unitPrice });
const customer = {
  number: 1,
  name: "Bergbahn Niesen AG",
  address: { street: "Talstation", postalCode: "3713", city: "Reichenbach", country: "CH" },
};

function issued(id: string, number: string, date: string, gross: number, changes: Record<string, unknown> = {}) {
  return {
    id,
    number,
    status: "issued",
    customerId: "c-1",
    customer,
    date,
    dueDate: addDays(date, 30),
    lines: [line(gross)],
    totals: totals(gross),
    revision: 1,
    ...changes,
  };
}

const paid = issued("inv-paid", "2025-001", "2025-01-10", 10000);
const late = issued("inv-late", "2025-002", "2025-01-20", 20000, {
  dueDate: addDays(today(), -30),
  reminders: [{ level: 1, date: addDays(today(), -12), dueDate: addDays(today(), -2) }],
});
const credited = issued("inv-credited", "2025-003", "2025-02-01", 5000, { credited: 5000 });
const creditNote = issued("inv-cn", "2025-004", "2025-02-03", 5000, {
  creditFor: "inv-credited",
  creditForNumber: "2025-003",
  dueDate: undefined,
});
const open = issued("inv-open", "2025-005", today(), 30000, {
  credited: 5000,
  payment: { iban: "CH9300762011623852957", referenceType: "SCOR", reference: "RF832025005" },
});
const draft = (id: string, createdAt: string, changes: Record<string, unknown> = {}) => ({
  id,
  status: "draft",
  customerId: "c-2",
  lines: [line(12000)],
  totals: totals(12000),
  createdAt,
  revision: 1,
  ...changes,
});
const archived = draft("inv-archived", "2025-01-02T09:00:00.000Z", { deletedAt: "2025-01-03T09:00:00.000Z" });

beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.invoices = [
    paid,
    late,
    credited,
    creditNote,
    open,
    draft("inv-older", "2025-03-01T08:00:00.000Z"),
    draft("inv-newer", "2025-03-02T08:00:00.000Z", { date: undefined }),
    archived,
  ];
  records.payments = [
    { id: "pay-1", invoiceId: "inv-paid", date: "2025-01-20", amount: 10000, currency: "CHF" },
    { id: "pay-2", invoiceId: "inv-open", date: today(), amount: 10000, currency: "CHF" },
  ];
  // A user of billing alone, who sees no contacts.
  fixture.tenants[0].users.push({
    userId: "u-dora",
    email: "dora@alpenblick.example",
    givenName: "Dora",
    groups: ["billing"],
    tokens: ["token-dora"],
  });
  await service.control("POST", "seed", fixture);
});

async function openPage(path: string, answers: Record<string, NativeAnswer> = {}, token = "token-anna"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true, answers });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: unknown };

async function requests(method: string, path: string): Promise<Logged[]> {
  return ((await service.log()) as Logged[]).filter((entry) => entry.method === method && entry.path === path);
}

/** Each shown row as number, customer, status and total. */
async function rows(page: Page): Promise<string[][]> {
  await page.getByTestId("invoice-row").first().waitFor();
  return page
    .getByTestId("invoice-row")
    .evaluateAll((found) =>
      found.map((row) => [0, 2, 4, 5].map((cell) => (row.children[cell].textContent ?? "").replace(/\s/g, " "))),
    );
}

const numbers = async (page: Page) => (await rows(page)).map((row) => row[0]);
const chip = (page: Page, name: string) =>
  page.getByTestId("invoice-filters").getByRole("button", { name, exact: true });

describe("the invoice list", () => {
  it("lists drafts first, then the newest, each with its customer, status and total, a credit note negative", async () => {
    const page = await openPage("/billing/invoices");
    expect(await rows(page)).toEqual([
      ["Draft", "Claire Dubois", "Draft", "CHF 120.00"],
      ["Draft", "Claire Dubois", "Draft", "CHF 120.00"],
      ["2025-005", "Bergbahn Niesen AG", "Partly paid", "CHF 300.00"],
      ["2025-004", "Bergbahn Niesen AG", "Credit note", "CHF -50.00"],
      ["2025-003", "Bergbahn Niesen AG", "Credited", "CHF 50.00"],
      ["2025-002", "Bergbahn Niesen AG", "Overdue Reminder 1", "CHF 200.00"],
      ["2025-001", "Bergbahn Niesen AG", "Paid", "CHF 100.00"],
    ]);
    await page.getByTestId("invoice-row").first().locator("td").nth(1).click();
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-newer$/);
    await page.close();
  });

  it.each([
    [billing.filters.draft, ["Draft", "Draft"]],
    [billing.filters.unpaid, ["2025-005", "2025-002"]],
    [billing.filters.overdue, ["2025-002"]],
    [billing.filters.remind, ["2025-002"]],
    [billing.filters.paid, ["2025-003", "2025-001"]],
  ])("narrows the list under %s, never to a credit note", async (name, expected) => {
    const page = await openPage("/billing/invoices");
    await chip(page, name).click();
    await expect.poll(() => numbers(page)).toEqual(expected);
    await page.close();
  });

  it("starts on the filter of the address and asks the archive of the service", async () => {
    const page = await openPage("/billing/invoices?filter=remind");
    expect(await chip(page, billing.filters.remind).getAttribute("aria-pressed")).toBe("true");
    expect(await numbers(page)).toEqual(["2025-002"]);
    await chip(page, billing.filters.archived).click();
    await expect.poll(() => rows(page)).toEqual([["Draft", "Claire Dubois", "Archived", "CHF 120.00"]]);
    expect(await requests("GET", "/v1/billing/invoices?deleted=true")).toHaveLength(1);
    await page.close();
  });

  it("starts on all for a filter it doesn't know", async () => {
    const page = await openPage("/billing/invoices?filter=later");
    expect(await chip(page, billing.filters.all).getAttribute("aria-pressed")).toBe("true");
    expect(await numbers(page)).toHaveLength(7);
    await page.close();
  });
});

describe("a draft's page", () => {
  it("issues the draft after the question: it gets its number and comes back issued", async () => {
    const page = await openPage("/billing/invoices/inv-older");
    await page.getByRole("heading", { name: billing.draftInvoice }).waitFor();
    expect(await page.getByTestId("invoice-facts").textContent()).toContain(billing.dateAtIssue);
    await page.getByRole("button", { name: billing.issue }).click();
    const question = page.getByTestId("invoice-confirm");
    expect(await question.textContent()).toContain(billing.confirmIssue);
    await question.getByRole("button", { name: billing.issue }).click();

    const year = today().slice(0, 4);
    await page.getByRole("heading", { name: `Invoice ${year}-001` }).waitFor();
    const [issuing, ...more] = await requests("POST", "/v1/billing/invoices/inv-older/issue");
    expect([issuing.body, more]).toEqual([undefined, []]);
    expect(await page.getByTestId("invoice-customer").textContent()).toBe(
      "CustomerClaire DuboisRue du Lac 41003 Lausanne",
    );
    expect(await page.getByTestId("invoice-facts").textContent()).toMatch(/Payment referenceRF\d\d \d{4} \d{3}/);
    expect(await page.getByRole("button", { name: billing.issue }).count()).toBe(0);
    await page.close();
  });

  it("deletes the draft into the archive and restores it", async () => {
    const page = await openPage("/billing/invoices/inv-older");
    await page.getByRole("button", { name: billing.delete }).click();
    await page.getByTestId("invoice-confirm").getByRole("button", { name: billing.delete }).click();
    await page.getByTestId("invoice-deleted").waitFor();
    expect(await requests("DELETE", "/v1/billing/invoices/inv-older")).toHaveLength(1);
    expect(await page.getByRole("link", { name: billing.edit }).count()).toBe(0);
    await page.getByRole("button", { name: billing.restore }).click();
    await page.getByRole("button", { name: billing.issue }).waitFor();
    expect(await requests("POST", "/v1/billing/invoices/inv-older/restore")).toHaveLength(1);
    await page.close();
  });

  it("shows no customer to a user without the contacts, and asks for none", async () => {
    const page = await openPage("/billing/invoices/inv-older", {}, "token-dora");
    await page.getByRole("heading", { name: billing.draftInvoice }).waitFor();
    expect(await page.getByTestId("invoice-customer").textContent()).toBe("Customer—");
    expect((await service.log()).filter((entry) => entry.path.startsWith("/v1/crm/"))).toEqual([]);
    await page.close();
  });

  it("shows the service's refusal and stays a draft", async () => {
    await service.call("token-anna", "PUT", "/crm/contacts/c-2", {
      type: "person",
      firstName: "Claire",
      lastName: "Dubois",
      address: null,
      revision: 1,
    });
    const page = await openPage("/billing/invoices/inv-older");
    await page.getByRole("button", { name: billing.issue }).click();
    await page.getByTestId("invoice-confirm").getByRole("button", { name: billing.issue }).click();
    await expect
      .poll(() => page.getByTestId("error-notice").textContent())
      .toBe(en.errors.billing.customerAddressMissing);
    expect(await page.getByRole("heading", { name: billing.draftInvoice }).count()).toBe(1);
    await page.close();
  });
});

describe("an issued invoice's page", () => {
  it("starts a credit note in the editor, credited for this invoice", async () => {
    const page = await openPage("/billing/invoices/inv-open");
    await page.getByRole("heading", { name: "Invoice 2025-005" }).waitFor();
    expect((await page.getByTestId("credited-by").textContent())?.replace(/\s/g, " ")).toBe("CHF 50.00");
    await page.getByRole("link", { name: billing.credit.button }).click();
    await page.getByRole("heading", { name: billing.credit.new }).waitFor();
    expect(new URL(page.url()).search).toBe("?creditFor=inv-open");
    await page.close();
  });

  it("offers no credit note once the credit notes reach the total, and names them", async () => {
    const page = await openPage("/billing/invoices/inv-credited");
    await page.getByTestId("credited-by").getByRole("link", { name: "2025-004" }).waitFor();
    expect(await page.getByRole("link", { name: billing.credit.button }).count()).toBe(0);
    await page.close();
  });

  it("saves its PDF through the save dialog; a cancelled dialog leaves no message", async () => {
    const page = await openPage("/billing/invoices/inv-open", { save_file: { value: true } });
    await page.getByRole("button", { name: billing.pdf.button }).click();
    await page.getByText(billing.pdfSaved).waitFor();
    const [saved] = await savedFiles(page);
    expect(saved.name).toBe("Rechnung 2025-005 Bergbahn Niesen AG.pdf");
    expect(String.fromCharCode(...saved.bytes.slice(0, 5))).toBe("%PDF-");

    await setAnswer(page, "save_file", { value: false });
    await page.getByRole("button", { name: billing.pdf.button }).click();
    await expect.poll(async () => (await argumentsOf(page, "save_file")).length).toBe(2);
    await page.getByRole("button", { name: billing.pdf.button, disabled: false }).waitFor();
    expect(await page.getByText(billing.pdfSaved).count()).toBe(0);

    await setAnswer(page, "save_file", { reject: "No space left on device (os error 28)" });
    await page.getByRole("button", { name: billing.pdf.button }).click();
    await page.getByText("The file couldn’t be saved: No space left on device (os error 28)").waitFor();
    await page.close();
  });

  it("shows its payments and reminders, while a credit note has neither", async () => {
    const page = await openPage("/billing/invoices/inv-late");
    await page.getByRole("region", { name: en.billing.payments.title }).waitFor();
    expect(await page.getByRole("region", { name: en.billing.reminder.section }).count()).toBe(1);
    await page.goto(`${inject("pageOrigin")}/billing/invoices/inv-cn`);
    await page.getByRole("heading", { name: "Credit note 2025-004" }).waitFor();
    expect(await page.getByTestId("invoice-facts").getByRole("link", { name: "2025-003" }).count()).toBe(1);
    expect(await page.getByRole("region", { name: en.billing.payments.title }).count()).toBe(0);
    expect(await requests("GET", "/v1/billing/payments")).toHaveLength(1);
    await page.close();
  });

  it("keeps its internal notes, sent with the revision it read", async () => {
    const page = await openPage("/billing/invoices/inv-open");
    await page.getByRole("button", { name: billing.notes.add }).click();
    await page.getByLabel(billing.notes.title).fill("  Telefonisch gemahnt  ");
    await page.getByRole("button", { name: en.common.save }).click();
    await page.getByText("Telefonisch gemahnt").waitFor();
    // The text may show before the stand-in has logged the write: its log is read until it holds it.
    await expect
      .poll(async () => (await requests("PUT", "/v1/billing/invoices/inv-open"))[0]?.body)
      .toEqual({
        revision: 1,
        notes: "Telefonisch gemahnt",
      });
    await page.close();
  });
});

describe("internal notes changed meanwhile", () => {
  it("names who changed the invoice, and the reload shows the invoice as it is now", async () => {
    const page = await openPage("/billing/invoices/inv-open");
    await page.getByRole("button", { name: billing.notes.add }).click();
    await service.call("token-beat", "PUT", "/billing/invoices/inv-open", { revision: 1, notes: "Von Beat" });
    await page.getByLabel(billing.notes.title).fill("Von Anna");
    await page.getByRole("button", { name: en.common.save }).click();
    await page.getByTestId("modified-since").waitFor();
    await page.getByRole("button", { name: en.common.modifiedSince.reload }).click();
    await page.getByText("Von Beat").waitFor();
    expect(await page.getByRole("button", { name: billing.notes.edit }).count()).toBe(1);
    await page.close();
  });
});
