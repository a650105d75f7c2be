// The product list in a real browser against the service stand-in: a new product with its VAT
// and income account, one edited in place, a rate Switzerland doesn't offer as free text,
// deleting after the question, the archive and restoring, and a row refused before sending.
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

beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const records = fixture.tenants[0].records!;
  records.products = [
    { id: "p-1", name: "Stuhl", unitPrice: 12000, vatRate: 810, account: "3000", revision: 2 },
    { id: "p-2", name: "Altholz", unitPrice: 500, vatRate: 770, revision: 1 },
    { id: "p-3", name: "Bank", unitPrice: 30000, vatRate: 810, revision: 1, deletedAt: "2026-01-05T10:00:00.000Z" },
  ];
  records.accounts = [
    { id: "a-3000", number: "3000", name: "Produktionserlöse", type: "income", revision: 1 },
    { id: "a-3400", number: "3400", name: "Dienstleistungserlöse", type: "income", revision: 1 },
  ];
  await service.control("POST", "seed", fixture);
});

async function openProducts(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/billing/products`);
  await page.getByTestId("product-row").first().waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function bodiesOf(method: string, path: string): Promise<(Record<string, unknown> | undefined)[]> {
  return ((await service.log()) as Logged[])
    .filter((entry) => entry.method === method && entry.path === path)
    .map((entry) => entry.body);
}

const row = (page: Page, name: string) => page.getByTestId("product-row").filter({ hasText: name });
const editRow = (page: Page) => page.getByTestId("product-edit");

describe("the product list", () => {
  it("lists the live products by name with price, VAT and account, the archived ones behind the box", async () => {
    const page = await openProducts();
    expect(await page.getByTestId("product-row").allTextContents()).toEqual([
      expect.stringMatching(/^Altholz.*5\.00.*7\.7\s%.*Default income account/),
      expect.stringMatching(/^Stuhl.*120\.00.*8\.1\s%.*3000 Produktionserlöse/),
    ]);
    await page.getByLabel(billing.showDeletedProducts).check();
    await row(page, "Bank").getByText(billing.deletedOn.replace("{{date}}", "")).waitFor();
    await row(page, "Bank").getByRole("button", { name: billing.restore }).click();
    await expect.poll(() => bodiesOf("POST", "/v1/billing/products/p-3/restore")).toHaveLength(1);
    await row(page, "Bank").getByRole("button", { name: billing.edit }).waitFor();
    await page.close();
  });

  it("adds a product from the new row at the top, with the VAT chosen and the account picked", async () => {
    const page = await openProducts();
    await page.getByRole("button", { name: billing.newProduct }).click();
    expect(await page.getByRole("button", { name: billing.newProduct }).isDisabled()).toBe(true);
    expect(await row(page, "Stuhl").getByRole("button", { name: billing.edit }).isDisabled()).toBe(true);
    const edit = editRow(page);
    expect(await edit.getByLabel(billing.productName).evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await edit.getByLabel(billing.vatRate).inputValue()).toBe("8.1");
    await edit.getByLabel(billing.productName).fill("  Montage ");
    await edit.getByLabel(billing.unitPrice).fill("95.50");
    await edit.getByLabel(billing.vatRate).selectOption("2.6");
    await edit.getByLabel(billing.account).fill("3400");
    await page.keyboard.press("Escape");
    await edit.getByRole("button", { name: en.common.save }).click();
    await row(page, "Montage").waitFor();
    expect(await bodiesOf("POST", "/v1/billing/products")).toEqual([
      { name: "Montage", unitPrice: 9550, vatRate: 260, account: "3400" },
    ]);
    expect(await editRow(page).count()).toBe(0);
    await page.close();
  });

  it("edits a row in place with its revision, a rate of 7.7 as free text and an emptied account as null", async () => {
    const page = await openProducts();
    await row(page, "Altholz").getByRole("button", { name: billing.edit }).click();
    const vat = editRow(page).getByLabel(billing.vatRate);
    expect(await vat.evaluate((element) => element.tagName)).toBe("INPUT");
    expect(await vat.inputValue()).toBe("7.7");
    await vat.fill("");
    await editRow(page).getByRole("button", { name: en.common.save }).click();
    await row(page, "Altholz").getByText("0 %").waitFor();
    expect(await bodiesOf("PUT", "/v1/billing/products/p-2")).toEqual([
      { name: "Altholz", unitPrice: 500, vatRate: 0, account: null, revision: 1 },
    ]);

    await row(page, "Stuhl").getByRole("button", { name: billing.edit }).click();
    expect(await editRow(page).getByLabel(billing.unitPrice).inputValue()).toBe("120.00");
    await editRow(page).getByLabel(billing.account).fill("");
    await editRow(page).getByRole("button", { name: en.common.save }).click();
    await row(page, "Stuhl").getByText(billing.defaultIncome).waitFor();
    expect(await bodiesOf("PUT", "/v1/billing/products/p-1")).toEqual([
      { name: "Stuhl", unitPrice: 12000, vatRate: 810, account: null, revision: 2 },
    ]);
    await page.close();
  });

  it("refuses a row without a name or with an unreadable VAT before sending, and one changed meanwhile with a reload", async () => {
    const page = await openProducts();
    await page.getByRole("button", { name: billing.newProduct }).click();
    await editRow(page).getByLabel(billing.unitPrice).fill("10");
    await editRow(page).getByRole("button", { name: en.common.save }).click();
    await page.getByText(en.errors.billing.productInvalid).waitFor();
    await editRow(page).getByRole("button", { name: en.common.cancel }).click();

    await row(page, "Altholz").getByRole("button", { name: billing.edit }).click();
    await editRow(page).getByLabel(billing.vatRate).fill("7,7 %");
    await editRow(page).getByRole("button", { name: en.common.save }).click();
    await page.getByText(en.errors.billing.vatInvalid).waitFor();
    expect(await bodiesOf("POST", "/v1/billing/products")).toEqual([]);
    expect(await bodiesOf("PUT", "/v1/billing/products/p-2")).toEqual([]);

    await service.call("token-beat", "PUT", "/billing/products/p-2", {
      name: "Altholz roh",
      unitPrice: 400,
      vatRate: 770,
      revision: 1,
    });
    await editRow(page).getByLabel(billing.vatRate).fill("7.7");
    await editRow(page).getByRole("button", { name: en.common.save }).click();
    await page.getByRole("button", { name: en.common.modifiedSince.reload }).click();
    await row(page, "Altholz roh").waitFor();
    expect(await editRow(page).count()).toBe(0);
    await page.close();
  });

  it("deletes a product only once the question is answered", async () => {
    const page = await openProducts();
    await row(page, "Stuhl").getByRole("button", { name: billing.delete }).click();
    const question = page.getByRole("alertdialog");
    await question.getByText(billing.confirmDeleteProduct.replace("{{name}}", "Stuhl")).waitFor();
    await question.getByRole("button", { name: en.common.cancel }).click();
    expect(await bodiesOf("DELETE", "/v1/billing/products/p-1")).toEqual([]);

    await row(page, "Stuhl").getByRole("button", { name: billing.delete }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: billing.delete }).click();
    // The row gives way to a line of what was done, and the question to the same: nothing moves up.
    await row(page, "Stuhl")
      .getByRole("status")
      .getByText(billing.productDeleted.replace("{{name}}", "Stuhl"))
      .waitFor();
    await page
      .getByRole("status")
      .filter({ hasText: billing.productDeleted.replace("{{name}}", "Stuhl") })
      .first()
      .waitFor();
    expect(await row(page, "Stuhl").getByRole("button").count()).toBe(0);
    expect(await bodiesOf("DELETE", "/v1/billing/products/p-1")).toEqual([undefined]);
    await page.close();
  });
});
