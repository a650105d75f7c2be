// Recurring invoices in a real browser against the service stand-in: a new template saved with
// its schedule, the next draft previewed, a due template making its draft once, several templates
// made in a run that a failure stops, and archiving after the question.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { today } from "../../../apps/desktop/ui/core/dates";
import { firstOfNextMonth } from "../../../apps/desktop/ui/billing/recurringForm";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();
const billing = en.billing;
const recurring = billing.recurring;
const line = (key: "lineDescription" | "linePrice", n: number) => billing[key].replace("{{n}}", String(n));

/** The service's calendar day and the first of its month: a template starting then is due now. */
const serviceToday = new Date().toISOString().slice(0, 10);
const thisMonth = `${serviceToday.slice(0, 7)}-01`;

const totals = (gross: number) => ({ netTotal: gross, vatTotal: 0, rounding: 0, grossTotal: gross, vatByRate: [] });
const template = (id: string, changes: Record<string, unknown>) => ({
  id,
  customerId: "c-1",
  startDate: "2099-10-01",
  every: 1,
  paymentDays: 30,
  lines: [{ description: "Miete {period}", quantity: 1, unitPrice: 150000, vatRate: 0, net: 150000 }],
  totals: totals(150000),
  revision: 1,
  ...changes,
});

beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  fixture.tenants[0].records!.recurring = [
    template("rec-due", { name: "Werkstatt", startDate: thisMonth }),
    template("rec-later", { name: "Lager", every: 3, paymentDays: 10 }),
    template("rec-odd", { name: "Garage", every: 2 }),
  ];
  await service.control("POST", "seed", fixture);
});

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function requests(method: string, path: string): Promise<Logged[]> {
  return ((await service.log()) as Logged[]).filter((entry) => entry.method === method && entry.path === path);
}

const row = (page: Page, name: string) => page.getByTestId("recurring-row").filter({ hasText: name });
const plural = (texts: { one: string; other: string }, count: number) =>
  (count === 1 ? texts.one : texts.other).replace("{{count}}", String(count));

describe("the recurring list", () => {
  it("shows each template's interval and next date, and makes a due draft once", async () => {
    const page = await open("/billing/recurring");
    await row(page, "Werkstatt").waitFor();
    expect(await page.getByTestId("recurring-row").locator("td:first-child").allTextContents()).toEqual([
      "Garage",
      "Lager",
      "Werkstatt",
    ]);
    expect(await row(page, "Garage").textContent()).toContain("2 months");
    expect(await row(page, "Lager").textContent()).toContain(recurring.everyOptions["3"]);
    await page
      .getByTestId("recurring-pending")
      .getByText(plural({ one: recurring.pending_one, other: recurring.pending_other }, 1))
      .waitFor();
    expect(await row(page, "Lager").getByRole("button").count()).toBe(0);

    await page.getByRole("button", { name: recurring.makeAll_one, exact: true }).click();
    await page.getByText(plural({ one: recurring.made_one, other: recurring.made_other }, 1)).waitFor();
    await expect.poll(() => page.getByTestId("recurring-pending").count()).toBe(0);
    expect(await row(page, "Werkstatt").getByRole("button").count()).toBe(0);
    expect((await requests("POST", "/v1/billing/recurring/rec-due/generate")).map((entry) => entry.body)).toEqual([
      undefined,
    ]);

    const drafts = (await service.call("token-anna", "GET", "/billing/invoices")).body as {
      date: string;
      lines: { description: string }[];
    }[];
    expect(drafts).toHaveLength(1);
    expect(drafts[0].date).toBe(thisMonth);
    expect(drafts[0].lines[0].description).toBe(`Miete ${thisMonth.slice(5, 7)}.${thisMonth.slice(0, 4)}`);
    await page.getByRole("link", { name: recurring.toDrafts }).click();
    await page.getByTestId("invoice-row").waitFor();
    await page.close();
  });

  it("still reports the drafts made before a failure stops the run", async () => {
    const fixture = structuredClone(demo) as unknown as Fixture;
    fixture.tenants[0].records!.recurring = [
      template("rec-a", { name: "A", startDate: thisMonth }),
      template("rec-b", { name: "B", startDate: thisMonth }),
      template("rec-c", { name: "C", startDate: thisMonth }),
    ];
    await service.control("POST", "seed", fixture);
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/billing/recurring/rec-a/generate",
      status: 200,
      body: { invoices: [{ id: "x-1" }, { id: "x-2" }], more: true },
    });
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/billing/recurring/rec-b/generate",
      status: 400,
      body: { error: "billing.customerUnknown" },
    });
    const page = await open("/billing/recurring");
    await page.getByRole("button", { name: recurring.makeAll_other.replace("{{count}}", "3") }).click();
    await page.getByText(en.errors.billing.customerUnknown).waitFor();
    await page.getByText(plural({ one: recurring.made_one, other: recurring.made_other }, 3)).waitFor();
    expect((await requests("POST", "/v1/billing/recurring/rec-a/generate")).length).toBe(2);
    expect(await requests("POST", "/v1/billing/recurring/rec-c/generate")).toEqual([]);
    await page.close();
  });

  it("shows the archive without due counts, next dates or make buttons", async () => {
    await service.call("token-anna", "DELETE", "/billing/recurring/rec-due");
    const page = await open("/billing/recurring");
    await row(page, "Lager").waitFor();
    await page.getByLabel(recurring.archived).check();
    await expect.poll(() => page.getByTestId("recurring-row").count()).toBe(1);
    expect(await row(page, "Werkstatt").getByRole("button").count()).toBe(0);
    expect(await row(page, "Werkstatt").locator("td").nth(3).textContent()).toBe("");
    expect(await page.getByTestId("recurring-pending").count()).toBe(0);
    expect((await requests("GET", "/v1/billing/recurring?deleted=true")).length).toBeGreaterThan(0);
    await page.close();
  });
});

describe("the recurring editor", () => {
  it("starts a new template on the first of next month and saves its schedule", async () => {
    const page = await open("/billing/recurring/new");
    await page.getByRole("heading", { name: recurring.new }).waitFor();
    expect(await page.getByLabel(recurring.paymentDays).inputValue()).toBe("30");
    await page.getByPlaceholder(recurring.namePlaceholder).fill(" Wohnung 3 ");
    await page.getByRole("combobox", { name: billing.findCustomer }).fill("niesen");
    await page.keyboard.press("Enter");
    await page.getByLabel(line("lineDescription", 1), { exact: true }).fill("Miete {period}");
    await page.getByLabel(line("linePrice", 1), { exact: true }).fill("1500");
    await page.getByLabel(recurring.every).selectOption("3");
    await page.getByLabel(recurring.paymentDays).fill("010");
    await page
      .getByTestId("next-draft")
      .getByText(/“Miete \d\d\.\d{4}–\d\d\.\d{4}”/)
      .waitFor();
    await page.getByRole("button", { name: recurring.save }).click();

    await expect.poll(() => page.url()).toMatch(/\/billing\/recurring$/);
    const [posted] = await requests("POST", "/v1/billing/recurring");
    expect(posted.body).toEqual({
      customerId: "c-1",
      language: "de",
      lines: [{ description: "Miete {period}", quantity: 1, unitPrice: 150000, vatRate: 810 }],
      name: "Wohnung 3",
      startDate: firstOfNextMonth(today()),
      every: 3,
      paymentDays: 10,
    });
    await row(page, "Wohnung 3").waitFor();
    await page.close();
  });

  it("previews the next draft of a template, keeps an interval set elsewhere, and sends emptied fields as null", async () => {
    const page = await open("/billing/recurring/rec-later");
    await page.getByRole("heading", { name: recurring.edit }).waitFor();
    const preview = page.getByTestId("next-draft");
    await preview.getByText("“Miete 10.2099–12.2099”").waitFor();
    expect(await preview.textContent()).toMatch(/01\.10\.2099.*11\.10\.2099/);
    await page.getByLabel(recurring.paymentDays).fill("x");
    await expect.poll(() => preview.textContent()).toContain("due —");
    await page.getByLabel(recurring.paymentDays).fill("366");
    await page.getByRole("button", { name: recurring.save }).click();
    await page.getByText(en.errors.billing.paymentDaysInvalid).waitFor();
    await page.getByLabel(recurring.paymentDays).fill("20");
    await page.getByRole("button", { name: recurring.save }).click();
    await expect.poll(() => page.url()).toMatch(/\/billing\/recurring$/);
    const [put] = await requests("PUT", "/v1/billing/recurring/rec-later");
    expect(put.body).toMatchObject({
      endDate: null,
      language: null,
      notes: null,
      every: 3,
      paymentDays: 20,
      revision: 1,
    });

    await page.goto(`${inject("pageOrigin")}/billing/recurring/rec-odd`);
    const every = page.getByLabel(recurring.every);
    await expect.poll(() => every.inputValue()).toBe("2");
    expect(await every.locator("option:checked").textContent()).toBe("2 months");
    await page.close();
  });

  it("archives only once the question is answered, and restores from the archive", async () => {
    const page = await open("/billing/recurring/rec-later");
    await page.getByRole("button", { name: recurring.archive }).click();
    const question = page.getByRole("alertdialog");
    await question.getByText(recurring.confirmArchive).waitFor();
    await question.getByRole("button", { name: en.common.cancel }).click();
    expect(await requests("DELETE", "/v1/billing/recurring/rec-later")).toEqual([]);

    await page.getByRole("button", { name: recurring.archive }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: recurring.archive }).click();
    await expect.poll(() => page.url()).toMatch(/\/billing\/recurring$/);
    expect(await requests("DELETE", "/v1/billing/recurring/rec-later")).toHaveLength(1);

    await page.goto(`${inject("pageOrigin")}/billing/recurring/rec-later`);
    await page.getByText(recurring.isArchived).waitFor();
    expect(await page.getByRole("button", { name: recurring.save }).count()).toBe(0);
    expect(await page.getByTestId("next-draft").count()).toBe(0);
    await page.getByRole("button", { name: billing.restore }).click();
    await page.getByRole("button", { name: recurring.save }).waitFor();
    expect(await page.getByText(recurring.isArchived).count()).toBe(0);
    await page.close();
  });
});
