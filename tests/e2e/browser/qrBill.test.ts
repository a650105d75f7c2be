// The QR-bill from end to end in a real browser against the service stand-in: a QR-IBAN typed in
// lower case in the settings, an invoice issued on its page, its PDF saved, the code read back by
// zxing-cpp and its IBAN and QR reference checked by python-stdnum; a customer's name beyond the
// Windows code page, stored decomposed, printed as typed in the font the page fetches; and the
// page of an invoice that cannot carry a QR-bill saying why.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { pdfToText, writeTemp } from "../../support/pdfInspect";
import { decodeQrCodes } from "../../support/qrCodes";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, savedFiles } from "./nativeFake";

const browser = useSuiteBrowser();
const texts = en.billing;

async function call(method: string, path: string, body?: unknown): Promise<Record<string, unknown>> {
  const answer = await service.call("token-anna", method, path, body);
  expect(answer.status, `${method} ${path}`).toBeLessThan(300);
  return answer.body as Record<string, unknown>;
}

async function openPage(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: "token-anna", signedIn: true, answers: { save_file: { value: true } } });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  return page;
}

/** A draft of CHF 250.00 in English to Bergbahn Niesen AG. */
async function draftInvoice(): Promise<string> {
  const draft = await call("POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    lines: [{ description: "Treppe", quantity: 1, unitPrice: 25000, vatRate: 0 }],
  });
  return draft.id as string;
}

beforeEach(async () => {
  await service.reset();
});

describe("a QR-IBAN company", () => {
  // Settings, an issued invoice, its PDF and the decoder in one flow: slow on a loaded machine.
  it(
    "types its IBAN in lower case, issues an invoice and gets a QR-bill with a valid QR reference",
    { timeout: 120_000 },
    async () => {
      const settings = await openPage("/settings");
      const iban = settings.getByTestId("company-settings").getByLabel(en.settings.company.iban, { exact: true });
      await iban.fill("ch44 3199 9123 0008 8901 2");
      await settings.getByText(en.settings.company.iban_qrr).waitFor();
      await settings.getByRole("button", { name: en.common.save }).click();
      await settings.getByText(en.common.saved, { exact: true }).waitFor();
      expect(await iban.inputValue()).toBe("CH44 3199 9123 0008 8901 2");
      await settings.close();

      const id = await draftInvoice();
      const page = await openPage(`/billing/invoices/${id}`);
      await page.getByTestId("invoice-page").waitFor();
      await page.getByRole("button", { name: texts.issue, exact: true }).click();
      await page.getByTestId("invoice-confirm").getByRole("button", { name: texts.issue, exact: true }).click();
      await page.getByRole("button", { name: texts.pdf.button }).waitFor();
      const issued = await call("GET", `/billing/invoices/${id}`);
      expect(issued.payment).toMatchObject({ iban: "CH4431999123000889012", referenceType: "QRR" });
      expect(await page.getByTestId("qr-missing").count()).toBe(0);

      await page.getByRole("button", { name: texts.pdf.button }).click();
      await page.getByText(texts.pdfSaved).waitFor();
      const [saved] = await savedFiles(page);
      const [code] = decodeQrCodes(saved.bytes, "qr-iban-flow");
      const elements = code.codes[0].split("\n");
      expect(elements[3]).toBe("CH4431999123000889012");
      expect(elements.slice(27, 29)).toEqual(["QRR", (issued.payment as { reference: string }).reference]);
      expect(code).toMatchObject({ ibanValid: true, qrIban: true, referenceValid: true });
    },
  );
});

describe("a customer's name beyond the Windows code page", () => {
  it("prints it as typed, though stored decomposed, and carries it in the code", { timeout: 120_000 }, async () => {
    const nfd = (text: string) => text.normalize("NFD");
    const contact = await call("GET", "/crm/contacts/c-1");
    await call("PUT", "/crm/contacts/c-1", {
      ...contact,
      name: nfd("Bäckerei Petrović-Šimić"),
      nameAddition: "Nōki",
      address: {
        recipient: "c/o Łukasz Żółkiewski",
        street: "Strada Ștefan",
        houseNumber: "7",
        postalCode: "3713",
        city: nfd("Zürich"),
        country: "CH",
      },
    });
    const id = await draftInvoice();
    await call("POST", `/billing/invoices/${id}/issue`);
    const page = await openPage(`/billing/invoices/${id}`);
    const fontLoads = () =>
      page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .map((entry) => new URL(entry.name).pathname)
          .filter((path) => /^\/fonts\/|fontkit/.test(path)),
      );
    await page.getByRole("button", { name: texts.pdf.button }).waitFor();
    // The font and fontkit come with the first document, not with the page.
    expect(await fontLoads()).toEqual([]);
    await page.getByRole("button", { name: texts.pdf.button }).click();
    await page.getByText(texts.pdfSaved).waitFor();
    expect((await fontLoads()).map((path) => path.replace(/-[\w-]+\.js$/, ".js")).sort()).toEqual([
      "/assets/fontkit.umd.min.js",
      "/fonts/LiberationSans-Bold.ttf",
      "/fonts/LiberationSans-Regular.ttf",
    ]);
    const [saved] = await savedFiles(page);
    const text = pdfToText(writeTemp("names-browser.pdf", saved.bytes));
    for (const printed of [
      "Bäckerei Petrović-Šimić",
      "Nōki",
      "c/o Łukasz Żółkiewski",
      "Strada Ștefan 7",
      "3713 Zürich",
    ])
      expect(text).toContain(printed);
    expect(text).not.toContain("?");
    const [code] = decodeQrCodes(saved.bytes, "names-browser");
    expect(code.codes[0].split("\n").slice(20, 27)).toEqual([
      "S",
      "Bäckerei Petrović-Šimić",
      "Strada Ștefan",
      "7",
      "3713",
      "Zürich",
      "CH",
    ]);
  });
});

describe("an invoice without a QR-bill", () => {
  it.each([
    ["the company had no IBAN", { iban: "" }, texts.qrMissing.noIban],
    [
      "a German account",
      { iban: "DE89370400440532013000" },
      texts.qrMissing.foreignIban.replace("{{iban}}", "DE89 3704 0044 0532 0130 00"),
    ],
  ])("says so on its page when %s", async (_name, change, text) => {
    const tenant = (await call("GET", "/core/me")).tenant as { company: Record<string, unknown> };
    await call("PUT", "/core/tenant/settings", { company: { ...tenant.company, ...change } });
    const id = await draftInvoice();
    await call("POST", `/billing/invoices/${id}/issue`);
    const page = await openPage(`/billing/invoices/${id}`);
    expect(await page.getByTestId("qr-missing").textContent()).toBe(text);
  });
});
