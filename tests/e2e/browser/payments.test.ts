// An issued invoice's payments, reminders and e-mails on its page in a real browser against the
// service stand-in: the bodies the page sends, the PDFs it makes for reminders and e-mails, and a
// refusal of the service shown.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { readPdf } from "../../support/pdfInspect";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, savedFiles } from "./nativeFake";

const browser = useSuiteBrowser();
const texts = en.billing;

const dayOffset = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
const today = dayOffset(0);

interface Logged {
  method: string;
  path: string;
  body?: Record<string, unknown>;
}

async function call(method: string, path: string, body?: unknown): Promise<Record<string, unknown>> {
  const answer = await service.call("token-anna", method, path, body);
  expect(answer.status, `${method} ${path}`).toBeLessThan(300);
  return answer.body as Record<string, unknown>;
}

/** An invoice of CHF 100.00 in English to Bergbahn Niesen AG, due ten days ago, issued. */
async function issuedInvoice(): Promise<{ id: string; number: string }> {
  const draft = await call("POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    date: dayOffset(-40),
    dueDate: dayOffset(-10),
    lines: [{ description: "Treppe", quantity: 1, unitPrice: 10000, vatRate: 0 }],
  });
  await call("POST", `/billing/invoices/${draft.id as string}/issue`);
  const issued = await call("GET", `/billing/invoices/${draft.id as string}`);
  return { id: issued.id as string, number: issued.number as string };
}

beforeEach(async () => {
  await service.reset();
});

/** The invoice's page; the log then holds only the page's requests. */
async function openInvoice(id: string): Promise<Page> {
  await service.control("DELETE", "log");
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true, answers: { save_file: { value: true } } });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/billing/invoices/${id}`);
  await page.getByTestId("invoice-page").waitFor();
  return page;
}

const requests = async (method: string, path: string) =>
  ((await service.log()) as Logged[]).filter((entry) => entry.method === method && entry.path === `/v1${path}`);

const shown = async (page: Page, testId: string) =>
  ((await page.getByTestId(testId).textContent()) ?? "").replace(/\s/g, " ");

async function pdfText(base64OrBytes: string | Uint8Array): Promise<string> {
  const bytes =
    typeof base64OrBytes === "string" ? new Uint8Array(Buffer.from(base64OrBytes, "base64")) : base64OrBytes;
  const pdf = await readPdf(bytes);
  return pdf.pages.flatMap((one) => one.items.map((item) => item.text)).join(" ");
}

describe("payments", () => {
  it("records a payment with the open amount offered, and cancels it", async () => {
    const { id } = await issuedInvoice();
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.payments.record }).click();
    const amount = page.getByLabel(texts.payments.amount.replace("{{currency}}", "CHF"));
    expect(await amount.inputValue()).toBe("100.00");
    await amount.fill("40.00");
    await page.getByRole("button", { name: texts.payments.save, exact: true }).click();
    await expect.poll(() => shown(page, "payment-sums")).toBe("Paid CHF 40.00 · open CHF 60.00");
    expect((await requests("POST", `/billing/invoices/${id}/payments`)).map((entry) => entry.body)).toEqual([
      { date: today, amount: 4000 },
    ]);

    const [payment] = (await call("GET", "/billing/payments")) as unknown as { id: string }[];
    await page.getByRole("button", { name: /^Cancel the payment of / }).click();
    await page.getByText(texts.payments.confirmCancel).waitFor();
    await page.getByRole("button", { name: texts.payments.cancel, exact: true }).click();
    await expect.poll(() => shown(page, "payment-sums")).toBe("Paid CHF 0.00 · open CHF 100.00");
    expect(await requests("DELETE", `/billing/payments/${payment.id}`)).toHaveLength(1);
  });

  it("refuses an amount finer than the currency's cents before sending", async () => {
    const { id } = await issuedInvoice();
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.payments.record }).click();
    await page.getByLabel(texts.payments.amount.replace("{{currency}}", "CHF")).fill("12.345");
    await page.getByRole("button", { name: texts.payments.save, exact: true }).click();
    await page.getByText(en.errors.billing.paymentInvalid).waitFor();
    expect(await requests("POST", `/billing/invoices/${id}/payments`)).toEqual([]);
  });
});

describe("reminders", () => {
  it("records the next level after the last deadline and saves its PDF", async () => {
    const { id, number } = await issuedInvoice();
    await call("POST", `/billing/invoices/${id}/reminders`, { date: dayOffset(-9), dueDate: dayOffset(-2) });
    const page = await openInvoice(id);
    await page.getByRole("button", { name: "Reminder 2", exact: true }).click();
    await page.getByRole("button", { name: "Record reminder 2" }).click();
    await page.getByTestId("reminder-2").waitFor();
    expect((await requests("POST", `/billing/invoices/${id}/reminders`)).map((entry) => entry.body)).toEqual([
      { date: today, dueDate: dayOffset(10) },
    ]);

    await page.getByTestId("reminder-2").getByRole("button", { name: texts.pdf.button }).click();
    await page.getByTestId("reminder-2").getByText(texts.pdfSaved).waitFor();
    const [saved] = await savedFiles(page);
    expect(saved.name).toBe(`Second reminder – invoice ${number} Bergbahn Niesen AG.pdf`);
    expect(await pdfText(saved.bytes)).toContain(`Second reminder – invoice ${number}`);
  });

  it("offers no fourth reminder once the third deadline has passed, and says what follows", async () => {
    const { id } = await issuedInvoice();
    for (const days of [-9, -6, -3])
      await call("POST", `/billing/invoices/${id}/reminders`, { date: dayOffset(days), dueDate: dayOffset(days + 2) });
    const page = await openInvoice(id);
    await page.getByText(texts.reminder.lastPassed).waitFor();
    expect(await page.getByRole("button", { name: /^Reminder \d$/ }).count()).toBe(0);
    expect(await page.getByTestId(/^reminder-\d$/).count()).toBe(3);
  });

  it("mails a reminder with its PDF and its level", async () => {
    const { id, number } = await issuedInvoice();
    await call("POST", `/billing/invoices/${id}/reminders`, { date: dayOffset(-9), dueDate: dayOffset(-2) });
    const page = await openInvoice(id);
    await page.getByTestId("reminder-1").getByRole("button", { name: texts.mail.button }).click();
    const composer = page.getByRole("region", { name: "Send reminder 1 by email" });
    expect(await composer.getByLabel(texts.mail.subjectLabel).inputValue()).toBe(
      `Payment reminder: invoice ${number} – Alpenblick Schreinerei GmbH`,
    );
    await composer.getByRole("button", { name: texts.mail.send }).click();
    await page.getByTestId("reminder-1").getByText(texts.mail.done).waitFor();

    const [sent] = await requests("POST", `/billing/invoices/${id}/send`);
    expect(sent.body).toMatchObject({
      to: ["info@niesen.example"],
      cc: [],
      reminder: 1,
      attachment: { name: `Payment reminder – invoice ${number} Bergbahn Niesen AG.pdf` },
    });
    expect(await pdfText((sent.body!.attachment as { data: string }).data)).toContain(
      `Payment reminder – invoice ${number}`,
    );
    await page.getByText("(Reminder 1)").waitFor();
  });
});

describe("e-mail", () => {
  it("mails the invoice with its PDF attached and lists the e-mail as sent", async () => {
    const { id, number } = await issuedInvoice();
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.mail.button }).click();
    const composer = page.getByRole("region", { name: texts.mail.title });
    const to = composer.getByLabel(texts.mail.to, { exact: true });
    await expect.poll(() => to.inputValue()).toBe("info@niesen.example");
    await to.fill("a@x.ch b@x.ch c@x.ch d@x.ch e@x.ch f@x.ch");
    await composer.getByText(texts.mail.tooMany.replace("{{count}}", "5")).waitFor();
    expect(await composer.getByRole("button", { name: texts.mail.send }).isDisabled()).toBe(true);
    await to.fill("info@niesen.example; buchhaltung@niesen.example");
    await composer.getByLabel(texts.mail.cc).fill("anna.keller@alpenblick.example");
    await composer.getByLabel(texts.mail.subjectLabel).fill(`  Invoice ${number}  `);
    await composer.getByRole("button", { name: texts.mail.send }).click();
    await page.getByRole("heading", { name: texts.mail.history }).waitFor();

    const [sent] = await requests("POST", `/billing/invoices/${id}/send`);
    const body = sent.body as { attachment: { name: string; data: string }; text: string } & Record<string, unknown>;
    expect(body).toMatchObject({
      to: ["info@niesen.example", "buchhaltung@niesen.example"],
      cc: ["anna.keller@alpenblick.example"],
      subject: `Invoice ${number}`,
      attachment: { name: `Invoice ${number} Bergbahn Niesen AG.pdf` },
    });
    expect(body).not.toHaveProperty("reminder");
    expect(body.text).toMatch(/^Hello,\n\nPlease find attached our invoice /);
    expect(await pdfText(body.attachment.data)).toContain(`Invoice ${number}`);
    await page
      .getByText(
        /, by Anna Keller, to info@niesen\.example, buchhaltung@niesen\.example, anna\.keller@alpenblick\.example$/,
      )
      .waitFor();
  });

  it("shows the service's refusal and lets the e-mail be sent again", async () => {
    const { id } = await issuedInvoice();
    await service.control("POST", "script", {
      method: "POST",
      path: `/v1/billing/invoices/${id}/send`,
      status: 502,
      body: { error: "billing.mailFailed" },
    });
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.mail.button }).click();
    const composer = page.getByRole("region", { name: texts.mail.title });
    await composer.getByRole("button", { name: texts.mail.send }).click();
    await composer.getByText(en.errors.billing.mailFailed).waitFor();
    expect(await composer.getByRole("button", { name: texts.mail.send }).isEnabled()).toBe(true);
  });

  // The invoice's composer and a reminder's are one component: Enter in a field sends neither.
  // What is typed leaves an e-mail that the Send button would send.
  it.each([
    ["the invoice's", texts.mail.to, "h"],
    ["the invoice's", texts.mail.cc, "buchhaltung@niesen.example"],
    ["the invoice's", texts.mail.subjectLabel, " 2026"],
    ["the invoice's", texts.mail.text, "x"],
    ["reminder 1's", texts.mail.to, "h"],
    ["reminder 1's", texts.mail.subjectLabel, " 2026"],
  ])("sends nothing on Enter in %s composer's %s (typed: %j)", async (composerOf, label, typed) => {
    const { id } = await issuedInvoice();
    if (composerOf !== "the invoice's")
      await call("POST", `/billing/invoices/${id}/reminders`, { date: dayOffset(-9), dueDate: dayOffset(-2) });
    const page = await openInvoice(id);
    // Without a reminder the page has one Email button, the invoice's.
    const opener = composerOf === "the invoice's" ? page : page.getByTestId("reminder-1");
    await opener.getByRole("button", { name: texts.mail.button, exact: true }).click();
    const composer = page.getByRole("region", {
      name: composerOf === "the invoice's" ? texts.mail.title : "Send reminder 1 by email",
    });
    // The message's name holds its text too: the first field whose label starts so is the one.
    const field = composer.getByLabel(label).first();
    await expect
      .poll(() => composer.getByLabel(texts.mail.to, { exact: true }).inputValue())
      .toBe("info@niesen.example");
    await field.click();
    await page.keyboard.press("End");
    await page.keyboard.type(typed);
    expect(await composer.getByRole("button", { name: texts.mail.send }).isEnabled()).toBe(true);
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    // Give a send the time it would take to show, then see that none went.
    await page.waitForTimeout(500);
    expect(await requests("POST", `/billing/invoices/${id}/send`)).toHaveLength(0);
    expect(await composer.isVisible()).toBe(true);
    expect(await page.getByText(texts.mail.done).count()).toBe(0);
  });

  it.each([["Enter"], ["Space"]])("sends on %s pressed on the focused Send button", async (key) => {
    const { id } = await issuedInvoice();
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.mail.button }).click();
    const composer = page.getByRole("region", { name: texts.mail.title });
    await expect
      .poll(() => composer.getByLabel(texts.mail.to, { exact: true }).inputValue())
      .toBe("info@niesen.example");
    await composer.getByRole("button", { name: texts.mail.send }).focus();
    await page.keyboard.press(key);
    await page.getByRole("heading", { name: texts.mail.history }).waitFor();
    expect(await requests("POST", `/billing/invoices/${id}/send`)).toHaveLength(1);
  });

  it.each([["Enter"], ["Space"]])("closes without sending on %s pressed on the focused Cancel button", async (key) => {
    const { id } = await issuedInvoice();
    const page = await openInvoice(id);
    await page.getByRole("button", { name: texts.mail.button }).click();
    const composer = page.getByRole("region", { name: texts.mail.title });
    await expect
      .poll(() => composer.getByLabel(texts.mail.to, { exact: true }).inputValue())
      .toBe("info@niesen.example");
    await composer.getByRole("button", { name: en.common.cancel }).focus();
    await page.keyboard.press(key);
    await expect.poll(() => composer.count()).toBe(0);
    expect(await requests("POST", `/billing/invoices/${id}/send`)).toHaveLength(0);
  });
});
