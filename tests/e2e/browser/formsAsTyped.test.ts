// The billing editors as a bookkeeper works them with the keyboard, in a real browser against the
// service stand-in: Enter in a field never saves or leaves (in a line it moves on), a button takes
// Enter and Space, a VAT rate typed over keeps its field, the standing discount follows the
// customer, Liechtenstein bills the Swiss rates, a refusal goes once its field is corrected, a line
// added or removed leaves the focus where the user goes on, and the line columns keep their widths
// while figures are typed.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();
const billing = en.billing;
const line = (
  key:
    "lineDescription" | "lineQuantity" | "linePrice" | "lineDiscount" | "lineDiscountKind" | "lineVat" | "lineAccount",
  n: number,
) => billing[key].replace("{{n}}", String(n));

/** The demo company with customers of 5 %, 10 % and no standing discount, an income account, products and a draft at the old rate of 7.7 %. */
function fixture(country = "CH"): Fixture {
  const company = structuredClone(demo) as unknown as Fixture;
  company.tenants[0].tenant.country = country;
  const records = company.tenants[0].records!;
  records.contacts.push(
    { id: "c-4", number: 4, type: "company", name: "Atelier Roux SA", language: "fr", discount: 500, revision: 1 },
    { id: "c-5", number: 5, type: "company", name: "Holzbau Meier GmbH", revision: 1 },
    { id: "c-6", number: 6, type: "company", name: "Zaugg Innenausbau AG", discount: 1000, revision: 1 },
  );
  records.accounts = [{ id: "a-3000", number: "3000", name: "Produktionserlöse", type: "income", revision: 1 }];
  records.products = [{ id: "p-1", name: "Beratung 2023", unitPrice: 15000, vatRate: 770, revision: 1 }];
  records.invoices = [
    {
      id: "inv-old-rate",
      status: "draft",
      customerId: "c-1",
      date: "2025-03-01",
      dueDate: "2025-03-31",
      lines: [{ description: "Beratung Dezember 2023", quantity: 1, unitPrice: 15000, vatRate: 770, net: 15000 }],
      totals: {
        netTotal: 15000,
        vatTotal: 1155,
        rounding: 0,
        grossTotal: 16155,
        vatByRate: [{ rate: 770, base: 15000, amount: 1155 }],
      },
      revision: 2,
    },
  ];
  return company;
}

beforeEach(async () => {
  await service.control("POST", "seed", fixture());
});

async function open(path: string, viewport = { width: 1400, height: 900 }): Promise<Page> {
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };
const requests = async (method: string, path: string) =>
  ((await service.log()) as Logged[]).filter((entry) => entry.method === method && entry.path === `/v1${path}`);
const writes = async () =>
  ((await service.log()) as Logged[]).filter(
    (entry) => !["GET", "OPTIONS"].includes(entry.method) && !entry.path.startsWith("/v1/core/locks"),
  );

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });
/** A control whose label holds more than its name (a select's choices, a help text). */
const labelled = (page: Page, label: string) => page.getByLabel(label).first();
const focusedLabel = (page: Page) =>
  page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

/** A new invoice for Bergbahn Niesen AG with one line a save would take. */
async function filledInvoice(): Promise<Page> {
  const page = await open("/billing/invoices/new?customer=c-1");
  await field(page, line("lineDescription", 1)).fill("Hobelbank");
  await field(page, line("linePrice", 1)).fill("300");
  return page;
}

/** Waits the time a save would take to show, then answers what was written. */
async function writesAfterAWhile(page: Page): Promise<Logged[]> {
  await page.waitForTimeout(400);
  return writes();
}

describe("Enter in the invoice editor", () => {
  // Each line field moves on to the next one, as Tab does.
  it.each([
    [line("lineDescription", 1), line("lineQuantity", 1)],
    [line("lineQuantity", 1), line("linePrice", 1)],
    [line("linePrice", 1), line("lineDiscount", 1)],
    [line("lineDiscount", 1), line("lineDiscountKind", 1)],
    [line("lineDiscountKind", 1), line("lineVat", 1)],
    [line("lineVat", 1), line("lineAccount", 1)],
  ])("in %s moves the focus to %s and saves nothing", async (label, next) => {
    const page = await filledInvoice();
    await field(page, label).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => focusedLabel(page)).toBe(next);
    expect(await writesAfterAWhile(page)).toEqual([]);
    expect(page.url()).toMatch(/\/billing\/invoices\/new\?customer=c-1$/);
  });

  it.each([
    [billing.date, ""],
    [billing.dueDate, ""],
    [billing.language, ""],
    [line("lineAccount", 1), ""],
    [billing.changeCustomer, "no such customer"],
  ])("in %s (typed: %j) saves nothing and stays", async (label, typed) => {
    const page = await filledInvoice();
    await labelled(page, label).focus();
    if (typed) await page.keyboard.type(typed);
    const before = await labelled(page, label).inputValue();
    await page.keyboard.press("Enter");
    // Nor does it fill the field (an empty account is no cue to take the chart's first one).
    expect(await labelled(page, label).inputValue()).toBe(before);
    expect(await writesAfterAWhile(page)).toEqual([]);
    expect(page.url()).toMatch(/\/billing\/invoices\/new\?customer=c-1$/);
    expect(await page.getByTestId("chosen-customer").textContent()).toContain("Bergbahn Niesen AG");
  });

  it("in the customer search with a hit picks the highlighted one and saves nothing", async () => {
    const page = await filledInvoice();
    await page.getByRole("combobox", { name: billing.changeCustomer }).fill("holzbau");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("chosen-customer").textContent()).toContain("Holzbau Meier GmbH");
    expect(await writesAfterAWhile(page)).toEqual([]);
    expect(page.url()).toMatch(/\/billing\/invoices\/new\?customer=c-1$/);
  });

  it.each([["Enter"], ["Space"]])(
    "on the focused remove button (%s) removes its line and saves nothing",
    async (key) => {
      const page = await filledInvoice();
      await page.getByRole("button", { name: billing.addLine }).click();
      await page.keyboard.type("Montage");
      await page.getByRole("button", { name: billing.removeLine.replace("{{n}}", "1") }).focus();
      await page.keyboard.press(key);
      await expect.poll(() => page.getByTestId("invoice-line").count()).toBe(1);
      expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Montage");
      expect(await writesAfterAWhile(page)).toEqual([]);
    },
  );

  it("in the notes starts a new line", async () => {
    const page = await filledInvoice();
    await labelled(page, billing.notes.title).focus();
    await page.keyboard.type("Lieferung");
    await page.keyboard.press("Enter");
    await page.keyboard.type("im April");
    expect(await labelled(page, billing.notes.title).inputValue()).toBe("Lieferung\nim April");
    expect(await writesAfterAWhile(page)).toEqual([]);
  });

  it.each([["Enter"], ["Space"]])("on the focused save button (%s) saves the draft and opens it", async (key) => {
    const page = await filledInvoice();
    await page.getByRole("button", { name: billing.saveDraft }).focus();
    await page.keyboard.press(key);
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-1$/);
    expect(await requests("POST", "/billing/invoices")).toHaveLength(1);
  });

  it.each([["Enter"], ["Space"]])(
    "on the focused add button (%s) adds a line and moves the focus into it",
    async (key) => {
      const page = await filledInvoice();
      await page.getByRole("button", { name: billing.addLine }).focus();
      await page.keyboard.press(key);
      await expect.poll(() => focusedLabel(page)).toBe(line("lineDescription", 2));
      await page.keyboard.type("Montage");
      expect(await field(page, line("lineDescription", 2)).inputValue()).toBe("Montage");
      expect(await writes()).toEqual([]);
    },
  );
});

describe("Enter in the recurring editor", () => {
  /** A new template for Bergbahn Niesen AG with one line a save would take. */
  async function filledTemplate(): Promise<Page> {
    const page = await open("/billing/recurring/new");
    await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
    await page.keyboard.press("Enter");
    await page.getByTestId("chosen-customer").waitFor();
    await field(page, line("lineDescription", 1)).fill("Miete {period}");
    await field(page, line("linePrice", 1)).fill("1800");
    return page;
  }

  // In a line's field Enter moves on as Tab does; elsewhere it stays where it is.
  it.each([
    [billing.recurring.name, "", undefined],
    [billing.recurring.start, "", undefined],
    [billing.recurring.every, "", undefined],
    [billing.recurring.end, "", undefined],
    [billing.recurring.paymentDays, "", undefined],
    [billing.language, "", undefined],
    [billing.changeCustomer, "no such customer", billing.changeCustomer],
    [line("lineQuantity", 1), "", line("linePrice", 1)],
    [line("linePrice", 1), "", line("lineDiscount", 1)],
  ])("in %s (typed: %j) saves nothing and stays, and the save button then saves", async (label, typed, focusAfter) => {
    const page = await filledTemplate();
    await labelled(page, label).focus();
    if (typed) await page.keyboard.type(typed);
    await page.keyboard.press("Enter");
    if (focusAfter) await expect.poll(() => focusedLabel(page)).toBe(focusAfter);
    expect(await writesAfterAWhile(page)).toEqual([]);
    expect(page.url()).toMatch(/\/billing\/recurring\/new$/);
    expect(await page.getByTestId("chosen-customer").textContent()).toContain("Bergbahn Niesen AG");

    await page.getByRole("button", { name: billing.recurring.save }).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.url()).toMatch(/\/billing\/recurring$/);
    expect(await requests("POST", "/billing/recurring")).toHaveLength(1);
  });

  it("in the notes starts a new line", async () => {
    const page = await filledTemplate();
    await labelled(page, billing.notes.title).focus();
    await page.keyboard.type("Nebenkosten");
    await page.keyboard.press("Enter");
    await page.keyboard.type("pauschal");
    expect(await labelled(page, billing.notes.title).inputValue()).toBe("Nebenkosten\npauschal");
    expect(await writesAfterAWhile(page)).toEqual([]);
  });

  it.each([["Enter"], ["Space"]])(
    "on the focused add button (%s) adds a line and moves the focus into it",
    async (key) => {
      const page = await filledTemplate();
      await page.getByRole("button", { name: billing.addLine }).focus();
      await page.keyboard.press(key);
      await expect.poll(() => focusedLabel(page)).toBe(line("lineDescription", 2));
      expect(await writes()).toEqual([]);
    },
  );

  it("on the focused save button (Space) saves the template", async () => {
    const page = await filledTemplate();
    await page.getByRole("button", { name: billing.recurring.save }).focus();
    await page.keyboard.press("Space");
    await expect.poll(() => page.url()).toMatch(/\/billing\/recurring$/);
    expect(await requests("POST", "/billing/recurring")).toHaveLength(1);
  });
});

describe("the focus when a line comes or goes", () => {
  const removeLine = (n: number) => billing.removeLine.replace("{{n}}", String(n));
  const descriptions = (page: Page) =>
    page.getByTestId("invoice-line").evaluateAll((rows) => rows.map((row) => row.querySelector("input")!.value));

  /** A new invoice for Bergbahn Niesen AG with lines of these descriptions, typed as a user does. */
  async function invoiceOf(typed: string[]): Promise<Page> {
    const page = await open("/billing/invoices/new?customer=c-1");
    await field(page, line("lineDescription", 1)).fill(typed[0]);
    for (const description of typed.slice(1)) {
      await page.getByRole("button", { name: billing.addLine }).press("Enter");
      await page.keyboard.type(description);
    }
    return page;
  }

  // The remove button of the line that takes the removed one's place keeps the focus; the only
  // line left has none, so "Add a line" takes it.
  it.each([
    ["the first line", ["Hobelbank", "Montage", "Lieferung"], 1, "Enter", ["Montage", "Lieferung"], removeLine(1)],
    ["a middle line", ["Hobelbank", "Montage", "Lieferung"], 2, "Enter", ["Hobelbank", "Lieferung"], removeLine(2)],
    ["the last line", ["Hobelbank", "Montage", "Lieferung"], 3, "Enter", ["Hobelbank", "Montage"], removeLine(2)],
    [
      "the last line, by a click",
      ["Hobelbank", "Montage", "Lieferung"],
      3,
      "click",
      ["Hobelbank", "Montage"],
      removeLine(2),
    ],
    ["the first of two, leaving the only line", ["Hobelbank", "Montage"], 1, "Enter", ["Montage"], billing.addLine],
    ["the last of two, leaving the only line", ["Hobelbank", "Montage"], 2, "Enter", ["Hobelbank"], billing.addLine],
  ])("removing %s leaves the focus where the user goes on", async (_case, typed, removed, how, left, focused) => {
    const page = await invoiceOf(typed);
    const remove = page.getByRole("button", { name: removeLine(removed), exact: true });
    if (how === "click") await remove.click();
    else await remove.press(how);
    await expect.poll(() => descriptions(page)).toEqual(left);
    await expect.poll(() => focusedLabel(page)).toBe(focused);
    expect(await writes()).toEqual([]);
  });

  // The product takes the blank last line's place, or comes after a described one.
  it.each([
    ["an invoice whose last line is blank", "/billing/invoices/new?customer=c-1", [], 1],
    ["an invoice whose last line is described", "/billing/invoices/new?customer=c-1", ["Hobelbank"], 2],
    ["a recurring invoice", "/billing/recurring/new", ["Miete {period}"], 2],
  ])(
    "a product browsed to with ArrowDown and taken with Enter on %s moves the focus into its line",
    async (_case, path, typed, n) => {
      const page = await open(path);
      for (const description of typed) await field(page, line("lineDescription", 1)).fill(description);
      await labelled(page, billing.addProduct).focus();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await expect.poll(() => focusedLabel(page)).toBe(line("lineDescription", n));
      expect(await field(page, line("lineDescription", n)).inputValue()).toBe("Beratung 2023");
      expect(await labelled(page, billing.addProduct).inputValue()).toBe("");
    },
  );
});

describe("the VAT rate of a line", () => {
  // Typed as a user does: Backspace through the rate, then another; the field keeps its kind meanwhile.
  it.each([
    [
      "7.7 typed over with 8.1",
      "/billing/invoices/inv-old-rate/edit",
      ["Backspace", "Backspace", "Backspace"],
      "8.1",
      810,
    ],
    ["7.7 emptied", "/billing/invoices/inv-old-rate/edit", ["Backspace", "Backspace", "Backspace"], "", 0],
    ["7.7 corrected to 7.5", "/billing/invoices/inv-old-rate/edit", ["Backspace"], "5", 750],
  ])("%s is saved as typed", async (_case, path, keys, typed, saved) => {
    const page = await open(path);
    const vat = field(page, line("lineVat", 1));
    await expect.poll(() => vat.inputValue()).toBe("7.7");
    await vat.click();
    await page.keyboard.press("End");
    for (const key of keys) await page.keyboard.press(key);
    await page.keyboard.type(typed);
    expect(await page.evaluate(() => document.activeElement?.tagName)).toBe("INPUT");
    await page.keyboard.press("Tab");
    await page.getByRole("button", { name: billing.saveDraft }).click();
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-old-rate$/);
    const [put] = await requests("PUT", "/billing/invoices/inv-old-rate");
    expect((put.body!.lines as { vatRate: number }[])[0].vatRate).toBe(saved);
  });

  it.each([["CH"], ["LI"]])(
    "of a new line of a company in %s offers another rate, typed in the field it turns into",
    async (country) => {
      await service.control("POST", "seed", fixture(country));
      const page = await filledInvoice();
      const vat = field(page, line("lineVat", 1));
      expect(await vat.inputValue()).toBe("8.1");
      await vat.selectOption({ label: billing.otherVatRate });
      await expect.poll(() => focusedLabel(page)).toBe(line("lineVat", 1));
      await page.keyboard.type("7.7");
      await page.keyboard.press("Tab");
      expect(await vat.evaluate((element) => element.tagName)).toBe("INPUT");
      await page.getByRole("button", { name: billing.saveDraft }).click();
      await expect.poll(async () => (await requests("POST", "/billing/invoices")).length).toBe(1);
      const [post] = await requests("POST", "/billing/invoices");
      expect((post.body!.lines as { vatRate: number }[])[0].vatRate).toBe(770);
    },
  );

  // The field that a new line or product starts with, by the company's country.
  const newVatField = {
    line: { path: "/billing/invoices/new", open: async (page: Page) => field(page, line("lineVat", 1)) },
    product: {
      path: "/billing/products",
      open: async (page: Page) => {
        await page.getByRole("button", { name: billing.newProduct }).click();
        return field(page, billing.vatRate);
      },
    },
  };
  it.each([
    ["line", "CH", "SELECT", "8.1"],
    ["line", "LI", "SELECT", "8.1"],
    ["line", "DE", "INPUT", "0"],
    ["product", "CH", "SELECT", "8.1"],
    ["product", "LI", "SELECT", "8.1"],
    ["product", "DE", "INPUT", "0"],
  ] as const)("of a new %s of a company in %s is a %s at %s", async (what, country, kind, rate) => {
    await service.control("POST", "seed", fixture(country));
    const page = await open(newVatField[what].path);
    const vat = await newVatField[what].open(page);
    expect(await vat.evaluate((element) => element.tagName)).toBe(kind);
    expect(await vat.inputValue()).toBe(rate);
  });

  it.each([
    ["a product at 7.7 typed over with 8.1", "edit", "8.1", 810],
    ["a new product at another rate", "new", "3.7", 370],
  ])("of %s is saved as typed", async (_case, row, typed, saved) => {
    const page = await open("/billing/products");
    if (row === "edit") {
      await page.getByRole("button", { name: billing.edit }).click();
      const vat = field(page, billing.vatRate);
      await vat.click();
      await page.keyboard.press("End");
      for (let count = 0; count < 3; count++) await page.keyboard.press("Backspace");
    } else {
      await page.getByRole("button", { name: billing.newProduct }).click();
      await page.keyboard.type("Montage");
      await field(page, billing.unitPrice).fill("95");
      await field(page, billing.vatRate).selectOption({ label: billing.otherVatRate });
      await expect.poll(() => focusedLabel(page)).toBe(billing.vatRate);
    }
    await page.keyboard.type(typed);
    await page.keyboard.press("Tab");
    await page.getByRole("button", { name: en.common.save }).click();
    const method = row === "edit" ? "PUT" : "POST";
    const path = row === "edit" ? "/billing/products/p-1" : "/billing/products";
    await expect.poll(async () => (await requests(method, path)).length).toBe(1);
    expect((await requests(method, path))[0].body!.vatRate).toBe(saved);
  });
});

describe("the standing discount on a change of customer", () => {
  /** Picks the customer that the search finds first, as a user does with Enter. */
  async function choose(page: Page, search: string, name: string): Promise<void> {
    const picker = (label: string) => page.getByRole("combobox", { name: label, exact: true });
    await picker(billing.findCustomer).or(picker(billing.changeCustomer)).fill(search);
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("chosen-customer").textContent()).toContain(name);
  }
  const discounts = (page: Page) =>
    Promise.all([1, 2, 3].map((n) => field(page, line("lineDiscount", n)).inputValue()));

  // Line 1 and the product's line 3 take the customer's discount as it stands; line 2 has the
  // user's own 3. Customers: Atelier Roux 5 %, Holzbau Meier none, Zaugg 10 %.
  const roux = ["roux", "Atelier Roux SA"] as const;
  const meier = ["holzbau", "Holzbau Meier GmbH"] as const;
  const zaugg = ["zaugg", "Zaugg Innenausbau AG"] as const;
  it.each([
    [
      "an invoice opened for its customer, 5 % to none",
      "/billing/invoices/new?customer=c-4",
      [roux, meier],
      ["", "3", ""],
    ],
    ["an invoice, 5 % to none", "/billing/invoices/new", [roux, meier], ["", "3", ""]],
    ["an invoice, 5 % to 10 %", "/billing/invoices/new", [roux, zaugg], ["10", "3", "10"]],
    ["an invoice, 5 % to none to 10 %", "/billing/invoices/new", [roux, meier, zaugg], ["10", "3", "10"]],
    ["an invoice, 10 % to 5 % to 10 %", "/billing/invoices/new", [zaugg, roux, zaugg], ["10", "3", "10"]],
    ["a recurring invoice, 5 % to 10 %", "/billing/recurring/new", [roux, zaugg], ["10", "3", "10"]],
    ["a recurring invoice, 5 % to none", "/billing/recurring/new", [roux, meier], ["", "3", ""]],
  ] as const)(
    "on %s follows where it came from the customer and keeps what was typed",
    async (_case, path, customers, expected) => {
      const page = await open(path);
      const [[search, name], ...changes] = customers;
      await choose(page, search, name);
      await field(page, line("lineDescription", 1)).fill("Hobelbank");
      await page.getByRole("button", { name: billing.addLine }).click();
      await field(page, line("lineDescription", 2)).fill("Montage");
      await field(page, line("lineDiscount", 2)).fill("3");
      await labelled(page, billing.addProduct).selectOption({ index: 1 });
      for (const [nextSearch, nextName] of changes) await choose(page, nextSearch, nextName);
      expect(await discounts(page)).toEqual(expected);
    },
  );
});

describe("a refusal", () => {
  const fillLine = async (page: Page, price = "300") => {
    await field(page, line("lineDescription", 1)).fill("Hobelbank");
    await field(page, line("linePrice", 1)).fill(price);
  };
  const press = (page: Page, name: string) => page.getByRole("button", { name, exact: true }).click();
  type Step = (page: Page) => Promise<void>;

  // What is typed and saved to be refused, then what the user corrects.
  it.each<[string, string, string, Step, Step]>([
    [
      "the customer, once one is chosen",
      "/billing/invoices/new",
      en.errors.billing.customerMissing,
      async (page) => {
        await fillLine(page);
        await press(page, billing.saveDraft);
      },
      async (page) => {
        await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
        await page.keyboard.press("Enter");
      },
    ],
    [
      "a quantity, once it reads",
      "/billing/invoices/new?customer=c-1",
      `${en.errors.billing.lineQuantity} (line 1)`,
      async (page) => {
        await fillLine(page);
        await field(page, line("lineQuantity", 1)).fill("0");
        await press(page, billing.saveDraft);
      },
      async (page) => {
        await field(page, line("lineQuantity", 1)).fill("1");
      },
    ],
    [
      "a line's discount, once the price covers it",
      "/billing/invoices/new?customer=c-1",
      `${en.errors.billing.lineDiscount} (line 1)`,
      async (page) => {
        await fillLine(page, "19.99");
        await field(page, line("lineDiscount", 1)).fill("20");
        await field(page, line("lineDiscountKind", 1)).selectOption("amount");
        await press(page, billing.saveDraft);
      },
      async (page) => {
        await field(page, line("linePrice", 1)).fill("30");
      },
    ],
    [
      "the days to pay of a recurring invoice, once they read",
      "/billing/recurring/new",
      en.errors.billing.paymentDaysInvalid,
      async (page) => {
        await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
        await page.keyboard.press("Enter");
        await fillLine(page);
        await field(page, billing.recurring.paymentDays).fill("366");
        await press(page, billing.recurring.save);
      },
      async (page) => {
        await field(page, billing.recurring.paymentDays).fill("30");
      },
    ],
    [
      "a contact's discount, once it reads",
      "/crm/contacts/new",
      en.errors.crm.discountInvalid,
      async (page) => {
        await field(page, en.crm.fields.companyName).fill("Sägerei Brügger AG");
        await field(page, en.crm.fields.discount).fill("100.5");
        await press(page, en.common.save);
      },
      async (page) => {
        await field(page, en.crm.fields.discount).fill("10");
      },
    ],
    [
      "a product without a name, once it has one",
      "/billing/products",
      en.errors.billing.productInvalid,
      async (page) => {
        await press(page, billing.newProduct);
        await field(page, billing.productName).waitFor();
        await page.keyboard.press("Tab");
        await page.keyboard.type("95");
        await press(page, en.common.save);
      },
      async (page) => {
        await field(page, billing.productName).focus();
        await page.keyboard.type("Montage");
      },
    ],
    [
      "a product's VAT rate, once it reads",
      "/billing/products",
      en.errors.billing.vatInvalid,
      async (page) => {
        await press(page, billing.newProduct);
        await field(page, billing.productName).fill("Montage");
        await field(page, billing.unitPrice).fill("95");
        await field(page, billing.vatRate).selectOption({ label: billing.otherVatRate });
        await page.keyboard.type("8,1 %");
        await press(page, en.common.save);
      },
      async (page) => {
        await field(page, billing.vatRate).fill("8.1");
      },
    ],
  ])("of %s goes", async (_case, path, text, refuse, correct) => {
    const page = await open(path);
    await refuse(page);
    await page.getByText(text).waitFor();
    await correct(page);
    await expect.poll(() => page.getByText(text).count()).toBe(0);
    expect(await writes()).toEqual([]);
  });
});

describe("the line table", () => {
  // Each cell's width, and whether a figure in it (a field's number, the amount) is cut; a long
  // description may scroll inside its field.
  const cells = (page: Page) =>
    page
      .getByTestId("invoice-line")
      .first()
      .locator("td")
      .evaluateAll(
        (all, description) =>
          all.map((cell) => [
            Math.round(cell.getBoundingClientRect().width),
            [cell, ...cell.querySelectorAll("input")].every(
              (part) => part.getAttribute("aria-label") === description || part.scrollWidth <= part.clientWidth,
            ),
          ]),
        line("lineDescription", 1),
      );

  // The longest figures a user types, in the order typed; the quantity is 1 again before the
  // price, so that the amount is the price's.
  const typed = [
    [line("lineDescription", 1), "Hobelbank aus Eiche, geölt, mit Schubladen"],
    [line("lineQuantity", 1), "1'000.25"],
    [line("lineQuantity", 1), "0.3333"],
    [line("lineQuantity", 1), "1"],
    [line("linePrice", 1), "12'500'000.50"],
    [line("lineDiscount", 1), "1'250.00"],
  ] as const;

  it.each([
    [{ width: 900, height: 600 }],
    [{ width: 1280, height: 800 }],
    [{ width: 1400, height: 900 }],
    [{ width: 1600, height: 900 }],
  ])("keeps its column widths while the longest figures are typed, each shown whole, at %o", async (viewport) => {
    const page = await open("/billing/invoices/new?customer=c-1", viewport);
    const whole = (await cells(page)).map(([width]) => [width, true]);
    for (const [label, value] of typed) {
      await field(page, label).fill(value);
      expect(await cells(page), `${label}: ${value}`).toEqual(whole);
    }
    await field(page, line("lineDiscountKind", 1)).selectOption("amount");
    await expect.poll(() => page.getByTestId("line-net").first().textContent()).toMatch(/^CHF\s12.498.750\.50$/);
    expect(await cells(page)).toEqual(whole);
  });

  // The rows of the grid that a line's fields stand in (their distinct tops), and whether each
  // field, the amount and the remove button lie inside the line's box, whose height is fixed.
  const rowsOfLine = (page: Page) =>
    page
      .getByTestId("invoice-line")
      .first()
      .evaluate((row) => {
        const box = row.getBoundingClientRect();
        const parts = [...row.querySelectorAll("input, select, button, [data-testid=line-net]")].map((part) =>
          part.getBoundingClientRect(),
        );
        const inside = parts.every(
          (part) =>
            part.top >= box.top - 1 &&
            part.bottom <= box.bottom + 1 &&
            part.left >= box.left - 1 &&
            part.right <= box.right + 1,
        );
        const tops = new Set([...row.children].map((cell) => Math.round(cell.getBoundingClientRect().top)));
        return { rows: tops.size, inside };
      });

  it.each([
    ["an invoice", { width: 1280, height: 800 }, 1, "/billing/invoices/new?customer=c-1"],
    ["an invoice", { width: 900, height: 600 }, 2, "/billing/invoices/new?customer=c-1"],
    ["a recurring invoice", { width: 1280, height: 800 }, 1, "/billing/recurring/new"],
    ["a recurring invoice", { width: 900, height: 600 }, 2, "/billing/recurring/new"],
  ])("of %s shows a line at %o on %i row(s), all of it inside the line", async (_kind, viewport, rows, path) => {
    const page = await open(path, viewport);
    await page.getByTestId("invoice-line").first().waitFor();
    await field(page, line("lineDescription", 1)).fill("Hobelbank aus Eiche, geölt, mit Schubladen");
    await field(page, line("linePrice", 1)).fill("12'500'000.50");
    expect(await rowsOfLine(page)).toEqual({ rows, inside: true });
    expect(await page.evaluate(() => document.scrollingElement!.scrollWidth <= innerWidth)).toBe(true);
  });
});
