// The invoice editor in a real browser against the service stand-in: a new invoice with lines,
// discounts and VAT saved as a draft, an existing draft edited under its lock, a refused save, the
// kept draft, a credit note, an issued invoice that no longer opens for editing, and a keystroke in
// a draft of many lines that draws only its own line again.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { addDays, today } from "../../../apps/desktop/ui/core/dates";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";
import { rowsDrawnBy, watchReactCommits } from "./rowDraws";

const browser = useSuiteBrowser();

const billing = en.billing;
const line = (key: keyof typeof billing, n: number) => (billing[key] as string).replace("{{n}}", String(n));

const totals = (gross: number) => ({ netTotal: gross, vatTotal: 0, rounding: 0, grossTotal: gross, vatByRate: [] });

const issued = {
  id: "inv-issued",
  number: "2024-001",
  status: "issued",
  customerId: "c-1",
  date: "2024-05-02",
  lines: [{ description: "Tisch", quantity: 1, unitPrice: 100000, vatRate: 810, net: 100000 }],
  totals: {
    netTotal: 100000,
    vatTotal: 8100,
    rounding: 0,
    grossTotal: 108100,
    vatByRate: [{ rate: 810, base: 100000, amount: 8100 }],
  },
  credited: 8100,
  revision: 2,
};

const draft = {
  id: "inv-draft",
  status: "draft",
  customerId: "c-1",
  date: "2025-03-01",
  dueDate: "2025-03-31",
  language: "de",
  lines: [{ description: "Schrank", quantity: 1, unitPrice: 80000, vatRate: 810, net: 80000 }],
  totals: totals(86480),
  notes: "Lieferung im April",
  revision: 3,
};

/** The demo company with a French customer of a standing 5 % discount, one without language or address, products, income accounts and two invoices. */
beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.contacts.push({
    id: "c-4",
    number: 4,
    type: "company",
    name: "Atelier Roux SA",
    language: "fr",
    discount: 500,
    address: { street: "Rue Centrale", houseNumber: "8", postalCode: "2000", city: "Neuchâtel", country: "CH" },
    revision: 1,
  });
  records.contacts.push({ id: "c-5", number: 5, type: "company", name: "Holzbau Meier GmbH", revision: 1 });
  records.products = [
    { id: "p-1", name: "Stuhl", unitPrice: 12000, vatRate: 810, revision: 1 },
    { id: "p-2", name: "Bank", unitPrice: 30000, vatRate: 810, revision: 1, deletedAt: "2024-01-01T00:00:00.000Z" },
    { id: "p-3", name: "Hocker", unitPrice: 8000, vatRate: 810, revision: 1 },
    { id: "p-4", name: "Tisch", unitPrice: 45000, vatRate: 810, revision: 1 },
  ];
  records.accounts = [
    { id: "a-3000", number: "3000", name: "Produktionserlöse", type: "income", revision: 1 },
    { id: "a-3400", number: "3400", name: "Dienstleistungserlöse", type: "income", revision: 1 },
  ];
  records.invoices = [issued, draft];
  await service.control("POST", "seed", fixture);
});

async function openEditor(path: string, token = "token-anna", prepare?: (page: Page) => Promise<void>): Promise<Page> {
  const page = await browser.context.newPage();
  await prepare?.(page);
  await installNativeFake(page, signedInAs(token));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function requests(method: string, path: string): Promise<Logged[]> {
  return ((await service.log()) as Logged[]).filter((entry) => entry.method === method && entry.path === path);
}

async function onlyBody(method: string, path: string): Promise<Record<string, unknown>> {
  await expect.poll(async () => (await requests(method, path)).length).toBe(1);
  return (await requests(method, path))[0].body!;
}

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const save = (page: Page) => page.getByRole("button", { name: billing.saveDraft }).click();

describe("a new invoice", () => {
  it("starts with the customer of the address, takes lines, discounts, VAT and a product, and is saved as a draft", async () => {
    const page = await openEditor("/billing/invoices/new?customer=c-4");
    await page.getByRole("heading", { name: billing.newInvoice }).waitFor();
    expect(await page.getByTestId("chosen-customer").textContent()).toContain("Atelier Roux SA (4)");
    expect(await page.getByLabel(billing.language).inputValue()).toBe("fr");
    expect(await field(page, line("lineDiscount", 1)).inputValue()).toBe("5");
    expect(await page.getByRole("button", { name: line("removeLine", 1) }).count()).toBe(0);

    await field(page, line("lineDescription", 1)).fill("Hobelbank");
    await field(page, line("lineQuantity", 1)).fill("1.5");
    await field(page, line("linePrice", 1)).fill("19.99");
    await field(page, line("lineDiscount", 1)).fill("10");
    await field(page, line("lineAccount", 1)).fill("3000");
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: billing.addLine }).click();
    expect(await field(page, line("lineDiscount", 2)).inputValue()).toBe("5");
    await field(page, line("lineDescription", 2)).fill("Montage");
    await field(page, line("lineQuantity", 2)).fill("2");
    await field(page, line("linePrice", 2)).fill("50");
    await field(page, line("lineVat", 2)).selectOption("2.6");
    await field(page, billing.addProduct).selectOption("p-1");
    expect(await field(page, line("lineDescription", 3)).inputValue()).toBe("Stuhl");
    expect(await page.locator("option", { hasText: "Bank" }).count()).toBe(0);

    const block = page.getByTestId("invoice-totals");
    await expect.poll(() => block.textContent()).toContain("249.90");
    expect(await block.textContent()).toMatch(
      /VAT 2\.6\s% on CHF\s?95\.00CHF\s?2\.47VAT 8\.1\s% on CHF\s?140\.99CHF\s?11\.42RoundingCHF\s?0\.02Total/,
    );
    await save(page);

    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-1$/);
    expect(await onlyBody("POST", "/v1/billing/invoices")).toEqual({
      customerId: "c-4",
      date: today(),
      dueDate: addDays(today(), 30),
      language: "fr",
      lines: [
        {
          description: "Hobelbank",
          quantity: 1.5,
          unitPrice: 1999,
          vatRate: 810,
          account: "3000",
          discount: { rate: 1000 },
        },
        { description: "Montage", quantity: 2, unitPrice: 5000, vatRate: 260, discount: { rate: 500 } },
        { description: "Stuhl", quantity: 1, unitPrice: 12000, vatRate: 810, discount: { rate: 500 } },
      ],
    });
    const stored = (await service.call("token-anna", "GET", "/billing/invoices/inv-1")).body as {
      totals: { grossTotal: number };
    };
    expect(stored.totals.grossTotal).toBe(24990);
    await page.close();
  });

  it("finds the customer by keyboard and by mouse, taking its language or else the company's", async () => {
    const page = await openEditor("/billing/invoices/new");
    const find = page.getByRole("combobox", { name: billing.findCustomer });
    await find.fill("lausanne");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByTestId("chosen-customer").textContent()).toContain("Claire Dubois (2)");
    expect(await page.getByTestId("chosen-customer").textContent()).toContain("1003 Lausanne");
    expect(await page.getByLabel(billing.language).inputValue()).toBe("fr");

    await page.getByRole("combobox", { name: billing.changeCustomer }).fill("holz");
    await page.getByRole("option", { name: /Holzbau Meier GmbH/ }).click();
    await expect.poll(() => page.getByTestId("chosen-customer").textContent()).toContain("Holzbau Meier GmbH (5)");
    expect(await page.getByTestId("chosen-customer").textContent()).toContain(billing.noAddress);
    expect(await page.getByLabel(billing.language).inputValue()).toBe("de");
    expect(await page.getByRole("combobox", { name: billing.changeCustomer }).inputValue()).toBe("");
    await page.close();
  });

  it("keeps what was typed when the service refuses the save, and checks the lines before sending", async () => {
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/billing/invoices",
      status: 400,
      body: { error: "billing.customerUnknown" },
    });
    const page = await openEditor("/billing/invoices/new?customer=c-1");
    await field(page, line("lineDescription", 1)).fill("Hobelbank");
    await field(page, line("linePrice", 1)).fill("300");
    await save(page);

    await page.getByText(en.errors.billing.customerUnknown).waitFor();
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Hobelbank");
    expect(await page.getByRole("button", { name: billing.saveDraft }).isEnabled()).toBe(true);

    await page.getByRole("button", { name: billing.addLine }).click();
    await field(page, line("lineDescription", 2)).fill("Montage");
    await field(page, line("lineQuantity", 2)).fill("0");
    await field(page, line("linePrice", 2)).fill("50");
    await save(page);
    await page.getByText(`${en.errors.billing.lineQuantity} ${billing.onLine.replace("{{n}}", "2")}`).waitFor();
    expect(await page.getByTestId("invoice-line").nth(1).getAttribute("class")).toContain("bg-red-50");
    expect(await requests("POST", "/v1/billing/invoices")).toHaveLength(1);
    await page.close();
  });

  it("stays open with a line whose totals no number holds, and refuses it before sending", async () => {
    const page = await openEditor("/billing/invoices/new?customer=c-1");
    await field(page, line("lineDescription", 1)).fill("Holz");
    await field(page, line("lineQuantity", 1)).fill("90'000'000'000");
    await field(page, line("linePrice", 1)).fill("1000.00");
    // A new line comes at 8.1 %: the VAT takes the gross past what a number holds.
    await save(page);
    await page.getByText(`${en.errors.billing.lineTooLarge} ${billing.onLine.replace("{{n}}", "1")}`).waitFor();
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Holz");
    expect(await requests("POST", "/v1/billing/invoices")).toHaveLength(0);
    // The kept draft brings the line back on the next visit, and the editor with it.
    await page.getByTestId("side-bar").getByRole("link", { name: en.layout.modules.crm }).click();
    await page.getByTestId("contact-list").waitFor();
    await page.goBack();
    await page.getByTestId("kept-notice").waitFor();
    expect(await field(page, line("lineQuantity", 1)).inputValue()).toBe("90'000'000'000");
    await page.close();
  });

  it("is refused with a total below zero, nothing sent, and saved with a total of zero", async () => {
    const page = await openEditor("/billing/invoices/new?customer=c-1");
    await field(page, line("lineDescription", 1)).fill("Stuhl Eiche, Reparatur");
    await field(page, line("linePrice", 1)).fill("180.00");
    await page.getByRole("button", { name: billing.addLine }).click();
    await field(page, line("lineDescription", 2)).fill("Rücknahme Tisch Eiche");
    await field(page, line("linePrice", 2)).fill("-450.00");
    await save(page);
    await page.getByText(en.errors.billing.totalNegative).waitFor();
    expect(await requests("POST", "/v1/billing/invoices")).toHaveLength(0);

    await field(page, line("linePrice", 2)).fill("-180.00");
    await expect.poll(() => page.getByText(en.errors.billing.totalNegative).count()).toBe(0);
    await save(page);
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-1$/);
    const body = await onlyBody("POST", "/v1/billing/invoices");
    expect((body.lines as { unitPrice: number }[]).map((one) => one.unitPrice)).toEqual([18000, -18000]);
    await page.close();
  });

  it("keeps its draft when the user leaves and comes back, until it is discarded", async () => {
    const page = await openEditor("/billing/invoices/new");
    await field(page, line("lineDescription", 1)).fill("Hobelbank");
    await page.getByTestId("side-bar").getByRole("link", { name: en.layout.modules.crm }).click();
    await page.getByTestId("contact-list").waitFor();
    await page.goBack();

    await page.getByTestId("kept-notice").waitFor();
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Hobelbank");
    await page.getByRole("button", { name: en.common.kept.discard }).click();
    await expect.poll(() => field(page, line("lineDescription", 1)).inputValue()).toBe("");
    expect(await page.getByTestId("kept-notice").count()).toBe(0);
    await page.close();
  });
});

describe("a new invoice for a customer", () => {
  /** Goes to an address inside the application, as its links do, so that the kept drafts stay. */
  const goInside = (page: Page, address: string) =>
    page.evaluate((to) => {
      history.pushState({ usr: null, key: Math.random().toString(36).slice(2, 10), idx: history.length }, "", to);
      dispatchEvent(new PopStateEvent("popstate"));
    }, address);
  const chosen = (page: Page) => page.getByTestId("chosen-customer").textContent();

  it("never brings back the draft of a new invoice begun for another customer, and says where that one is", async () => {
    const page = await openEditor("/billing/invoices/new");
    await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
    await page.keyboard.press("Enter");
    await expect.poll(() => chosen(page)).toContain("Bergbahn Niesen AG");
    await field(page, line("lineDescription", 1)).fill("Sitzbank Lärche");

    await goInside(page, "/billing/invoices/new?customer=c-4");
    await expect.poll(() => chosen(page)).toContain("Atelier Roux SA (4)");
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("");
    expect(await page.getByTestId("kept-notice").count()).toBe(0);
    await page.getByTestId("other-new-kept").getByText(billing.otherNewKept).waitFor();
    await field(page, line("lineDescription", 1)).fill("Table de chêne");

    // The customer's own kept draft comes back to it, that of the other customer stays its own.
    await goInside(page, "/billing/invoices/new?customer=c-1");
    await expect.poll(() => field(page, line("lineDescription", 1)).inputValue()).toBe("");
    expect(await chosen(page)).toContain("Bergbahn Niesen AG");
    await goInside(page, "/billing/invoices/new?customer=c-4");
    await expect.poll(() => field(page, line("lineDescription", 1)).inputValue()).toBe("Table de chêne");
    await page.getByTestId("kept-notice").waitFor();

    await page.getByTestId("other-new-kept").getByRole("link", { name: billing.otherNewKeptOpen }).click();
    await expect.poll(() => field(page, line("lineDescription", 1)).inputValue()).toBe("Sitzbank Lärche");
    expect(await chosen(page)).toContain("Bergbahn Niesen AG");
    await page.getByTestId("kept-notice").waitFor();
    expect(await page.getByTestId("other-new-kept").count()).toBe(0);
    await page.close();
  });
});

describe("the select that adds a product", () => {
  // Its choices by name: Hocker, Stuhl, Tisch.
  type Act = (page: Page) => Promise<void>;
  const keys =
    (...pressed: string[]): Act =>
    async (page) => {
      for (const key of pressed) await page.keyboard.press(key);
    };
  const clickSelect: Act = async (page) => {
    const box = (await field(page, billing.addProduct).boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };

  it("adds a product picked from its list, or browsed to with the keyboard and then pressed, and only then", async () => {
    const page = await openEditor("/billing/invoices/new?customer=c-1");
    await field(page, line("lineDescription", 1)).fill("Hobelbank");
    const select = field(page, billing.addProduct);
    const focused = () =>
      page.evaluate(() => {
        const at = document.activeElement as HTMLInputElement | null;
        return at?.getAttribute("aria-label") ?? at?.labels?.[0]?.textContent ?? "";
      });
    // What is done on the focused select, the product whose line it adds (or what the select shows
    // then), and where the focus is afterwards.
    const cases: [string, Act, { added: string } | { shown: string; focus: string }][] = [
      ["ArrowDown", keys("ArrowDown"), { shown: "p-3", focus: billing.addProduct }],
      ["ArrowDown three times, then Enter", keys("ArrowDown", "ArrowDown", "ArrowDown", "Enter"), { added: "Tisch" }],
      ["a letter, then Enter", keys("s", "Enter"), { added: "Stuhl" }],
      ["ArrowDown, then Space", keys("ArrowDown", " "), { added: "Hocker" }],
      ["Escape after ArrowDown", keys("ArrowDown", "ArrowDown", "Escape"), { shown: "", focus: billing.addProduct }],
      ["Tab after ArrowDown", keys("ArrowDown", "Tab"), { shown: "", focus: billing.notes.title }],
      ["its list opened with Space, ArrowDown and Enter in it", keys(" ", "ArrowDown", "Enter"), { added: "Hocker" }],
      [
        "its list opened by the mouse after ArrowDown, opening on its empty choice",
        async (page) => {
          await keys("ArrowDown")(page);
          await clickSelect(page);
          await keys("ArrowDown", "Enter")(page);
        },
        { added: "Hocker" },
      ],
      [
        "a pick from its list",
        async () => {
          await select.selectOption("p-1");
        },
        { added: "Stuhl" },
      ],
    ];
    for (const [name, act, expected] of cases) {
      await select.focus();
      await act(page);
      if ("added" in expected) {
        await expect.poll(focused, { message: name }).toBe(line("lineDescription", 2));
        expect(await field(page, line("lineDescription", 2)).inputValue(), name).toBe(expected.added);
        expect(await select.inputValue(), name).toBe("");
        expect(await page.getByTestId("invoice-line").count(), name).toBe(2);
        await page.getByRole("button", { name: line("removeLine", 2) }).click();
      } else {
        expect(await focused(), name).toBe(expected.focus);
        expect(await select.inputValue(), name).toBe(expected.shown);
      }
      await expect.poll(() => page.getByTestId("invoice-line").count(), { message: name }).toBe(1);
    }
    await page.close();
  });
});

describe("an existing draft", () => {
  it("is edited under its lock, shows who else holds it, and sends emptied fields as null with its revision", async () => {
    await service.call("token-beat", "POST", "/core/locks", { action: "acquire", resource: "invoice:inv-draft" });
    const page = await openEditor("/billing/invoices/inv-draft/edit");
    await page.getByRole("heading", { name: billing.editDraft }).waitFor();
    await expect.poll(() => page.getByTestId("lock-notice").textContent()).toContain("Being edited by Beat Roth since");
    const locks = (await requests("POST", "/v1/core/locks")).map((entry) => entry.body);
    expect(locks).toContainEqual({ action: "acquire", resource: "invoice:inv-draft" });

    expect(await field(page, line("linePrice", 1)).inputValue()).toBe("800.00");
    await page.getByLabel(billing.language).selectOption("");
    await field(page, line("lineDescription", 1)).fill("Schrank, Eiche");
    await save(page);

    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-draft$/);
    expect(await onlyBody("PUT", "/v1/billing/invoices/inv-draft")).toEqual({
      customerId: "c-1",
      date: "2025-03-01",
      dueDate: "2025-03-31",
      language: null,
      notes: "Lieferung im April",
      lines: [{ description: "Schrank, Eiche", quantity: 1, unitPrice: 80000, vatRate: 810 }],
      revision: 3,
    });
    await page.close();
  });

  it("after another user's save, its reload drops the typed changes and shows the newer draft", async () => {
    const page = await openEditor("/billing/invoices/inv-draft/edit");
    await expect.poll(() => field(page, line("lineDescription", 1)).inputValue()).toBe("Schrank");
    await service.call("token-beat", "PUT", "/billing/invoices/inv-draft", {
      notes: "Farbe mit Kundin klären",
      revision: 3,
    });
    await field(page, line("lineDescription", 1)).fill("Schrank, Eiche");
    await save(page);

    await page.getByTestId("modified-since").getByRole("button", { name: en.common.modifiedSince.reload }).click();
    await expect.poll(() => page.getByLabel(billing.notes.title).inputValue()).toBe("Farbe mit Kundin klären");
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Schrank");
    expect(await page.getByTestId("modified-since").count()).toBe(0);
    expect(await page.getByTestId("kept-notice").count()).toBe(0);
    await page.close();
  });

  it("does not open for editing once issued", async () => {
    const page = await openEditor("/billing/invoices/inv-issued/edit");
    await expect.poll(() => page.getByTestId("invoice-refused").textContent()).toBe(en.errors.billing.invoiceNotDraft);
    expect(await page.getByTestId("invoice-editor").count()).toBe(0);
    await page.close();
  });
});

describe("a credit note", () => {
  it("starts from the credited invoice, warns when it credits more than is left, and is saved without a due date", async () => {
    const page = await openEditor("/billing/invoices/new?creditFor=inv-issued");
    await page.getByRole("heading", { name: billing.credit.new }).waitFor();
    expect(await page.getByTestId("credited-customer").textContent()).toBe("Bergbahn Niesen AG");
    expect(await page.getByText(billing.credit.of).textContent()).toMatch(/2024-001 · CHF\s?1.000\.00 left to credit/);
    expect(await field(page, billing.dueDate).count()).toBe(0);
    expect(await field(page, line("lineDescription", 1)).inputValue()).toBe("Tisch");
    await page.getByTestId("credit-too-high").waitFor();

    await field(page, line("lineDescription", 1)).fill("Tisch, Kratzer");
    await save(page);
    await expect.poll(() => page.url()).toMatch(/\/billing\/invoices\/inv-1$/);
    expect(await onlyBody("POST", "/v1/billing/invoices")).toEqual({
      customerId: "c-1",
      date: today(),
      lines: [{ description: "Tisch, Kratzer", quantity: 1, unitPrice: 100000, vatRate: 810 }],
      creditFor: "inv-issued",
    });
    await page.close();
  });
});

describe("a draft of many lines", () => {
  const LINES = 200;

  /** A draft of 200 lines with an income account, opened at the window's usual size. */
  async function openLong(): Promise<Page> {
    const lines = Array.from({ length: LINES }, (_, index) => ({
      description: `Brett ${index + 1}`,
      quantity: 2,
      unitPrice: 4500 + index,
      vatRate: 810,
    }));
    const created = await service.call("token-anna", "POST", "/billing/invoices", { customerId: "c-1", lines });
    const { id } = created.body as { id: string };
    const page = await openEditor(`/billing/invoices/${id}/edit`);
    await page.setViewportSize({ width: 1280, height: 800 });
    await field(page, line("lineDescription", LINES)).waitFor();
    return page;
  }

  const focusedLabel = (page: Page) =>
    page.evaluate(
      () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "",
    );

  it("has every line in the table for a screen reader, each a row of cells under the column headers", async () => {
    const page = await openLong();
    const table = page.getByTestId("invoice-lines");
    expect(await table.getByRole("row").count()).toBe(LINES + 1);
    expect(await table.getByRole("columnheader").allTextContents()).toEqual(
      expect.arrayContaining([billing.description, billing.quantity, billing.unitPrice, billing.net]),
    );
    expect(await table.getByRole("row").nth(LINES).getByRole("cell").count()).toBeGreaterThanOrEqual(7);
    await page.close();
  });

  it.each([
    ["Tab from a line's remove button", line("lineDescription", 101), line("removeLine", 100), "Tab"],
    ["Shift+Tab from a line's description", line("removeLine", 100), line("lineDescription", 101), "Shift+Tab"],
    ["Enter in a line's unit price", line("lineDiscount", 150), line("linePrice", 150), "Enter"],
    ["Enter in the last line's quantity", line("linePrice", LINES), line("lineQuantity", LINES), "Enter"],
  ])("%s moves the focus on to %s", async (_name, to, from, key) => {
    const page = await openLong();
    await page.getByLabel(from, { exact: true }).focus();
    await page.keyboard.press(key);
    expect(await focusedLabel(page)).toBe(to);
    await page.close();
  });

  it("draws a line's account suggestions over the lines below it", async () => {
    const page = await openLong();
    await field(page, line("lineAccount", 100)).focus();
    await page.keyboard.type("3");
    const list = page.getByRole("listbox");
    await list.waitFor();
    expect(
      await list.evaluate((element) => {
        const box = element.getBoundingClientRect();
        return element.contains(document.elementFromPoint(box.left + box.width / 2, box.bottom - 4));
      }),
    ).toBe(true);
    await page.close();
  });

  it("keeps the focus and what is typed in a line scrolled far out of view, and in one far down", async () => {
    const page = await openLong();
    const first = field(page, line("lineDescription", 1));
    await first.focus();
    await page.keyboard.press("End");
    await field(page, line("lineDescription", LINES)).evaluate((element) =>
      element.scrollIntoView({ block: "center" }),
    );
    await page.keyboard.type("x");
    expect(await focusedLabel(page)).toBe(line("lineDescription", 1));
    expect(await first.inputValue()).toBe("Brett 1x");
    await field(page, line("lineQuantity", 150)).focus();
    await page.keyboard.press("End");
    await page.keyboard.type("5");
    expect(await field(page, line("lineQuantity", 150)).inputValue()).toBe("25");
    expect(await page.getByTestId("line-net").nth(149).textContent()).toMatch(/^CHF\s1.162\.25$/);
    await page.close();
  });

  it("draws again only the line that a keystroke changes, and only the new line when one is added", async () => {
    const lines = Array.from({ length: 6 }, (_, index) => ({
      description: `Brett ${index + 1}`,
      quantity: 2,
      unitPrice: 4500 + index,
      vatRate: 810,
    }));
    const created = await service.call("token-anna", "POST", "/billing/invoices", { customerId: "c-1", lines });
    const { id } = created.body as { id: string };
    const page = await openEditor(`/billing/invoices/${id}/edit`, "token-anna", watchReactCommits);
    await field(page, line("lineDescription", 6)).waitFor();
    // The lines show with the invoice; the products and accounts that every line offers may come
    // later on a loaded machine, and draw every line again when they do.
    await page.waitForLoadState("networkidle");

    const cases: [string, string, string, number[]][] = [
      ["a description", line("lineDescription", 3), "x", [3]],
      ["a quantity", line("lineQuantity", 3), "5", [3]],
      ["a unit price", line("linePrice", 4), "Backspace", [4]],
      ["a discount", line("lineDiscount", 2), "5", [2]],
      ["a VAT rate", line("lineVat", 5), "ArrowDown", [5]],
      ["the notes", billing.notes.title, "x", []],
      ["the button that adds a line", billing.addLine, "Enter", [7]],
    ];
    for (const [name, label, key, drawn] of cases) {
      const target = page.getByLabel(label, { exact: true }).or(page.getByRole("button", { name: label, exact: true }));
      await target.focus();
      if (
        await target.evaluate(
          (element) => element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement,
        )
      )
        await page.keyboard.press("End");
      expect(await rowsDrawnBy(page, '[data-testid="invoice-line"]', () => page.keyboard.press(key)), name).toEqual(
        drawn,
      );
    }
    expect(await field(page, line("lineDescription", 3)).inputValue()).toBe("Brett 3x");
    expect(await field(page, line("lineVat", 5)).inputValue()).toBe("3.8");
    await page.close();
  });
});
