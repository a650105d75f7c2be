// A field keeps what was typed into it, in a real browser against the service stand-in: the
// form's own reads answering after the typing, leaving the field, and leaving the screen and
// coming back change nothing of it (beyond the field's own faithful rewriting), and a save then
// sends what was typed; a letter typed inside an upper-cased code stays where the caret was, what
// is typed while a save runs stays, and a report's date field emptied stays empty for the next date.
import { describe, expect, inject, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { today } from "../../../apps/desktop/ui/core/dates";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { holdReads, type HeldReads } from "./heldReads";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();
const { billing, crm, accounting, settings } = en;
const numbered = (text: string, n: number) => text.replace(/\{\{(n|line)\}\}/, String(n));

const IBAN = "CH9300762011623852957";

/**
 * The demo company with an income account, a product, salutations and a bank statement with a
 * payment of 1'250.50 to reconcile; the books for the accounting screens.
 */
function fixture(which: "demo" | "books"): Fixture {
  const company = structuredClone(which === "demo" ? demo : books) as unknown as Fixture;
  if (which === "books") return company;
  const records = company.tenants[0].records!;
  records.accounts = [
    { id: "a-1020", number: "1020", name: "Bank", type: "asset", revision: 1 },
    { id: "a-3000", number: "3000", name: "Produktionserlöse", type: "income", revision: 1 },
    { id: "a-4000", number: "4000", name: "Materialaufwand", type: "expense", revision: 1 },
  ];
  records.bankAccounts = [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF" }];
  records.bankStatements = [
    {
      id: "s-1",
      iban: IBAN,
      currency: "CHF",
      from: "2026-03-01",
      to: "2026-03-31",
      opening: 200000,
      closing: 74950,
      transactions: [{ id: "T1", amount: -125050, bookingDate: "2026-03-10", info: "Holzhandel Frutigen" }],
    },
  ];
  records.products = [{ id: "p-1", name: "Stuhl", unitPrice: 12000, vatRate: 810, revision: 1 }];
  records.salutations = [
    { id: "s-herr", name: "Herr", revision: 1 },
    { id: "s-frau", name: "Frau", revision: 1 },
  ];
  return company;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };
const bodiesOf = async (method: string, path: string) =>
  ((await service.log()) as Logged[])
    .filter((entry) => entry.method === method && entry.path === `/v1${path}`)
    .map((entry) => entry.body);

/**
 * What happens to a field between the typing and the check: the reads that the screen does
 * without (path prefixes under "/v1") answering only after the typing, a change elsewhere on the
 * screen that has it read its records again, the focus leaving the field, or the user going to
 * another screen and back (a kept draft), there with the reads of the choices answering late.
 */
type Disturbance =
  | { late: string[] }
  | { readAgain: (page: Page) => Promise<void> }
  | { backWithLate: [string] }
  | "leaving the field"
  | "away and back";

interface Case {
  screen: string;
  books?: boolean;
  path: string;
  field: (page: Page) => Locator;
  /** What shows once the screen can be worked, when the field comes only with the preparation. */
  ready?: (page: Page) => Locator;
  /** Makes the form savable around the field under test, before the typing. */
  prepare?: (page: Page) => Promise<void>;
  typed: string;
  /** What the field holds afterwards: the typed text or its faithful rewriting. */
  holds: string;
  disturbances: Disturbance[];
  save: (page: Page) => Promise<void>;
  /** The request the save sends, and what of its body carries the typed value; nothing for a text the save refuses. */
  sent?: { method: string; path: string; value: (body: Record<string, unknown>) => unknown; is: unknown };
}

/** Beat's row: while it is edited, his name and e-mail give way to the form. */
const userRow = (page: Page) => page.getByTestId("user-row").filter({ hasNotText: `(${settings.users.you})` });
const byLabel = (label: string) => (page: Page) => page.getByLabel(label, { exact: true });
/** A select, whose label holds its chosen option too. */
const labelled = (label: string) => (page: Page) => page.getByLabel(label).first();
const click = (name: string) => (page: Page) => page.getByRole("button", { name, exact: true }).click();
const firstLine = (body: Record<string, unknown>) => (body.lines as Record<string, unknown>[])[0];
const typeInto = async (page: Page, label: string, text: string) => page.getByLabel(label, { exact: true }).fill(text);

const invoice = {
  screen: "invoice editor",
  path: "/billing/invoices/new?customer=c-1",
  prepare: async (page: Page) => {
    await typeInto(page, numbered(billing.lineDescription, 1), "Hobelbank");
    await typeInto(page, numbered(billing.linePrice, 1), "300");
  },
  disturbances: [{ late: ["/billing/products", "/accounting/accounts"] }, "leaving the field", "away and back"],
  save: click(billing.saveDraft),
} satisfies Partial<Case>;
const invoiceSent = (value: (body: Record<string, unknown>) => unknown, is: unknown) => ({
  method: "POST",
  path: "/billing/invoices",
  value,
  is,
});

const recurring = {
  screen: "recurring editor",
  path: "/billing/recurring/new",
  prepare: async (page: Page) => {
    await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
    await page.keyboard.press("Enter");
    await page.getByTestId("chosen-customer").waitFor();
    await typeInto(page, billing.recurring.name, "Miete");
    await typeInto(page, numbered(billing.lineDescription, 1), "Miete {period}");
    await typeInto(page, numbered(billing.linePrice, 1), "1800");
  },
  disturbances: ["leaving the field", "away and back"],
  save: click(billing.recurring.save),
} satisfies Partial<Case>;
const recurringSent = (value: (body: Record<string, unknown>) => unknown, is: unknown) => ({
  method: "POST",
  path: "/billing/recurring",
  value,
  is,
});

const contact = {
  screen: "contact form",
  path: "/crm/contacts/new",
  disturbances: [{ late: ["/crm/"] }, "leaving the field", "away and back"],
  save: click(en.common.save),
} satisfies Partial<Case>;
const contactSent = (value: (body: Record<string, unknown>) => unknown, is: unknown) => ({
  method: "POST",
  path: "/crm/contacts",
  value,
  is,
});

const entry = {
  screen: "manual entry",
  books: true,
  path: "/accounting/journal/new",
  prepare: async (page: Page) => {
    await typeInto(page, accounting.journal.date, "04.05.2024");
    await typeInto(page, accounting.journal.description, "Miete Mai");
    for (const [line, account] of [
      [1, "6000"],
      [2, "1020"],
    ] as const) {
      const picker = page.getByRole("combobox", { name: numbered(accounting.manualEntry.accountOf, line) });
      await picker.fill(account);
      await picker.press("Escape");
    }
    await typeInto(page, numbered(accounting.manualEntry.debitOf, 1), "1250.50");
    await typeInto(page, numbered(accounting.manualEntry.creditOf, 2), "1250.50");
  },
  disturbances: ["leaving the field", "away and back"],
  save: click(accounting.manualEntry.book),
} satisfies Partial<Case>;
const entrySent = (value: (body: Record<string, unknown>) => unknown, is: unknown) => ({
  method: "POST",
  path: "/accounting/entries",
  value,
  is,
});

const cases: Case[] = [
  {
    ...invoice,
    field: byLabel(numbered(billing.linePrice, 1)),
    typed: "1'250.5",
    holds: "1'250.5",
    sent: invoiceSent((body) => firstLine(body).unitPrice, 125050),
  },
  {
    ...invoice,
    field: byLabel(numbered(billing.linePrice, 1)),
    typed: "1250,50",
    holds: "1250,50",
    sent: invoiceSent((body) => firstLine(body).unitPrice, 125050),
  },
  {
    ...invoice,
    field: byLabel(numbered(billing.lineQuantity, 1)),
    typed: "2,5",
    holds: "2,5",
    sent: invoiceSent((body) => firstLine(body).quantity, 2.5),
  },
  {
    ...invoice,
    field: byLabel(numbered(billing.lineDiscount, 1)),
    typed: "8,1",
    holds: "8,1",
    sent: invoiceSent((body) => firstLine(body).discount, { rate: 810 }),
  },
  {
    ...invoice,
    field: byLabel(billing.date),
    typed: "1.2.2026",
    holds: "01.02.2026",
    sent: invoiceSent((body) => body.date, "2026-02-01"),
  },
  {
    ...recurring,
    field: byLabel(numbered(billing.linePrice, 1)),
    typed: "1'800.25",
    holds: "1'800.25",
    sent: recurringSent((body) => firstLine(body).unitPrice, 180025),
  },
  {
    ...recurring,
    field: byLabel(billing.recurring.start),
    typed: "1.3.2026",
    holds: "01.03.2026",
    sent: recurringSent((body) => body.startDate, "2026-03-01"),
  },
  {
    ...contact,
    field: byLabel(crm.fields.companyName),
    typed: "Holzbau Frutigen AG",
    holds: "Holzbau Frutigen AG",
    sent: contactSent((body) => body.name, "Holzbau Frutigen AG"),
  },
  {
    ...contact,
    prepare: (page) => typeInto(page, crm.fields.companyName, "Holzbau Frutigen AG"),
    field: byLabel(crm.fields.discount),
    typed: "8,1",
    holds: "8,1",
    sent: contactSent((body) => body.discount, 810),
  },
  {
    ...entry,
    field: byLabel(numbered(accounting.manualEntry.debitOf, 1)),
    typed: "1'250.50",
    holds: "1'250.50",
    sent: entrySent((body) => (body.postings as Record<string, unknown>[])[0].debit, 125050),
  },
  {
    ...entry,
    field: byLabel(accounting.journal.date),
    typed: "4.5.2024",
    holds: "04.05.2024",
    sent: entrySent((body) => body.date, "2024-05-04"),
  },
  {
    screen: "products",
    path: "/billing/products",
    ready: (page) => page.getByTestId("products"),
    prepare: async (page) => {
      await click(billing.newProduct)(page);
      await typeInto(page, billing.productName, "Hobelbank");
    },
    field: byLabel(billing.unitPrice),
    typed: "1'250.5",
    holds: "1'250.5",
    disturbances: [{ late: ["/accounting/accounts"] }, "leaving the field"],
    save: click(en.common.save),
    sent: { method: "POST", path: "/billing/products", value: (body) => body.unitPrice, is: 125050 },
  },
  {
    screen: "products",
    path: "/billing/products",
    ready: (page) => page.getByTestId("products"),
    prepare: async (page) => {
      await click(billing.newProduct)(page);
      await typeInto(page, billing.productName, "Beratung 2023");
      await typeInto(page, billing.unitPrice, "150");
      await page.getByLabel(billing.vatRate, { exact: true }).selectOption("other");
    },
    field: byLabel(billing.vatRate),
    typed: "7,7",
    holds: "7,7",
    disturbances: ["leaving the field"],
    save: click(en.common.save),
    sent: { method: "POST", path: "/billing/products", value: (body) => body.vatRate, is: 770 },
  },
  {
    screen: "reconciliation booking",
    path: `/accounting/bank/${IBAN}`,
    ready: (page) => page.getByTestId("reconcile-row"),
    prepare: async (page) => {
      await click(accounting.reconcile.book)(page);
      const picker = page.getByRole("combobox", { name: accounting.account });
      await picker.fill("4000");
      await picker.press("Escape");
    },
    field: byLabel(accounting.reconcile.amount),
    typed: "1'250.50",
    holds: "1'250.50",
    disturbances: [{ late: ["/billing/"] }, "leaving the field"],
    save: click(accounting.reconcile.bookOn.replace("{{date}}", "10.03.2026")),
    sent: {
      method: "POST",
      path: "/accounting/entries",
      value: (body) => (body.postings as { debit: number }[])[1].debit,
      is: 125050,
    },
  },
  {
    screen: "company settings",
    path: "/settings",
    field: byLabel(settings.company.street),
    typed: "Seestrasse",
    holds: "Seestrasse",
    disturbances: ["leaving the field"],
    save: (page) =>
      page.getByTestId("company-settings").getByRole("button", { name: en.common.save, exact: true }).click(),
    sent: {
      method: "PUT",
      path: "/core/tenant/settings",
      value: (body) => (body.company as { address: { street: string } }).address.street,
      is: "Seestrasse",
    },
  },
  {
    screen: "prices",
    books: true,
    path: "/accounting/units",
    field: byLabel(accounting.prices.price.replace("{{currency}}", "CHF")),
    typed: "0,93",
    holds: "0,93",
    disturbances: [{ late: ["/accounting/currencies"] }, "leaving the field"],
    save: click(accounting.prices.enter),
    sent: { method: "PUT", path: `/accounting/prices/GOLD/${today()}`, value: (body) => body.price, is: "0.93" },
  },
  {
    ...invoice,
    field: byLabel(billing.date),
    typed: "1.2.26",
    holds: "1.2.26",
    disturbances: ["leaving the field"],
  },
  {
    ...contact,
    path: "/crm/contacts/new?type=person",
    prepare: (page) => typeInto(page, crm.fields.lastName, "Zaugg"),
    field: labelled(crm.fields.salutation),
    typed: "Frau",
    holds: "s-frau",
    disturbances: [{ backWithLate: ["/crm/salutations"] }],
    sent: contactSent((body) => body.salutationId, "s-frau"),
  },
  {
    screen: "users",
    path: "/settings",
    prepare: (page) => userRow(page).getByRole("button", { name: en.common.edit, exact: true }).click(),
    ready: (page) => userRow(page),
    field: byLabel(settings.users.givenName),
    typed: "Beatrice",
    holds: "Beatrice",
    disturbances: [{ readAgain: (page) => userRow(page).getByRole("checkbox").first().click() }, "leaving the field"],
    save: (page) => userRow(page).getByRole("button", { name: en.common.save, exact: true }).click(),
    sent: { method: "PUT", path: "/core/users/u-beat", value: (body) => body.givenName, is: "Beatrice" },
  },
  {
    screen: "fiscal years",
    books: true,
    path: "/accounting/fiscal-years",
    field: byLabel(accounting.fiscalYears.lastDay),
    typed: "30.6.2026",
    holds: "30.06.2026",
    disturbances: ["leaving the field"],
    save: click(accounting.fiscalYears.addNext),
    sent: { method: "POST", path: "/accounting/fiscal-years", value: (body) => body.end, is: "2026-06-30" },
  },
];

async function open(path: string): Promise<{ page: Page; held: HeldReads }> {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  // A step that cannot be done fails with its locator, well before the test's own limit.
  page.setDefaultTimeout(10_000);
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  const held = await holdReads(page, "/");
  await page.goto(`${inject("pageOrigin")}${path}`);
  return { page, held };
}

/** Lets every read through but the late ones, until the field shows. */
async function showFields(page: Page, held: HeldReads, one: Case, late: string[]): Promise<void> {
  const early = (path: string) => !late.some((prefix) => path.startsWith(prefix));
  const shown = one.ready ?? one.field;
  while ((await shown(page).count()) === 0) {
    await Promise.all([...new Set(held.sent)].filter(early).map((path) => held.release(path)));
    await page.waitForTimeout(50);
  }
  await expect
    .poll(() => held.sent.some((path) => !early(path)), { message: `${one.screen} asks for ${late.join(", ")}` })
    .toBe(true);
}

/** A text that is no date is refused there and then: nothing is sent, and the text stays, its error beneath it. */
async function expectSaveRefused(page: Page, one: Case): Promise<void> {
  await one.save(page);
  await page.getByRole("alert").filter({ hasText: en.common.date.invalid }).waitFor();
  await page.waitForTimeout(400);
  expect(
    ((await service.log()) as Logged[]).filter(
      (entry) => !["GET", "OPTIONS"].includes(entry.method) && !entry.path.startsWith("/v1/core/locks"),
    ),
  ).toEqual([]);
  expect(await page.locator("input[aria-invalid]").inputValue()).toBe(one.holds);
  await page.close();
}

/** Types into a text field over what it holds, or picks in a select by typing, as a user does. */
async function typeIntoField(page: Page, one: Case): Promise<void> {
  const field = one.field(page);
  if ((await field.evaluate((element) => element.tagName)) === "SELECT") await field.focus();
  else {
    await field.click();
    await field.selectText();
  }
  await page.keyboard.type(one.typed);
}

async function awayAndBack(page: Page, one: Case): Promise<void> {
  await page.getByTestId("side-bar").getByRole("link").first().click();
  await one.field(page).waitFor({ state: "detached" });
  await page.goBack();
}

function nameOf(disturbance: Disturbance): string {
  if (typeof disturbance === "string") return disturbance;
  if ("late" in disturbance) return "late reads";
  return "readAgain" in disturbance ? "reading again" : "away and back, its choices late";
}
const rows = cases.flatMap((one) =>
  one.disturbances.map((disturbance) => [one.screen, one.typed, nameOf(disturbance), one, disturbance] as const),
);

describe("a typed field keeps its text, and a save sends it", () => {
  it.each(rows)("%s: %j, then %s", async (_screen, _typed, _name, one, disturbance) => {
    await service.control("POST", "seed", fixture(one.books ? "books" : "demo"));
    const { page, held } = await open(one.path);
    if (typeof disturbance === "object" && "late" in disturbance) await showFields(page, held, one, disturbance.late);
    else await held.releaseAll();
    await (one.ready ?? one.field)(page).waitFor();
    await one.prepare?.(page);
    await typeIntoField(page, one);
    if (typeof disturbance === "object" && !("backWithLate" in disturbance)) {
      if ("late" in disturbance) await held.releaseAll();
      else await disturbance.readAgain(page);
      // The time the answers take to be drawn.
      await page.waitForTimeout(300);
    }
    await page.keyboard.press("Tab");
    if (disturbance === "away and back") await awayAndBack(page, one);
    if (typeof disturbance === "object" && "backWithLate" in disturbance) {
      // Only the choices are held: held reads take the slots that the screen's other reads wait for.
      const [choices] = disturbance.backWithLate;
      const returning = await holdReads(page, choices);
      await awayAndBack(page, one);
      await showFields(page, returning, one, disturbance.backWithLate);
      await page.waitForTimeout(300);
      await returning.releaseAll();
    }
    await expect.poll(() => one.field(page).inputValue()).toBe(one.holds);
    if (!one.sent) return expectSaveRefused(page, one);
    await one.save(page);
    const { method, path, value, is } = one.sent;
    // Requests of the disturbance itself (a right granted in the same row) carry no typed value.
    const typedValues = async () =>
      (await bodiesOf(method, path)).map((body) => value(body!)).filter((sent) => sent !== undefined);
    await expect.poll(typedValues).toEqual([is]);
    await page.close();
  });
});

async function openReady(path: string, which: "demo" | "books"): Promise<Page> {
  await service.control("POST", "seed", fixture(which));
  const { page, held } = await open(path);
  await held.releaseAll();
  return page;
}

describe("a field being typed", () => {
  // The code is upper-cased as it is typed: a letter typed inside it stays where the caret was.
  it("keeps the caret where a unit code is typed into", async () => {
    const page = await openReady("/accounting/units", "books");
    const code = page.getByLabel(accounting.units.code, { exact: true });
    await code.click();
    await page.keyboard.type("nsn");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.type("es");
    expect(await code.inputValue()).toBe("NESSN");
    await page.getByLabel(accounting.units.name, { exact: true }).fill("Nestlé");
    await click(accounting.add)(page);
    await expect
      .poll(async () => (await bodiesOf("POST", "/accounting/units")).map((body) => body!.code))
      .toEqual(["NESSN"]);
    await page.close();
  });

  // What is typed while the company's details are being saved is kept for the next save.
  it("keeps what was typed into the company details while they were being saved", async () => {
    const page = await openReady("/settings", "demo");
    let letSaveAnswer = () => {};
    const answerHeld = new Promise<void>((resolve) => (letSaveAnswer = resolve));
    await page.route("**/v1/core/tenant/settings", async (route) => {
      await answerHeld;
      await route.continue();
    });
    const company = page.getByTestId("company-settings");
    await company.getByLabel(settings.company.street, { exact: true }).fill("Seestrasse");
    await company.getByRole("button", { name: en.common.save, exact: true }).click();
    await expect.poll(async () => (await bodiesOf("PUT", "/core/tenant/settings")).length).toBe(0);
    const city = company.getByLabel(settings.company.city, { exact: true });
    await city.click();
    await city.selectText();
    await page.keyboard.type("Spiez");
    letSaveAnswer();
    await company.getByRole("status").waitFor();
    expect(await city.inputValue()).toBe("Spiez");
    expect(await company.getByLabel(settings.company.street, { exact: true }).inputValue()).toBe("Seestrasse");
    await company.getByRole("button", { name: en.common.save, exact: true }).click();
    await expect
      .poll(async () =>
        (await bodiesOf("PUT", "/core/tenant/settings")).map(
          (body) => (body!.company as { address: { city: string } }).address.city,
        ),
      )
      .toEqual(["Thun", "Spiez"]);
    await page.close();
  });
});

describe("a report's date field emptied to type another date", () => {
  // The report keeps its period while the field is blank; the field keeps the blank for the new date.
  it.each([
    [
      "/accounting/balance-sheet?at=2025-12-31",
      accounting.balanceSheet.at,
      "/accounting/reports/balance-sheet?at=2025-03-31",
    ],
    [
      "/accounting/income-statement?from=2025-01-01&to=2025-12-31",
      accounting.period.from,
      "/accounting/reports/income-statement?from=2025-03-31&to=2025-12-31",
    ],
    [
      "/accounting/income-statement?from=2025-01-01&to=2025-12-31",
      accounting.period.to,
      "/accounting/reports/income-statement?from=2025-01-01&to=2025-03-31",
    ],
  ])("%s: %s", async (path, label, asked) => {
    await service.control("POST", "seed", fixture("books"));
    const { page, held } = await open(path);
    await held.releaseAll();
    const field = page.getByLabel(label, { exact: true });
    await field.click();
    await field.selectText();
    await page.keyboard.press("Backspace");
    await page.waitForTimeout(100);
    expect(await field.inputValue()).toBe("");
    await page.keyboard.type("31.3.2025");
    await page.keyboard.press("Tab");
    expect(await field.inputValue()).toBe("31.03.2025");
    await expect.poll(() => held.sent.some((sent) => sent.startsWith(asked))).toBe(true);
    await page.close();
  });
});
