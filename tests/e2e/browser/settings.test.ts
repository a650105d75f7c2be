// The settings screen in a real browser against the service stand-in: the company details with
// what a save sends, a refusal, the VAT registration, the logo, the language, and what a user
// without the administrator right sees.
import { crc32, deflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import italian from "../../../apps/desktop/ui/i18n/it.json";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const settings = en.settings;
const company = settings.company;

async function openSettings(token = "token-anna", { english = true } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  if (english) await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/settings`);
  await page.getByTestId("settings-page").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: unknown };

async function requests(method: string, path: string): Promise<Logged[]> {
  const log = (await service.log()) as Logged[];
  return log.filter((entry) => entry.method === method && entry.path === path);
}

const SETTINGS = "/v1/core/tenant/settings";
const LOGO = "/v1/core/tenant/logo";

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

/** A plain grey PNG of the given size (8-bit greyscale). */
function pngOf(width: number, height: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width, 0x88)]);
  const pixels = deflateSync(Buffer.concat(Array.from({ length: height }, () => row)));
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", header),
    chunk("IDAT", pixels),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const field = (page: Page, label: string) => page.getByTestId("company-settings").getByLabel(label, { exact: true });
const saveButton = (page: Page) => page.getByRole("button", { name: en.common.save });
const cancelButton = (page: Page) => page.getByRole("button", { name: en.common.cancel });

describe("the company details", () => {
  it("are unchanged again once the values are typed back, and a save sends them as typed but the IBAN", async () => {
    const page = await openSettings();
    await expect.poll(() => field(page, company.iban).inputValue()).toBe("CH93 0076 2011 6238 5295 7");
    await page.getByText(company.iban_scor).waitFor();
    expect(await saveButton(page).isDisabled()).toBe(true);
    expect(await cancelButton(page).count()).toBe(0);

    await field(page, company.city).fill("Bern");
    expect(await saveButton(page).isEnabled()).toBe(true);
    await cancelButton(page).waitFor();
    await field(page, company.city).fill("Thun");
    expect(await saveButton(page).isDisabled()).toBe(true);
    expect(await cancelButton(page).count()).toBe(0);

    await field(page, company.street).fill(" Seestrasse ");
    await field(page, company.city).fill("Spiez");
    await field(page, company.country).selectOption("LI");
    await field(page, company.iban).fill("CH44 3199 9123 0008 8901 2");
    await page.getByText(company.iban_qrr).waitFor();
    await field(page, company.website).fill("www.alpenblick.example");
    await saveButton(page).click();

    await page.getByText(en.common.saved, { exact: true }).waitFor();
    const [put] = await requests("PUT", SETTINGS);
    expect(put.body).toEqual({
      company: {
        address: { street: " Seestrasse ", houseNumber: "12", postalCode: "3600", city: "Spiez", country: "LI" },
        vatNumber: "CHE-123.456.789 MWST",
        iban: "CH4431999123000889012",
        email: "buero@alpenblick.example",
        phone: "+41 33 000 00 00",
        website: "www.alpenblick.example",
      },
    });
    expect(await field(page, company.country).inputValue()).toBe("LI");
    expect(await saveButton(page).isDisabled()).toBe(true);
    expect(await cancelButton(page).count()).toBe(0);

    await field(page, company.phone).fill("+41 33 111 11 11");
    expect(await page.getByText(en.common.saved, { exact: true }).count()).toBe(0);
    await cancelButton(page).click();
    expect(await field(page, company.phone).inputValue()).toBe("+41 33 000 00 00");
    expect(await field(page, company.city).inputValue()).toBe("Spiez");
  });

  it("shows a refusal above the buttons and keeps what was typed", async () => {
    const page = await openSettings();
    await field(page, company.iban).fill("CH94 0076 2011 6238 5295 7");
    await saveButton(page).click();
    const refusal = page.getByTestId("company-settings").getByText(en.errors.core.invalidSetting.iban);
    await refusal.waitFor();
    const [notice, button] = [await refusal.boundingBox(), await saveButton(page).boundingBox()];
    expect(notice!.y).toBeLessThan(button!.y);
    expect(await field(page, company.iban).inputValue()).toBe("CH94 0076 2011 6238 5295 7");
    expect(await page.getByText(en.common.saved, { exact: true }).count()).toBe(0);
  });
});

describe("the VAT registration", () => {
  it("is switched off and on again, the facts following each answer", async () => {
    const page = await openSettings();
    const facts = page.getByTestId("tenant-facts");
    const box = page.getByLabel(settings.vatRegistered);
    await facts.getByText(settings.vatYes, { exact: true }).waitFor();
    expect(await box.isChecked()).toBe(true);

    // The box shows the service's answer, so it is clicked, not checked.
    await box.click();
    await facts.getByText(settings.vatNo, { exact: true }).waitFor();
    expect(await box.isChecked()).toBe(false);
    await box.click();
    await facts.getByText(settings.vatYes, { exact: true }).waitFor();
    expect(await box.isChecked()).toBe(true);
    expect((await requests("PUT", SETTINGS)).map((entry) => entry.body)).toEqual([
      { vatRegistered: false },
      { vatRegistered: true },
    ]);
  });
});

describe("the company logo", () => {
  it("is uploaded, replaced by a small PNG with the hint, chosen again from the same file, and removed", async () => {
    const page = await openSettings();
    const section = page.getByTestId("logo-settings");
    const preview = page.getByTestId("logo-preview");
    const chooser = page.getByTestId("logo-file");
    await preview.getByText(settings.logo.none).waitFor();

    const wide = pngOf(800, 200);
    await section.getByRole("button", { name: settings.logo.choose }).waitFor();
    await chooser.setInputFiles({ name: "alpenblick.png", mimeType: "image/png", buffer: wide });
    await section.getByRole("button", { name: settings.logo.replace }).waitFor();
    expect(await preview.locator("img").getAttribute("src")).toBe(`data:image/png;base64,${wide.toString("base64")}`);
    expect((await requests("PUT", LOGO)).map((entry) => entry.body)).toEqual([
      { type: "image/png", data: wide.toString("base64") },
    ]);
    expect(await page.getByText(settings.logo.small).count()).toBe(0);

    const small = { name: "klein.png", mimeType: "image/png", buffer: pngOf(300, 80) };
    await chooser.setInputFiles(small);
    await page.getByText(settings.logo.small).waitFor();
    await chooser.setInputFiles(small);
    await expect.poll(async () => (await requests("PUT", LOGO)).length).toBe(3);

    await section.getByRole("button", { name: settings.logo.remove }).click();
    await preview.getByText(settings.logo.none).waitFor();
    await section.getByRole("button", { name: settings.logo.choose }).waitFor();
    expect(await page.getByText(settings.logo.small).count()).toBe(0);
    expect(await requests("DELETE", LOGO)).toHaveLength(1);
  });

  it("refuses a file that is no SVG or PNG without asking the service", async () => {
    const page = await openSettings();
    await page.getByTestId("logo-preview").getByText(settings.logo.none).waitFor();
    await page
      .getByTestId("logo-file")
      .setInputFiles({ name: "logo.txt", mimeType: "text/plain", buffer: Buffer.from("logo") });
    await page.getByTestId("logo-settings").getByText(en.errors.core.logoType).waitFor();
    expect(await requests("PUT", LOGO)).toHaveLength(0);
  });
});

describe("the language", () => {
  it("is applied at once, to the page's own language too, and kept on this computer", async () => {
    const page = await openSettings();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("en");
    await page.getByLabel(settings.language).selectOption({ label: "Italiano" });
    await page.getByRole("heading", { name: italian.settings.title, exact: true }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("vantorix.language"))).toBe("it");
    expect(await page.evaluate(() => document.documentElement.lang)).toBe("it");

    const later = await openSettings("token-anna", { english: false });
    await later.getByRole("heading", { name: italian.settings.title, exact: true }).waitFor();
    expect(await later.getByLabel(italian.settings.language).inputValue()).toBe("it");
    expect(await later.evaluate(() => document.documentElement.lang)).toBe("it");
  });
});

describe("the bexio import", () => {
  it("is offered to an administrator", async () => {
    const page = await openSettings();
    expect(await page.getByRole("link", { name: en.bexioImport.open }).getAttribute("href")).toBe("/settings/bexio");
    await page.getByText(en.bexioImport.teaser).waitFor();
  });
});

describe("a user without the administrator right", () => {
  it("sees the language and the company's facts only", async () => {
    const page = await openSettings("token-beat");
    await page.getByTestId("tenant-facts").getByText("Alpenblick Schreinerei GmbH").waitFor();
    await page.getByLabel(settings.language).waitFor();
    expect(await page.getByLabel(settings.vatRegistered).count()).toBe(0);
    expect(await page.getByTestId("company-settings").count()).toBe(0);
    expect(await page.getByTestId("logo-settings").count()).toBe(0);
    expect(await page.getByRole("link", { name: en.bexioImport.open }).count()).toBe(0);
  });
});
