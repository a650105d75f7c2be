// Date fields of every form that saves, in German in a real browser against the service stand-in:
// a text that is no date refuses the save with the field's error beneath it, keeps what was
// typed and sends nothing; and the reminder form reads and writes days in the Swiss order.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Locator, Page } from "playwright-core";
import de from "../../../apps/desktop/ui/i18n/de.json";
import { addDays, today } from "../../../apps/desktop/ui/core/dates";
import { service, useSuiteBrowser } from "./browser";
import { layoutFixture, LAYOUT_DRAFT, LAYOUT_REMINDED } from "./layoutScreens";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

async function open(path: string): Promise<Page> {
  await service.control("POST", "seed", layoutFixture());
  const page = await browser.context.newPage();
  page.setDefaultTimeout(10_000);
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "de"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  await page.waitForLoadState("networkidle");
  return page;
}

const writes = async () =>
  ((await service.log()) as { method: string; path: string }[]).filter(
    (entry) => entry.method !== "GET" && !entry.path.includes("/lock"),
  );

/** The Swiss form of a stored day, as the date fields write it. */
const swiss = (day: string) => `${day.slice(8, 10)}.${day.slice(5, 7)}.${day.slice(0, 4)}`;

interface DateForm {
  form: string;
  path: string;
  /** Opens the form on its screen, where a button shows it. */
  show?: (page: Page) => Promise<void>;
  field: (page: Page) => Locator;
  save: (page: Page) => Locator;
}

const forms: DateForm[] = [
  {
    form: "the contact's birthday",
    path: "/crm/contacts/c-2/edit",
    field: (page) => page.getByLabel(de.crm.fields.birthday),
    save: (page) => page.getByRole("button", { name: de.common.save, exact: true }),
  },
  {
    form: "the next fiscal year's last day",
    path: "/accounting/fiscal-years",
    field: (page) => page.getByLabel(de.accounting.fiscalYears.lastDay),
    save: (page) => page.getByRole("button", { name: de.accounting.fiscalYears.addNext }),
  },
  {
    form: "the manual entry's date",
    path: "/accounting/journal/new",
    field: (page) => page.getByLabel(de.accounting.journal.date, { exact: true }),
    save: (page) => page.getByRole("button", { name: de.accounting.manualEntry.book, exact: true }),
  },
  {
    form: "the invoice's date",
    path: `/billing/invoices/${LAYOUT_DRAFT}/edit`,
    field: (page) => page.getByLabel(de.billing.date, { exact: true }),
    save: (page) => page.getByRole("button", { name: de.billing.saveDraft, exact: true }),
  },
  {
    form: "the recurring invoice's start",
    path: "/billing/recurring/rec-1",
    field: (page) => page.getByLabel(de.billing.recurring.start, { exact: true }),
    save: (page) => page.getByRole("button", { name: de.billing.recurring.save, exact: true }),
  },
  {
    form: "the payment's day",
    path: `/billing/invoices/${LAYOUT_REMINDED}`,
    show: (page) => page.getByRole("button", { name: de.billing.payments.record }).click(),
    field: (page) => page.getByLabel(de.billing.payments.date),
    save: (page) => page.getByRole("button", { name: de.billing.payments.save, exact: true }),
  },
  {
    form: "the reminder's new deadline",
    path: `/billing/invoices/${LAYOUT_REMINDED}`,
    show: (page) =>
      page.getByRole("button", { name: de.billing.reminder.create.replace("{{level}}", "2"), exact: true }).click(),
    field: (page) => page.getByLabel(de.billing.reminder.dueDate),
    save: (page) => page.getByRole("button", { name: de.billing.reminder.confirm.replace("{{level}}", "2") }),
  },
];

describe("a date field holding no date", () => {
  it.each(forms.map((form) => [form.form, form] as const))(
    "%s refuses the save, shows why and keeps the text",
    async (_, form) => {
      const page = await open(form.path);
      await form.show?.(page);
      // Held as the element: the error shown in its label changes the name it is found by.
      const field = (await form.field(page).elementHandle())!;
      await field.fill("31.02.2026");
      const before = await writes();
      await form.save(page).click();
      await page.getByRole("alert").filter({ hasText: de.common.date.invalid }).waitFor();
      expect(await field.inputValue()).toBe("31.02.2026");
      expect(await field.evaluate((element) => element === document.activeElement)).toBe(true);
      expect(await writes()).toEqual(before);
      await page.close();
    },
  );
});

describe("the reminder form", () => {
  it("shows and takes its days in the Swiss order", async () => {
    const page = await open(`/billing/invoices/${LAYOUT_REMINDED}`);
    await page.getByRole("button", { name: de.billing.reminder.create.replace("{{level}}", "2"), exact: true }).click();
    const date = page.getByLabel(de.billing.reminder.date);
    expect(await date.inputValue()).toBe(swiss(today()));
    expect(await date.getAttribute("placeholder")).toBe("TT.MM.JJJJ");
    const deadline = addDays(today(), 5);
    await page.getByLabel(de.billing.reminder.dueDate).fill(swiss(deadline).replace(/^0/, "").replace(".0", "."));
    await page.getByRole("button", { name: de.billing.reminder.confirm.replace("{{level}}", "2") }).click();
    await page.getByTestId("reminder-2").waitFor();
    const posted = ((await service.log()) as { method: string; path: string; body?: unknown }[]).filter(
      (entry) => entry.method === "POST" && entry.path.endsWith("/reminders"),
    );
    expect(posted.map((entry) => entry.body)).toEqual([{ date: today(), dueDate: deadline }]);
    await page.close();
  });
});
