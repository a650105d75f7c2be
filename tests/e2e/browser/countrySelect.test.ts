// The country of a contact's address and of the company's in Chromium against the service stand-in:
// a select of the known countries by name, found by typing; a stored text that is no country shows
// as it is and is refused on save, naming it, until a country is chosen.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import demo from "../../stand-ins/service/fixtures/demo.json";
import type { Fixture } from "../../stand-ins/service/store";
import { service, useSuiteBrowser } from "./browser";
import { installNativeFake, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

/** The demo company and its first contact, each with "SCHWEIZ" stored as the country. */
beforeEach(async () => {
  const fixture = structuredClone(demo) as unknown as Fixture;
  const [company] = fixture.tenants;
  const details = company.tenant.company as { address: Record<string, string> };
  details.address = { ...details.address, country: "SCHWEIZ" };
  const contact = company.records!.contacts[0] as { address?: Record<string, string> };
  contact.address = {
    street: "Bahnhofstrasse",
    houseNumber: "1",
    postalCode: "3700",
    city: "Spiez",
    country: "SCHWEIZ",
  };
  await service.control("POST", "seed", fixture);
});

const forms = [
  {
    form: "a contact",
    path: "/crm/contacts/c-1/edit",
    label: en.crm.fields.country,
    put: "/v1/crm/contacts/c-1",
    kept: { label: en.crm.fields.city, text: "Spiez" },
  },
  {
    form: "the company",
    path: "/settings",
    label: en.settings.company.country,
    put: "/v1/core/tenant/settings",
    kept: { label: en.settings.company.city, text: "Thun" },
  },
];

async function open(path: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, signedInAs("token-anna"));
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

const puts = async (path: string) =>
  (await service.log()).filter((entry) => entry.method === "PUT" && entry.path === path) as { body?: unknown }[];

describe.each(forms)("the country of $form", ({ path, label, put, kept }) => {
  it("shows a stored text that is no country as it is, refuses it naming it, and saves a country chosen by typing its name", async () => {
    const page = await open(path);
    const country = page.getByRole("combobox", { name: label, exact: true });
    await expect.poll(() => country.inputValue()).toBe("SCHWEIZ");
    expect(await country.locator("option", { hasText: "Switzerland (CH)" }).count()).toBe(1);
    // Withdrawn codes and groupings are no country to choose.
    expect(await country.locator("option[value=UK], option[value=EU]").count()).toBe(0);

    const city = page.getByLabel(kept.label, { exact: true });
    await city.fill(`${kept.text} Ost`);
    await page.getByRole("button", { name: en.common.save, exact: true }).click();
    await page.getByText(en.errors.crm.countryInvalid.replace("{{country}}", "SCHWEIZ")).waitFor();
    expect(await puts(put)).toEqual([]);
    expect(await city.inputValue()).toBe(`${kept.text} Ost`);

    await country.focus();
    await page.keyboard.type("Germ");
    await expect.poll(() => country.inputValue()).toBe("DE");
    await page.getByRole("button", { name: en.common.save, exact: true }).click();
    await expect.poll(async () => (await puts(put)).length).toBe(1);
    expect(JSON.stringify((await puts(put))[0].body)).toContain('"country":"DE"');
    await page.close();
  });
});
