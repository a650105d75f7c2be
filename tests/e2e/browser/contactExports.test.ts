// The contact lists that Outlook, Google, the vCard converters and Excel on Windows and on a Mac
// export, imported through the screen in a real browser: what the service stand-in saved is
// compared field by field to what the file holds.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import {
  expectedContact,
  exportedContacts,
  exportFile,
  exportLayouts,
  germanOutlook,
  type ExportLayout,
} from "./contactExports";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const texts = en.crm.import;
const anna = "token-anna";

/** The fields of a new contact's request body, the others being the service's own. */
const BODY_FIELDS = [
  "type",
  "name",
  "nameAddition",
  "firstName",
  "lastName",
  "middleName",
  "salutationId",
  "titleId",
  "uid",
  "vatNumber",
  "groupIds",
  "industryIds",
  "birthday",
  "address",
  "email",
  "emailSecondary",
  "phone",
  "phoneSecondary",
  "mobile",
  "website",
  "language",
  "lead",
  "notes",
];

interface Saved {
  id: string;
  [field: string]: unknown;
}

const savedContacts = async () => (await service.call(anna, "GET", "/crm/contacts")).body as Saved[];

/** The body fields of what the service keeps, without the empty ones it answers. */
function asBody(contact: Saved): Record<string, unknown> {
  return Object.fromEntries(
    BODY_FIELDS.flatMap((field) =>
      contact[field] === undefined || contact[field] === null ? [] : [[field, contact[field]]],
    ),
  );
}

async function importFile(layout: ExportLayout): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: anna, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/crm/contacts/import`);
  await page.getByTestId("contact-import").waitFor();
  const name = `${layout.program}.csv`;
  await page.getByLabel(texts.choose).setInputFiles({ name, mimeType: "text/csv", buffer: exportFile(layout) });
  await expect
    .poll(() => page.getByTestId("import-read").textContent())
    .toBe(`${name}: ${exportedContacts.length} rows, ${layout.columns.length} columns.`);
  return page;
}

/** Imports every line and answers what the stand-in saved, in the file's order. */
async function importAll(page: Page): Promise<Record<string, unknown>[]> {
  const before = new Set((await savedContacts()).map((contact) => contact.id));
  await page.getByRole("button", { name: `Import ${exportedContacts.length} contacts` }).click();
  await expect
    .poll(() => page.getByTestId("import-progress").textContent())
    .toBe(`Done: ${exportedContacts.length} imported, 0 failed.`);
  return (await savedContacts()).filter((contact) => !before.has(contact.id)).map(asBody);
}

describe("contacts exported by the programs of an office", () => {
  it.each(exportLayouts.map((layout) => [layout.program, layout] as const))(
    "arrive whole from %s",
    async (_, layout) => {
      const page = await importFile(layout);
      expect(await page.getByTestId("import-summary").textContent()).toBe(
        `${exportedContacts.length} rows; 0 likely already in your contacts (unticked), 0 with problems (left out).`,
      );
      expect(await page.getByTestId("preview-row").getByTestId("row-status").allTextContents()).toEqual(
        exportedContacts.map(() => ""),
      );
      expect(await page.getByTestId("import-encoding").count()).toBe(0);
      expect(await importAll(page)).toEqual(exportedContacts.map((contact) => expectedContact(contact, layout)));
    },
  );

  it("lists the German Outlook columns that hold data no field takes, until one is mapped", async () => {
    const page = await importFile(germanOutlook);
    const unused = page.getByTestId("unused-columns").getByRole("listitem");
    await expect
      .poll(() => unused.allTextContents())
      .toEqual([
        "G · Abteilung (Einkauf)",
        "AS · Geschlecht (Unbekannt)",
        "AX · Priorität (Normal)",
        "AY · Privat (Aus)",
        "AZ · Sensibilität (Normal)",
        "BC · E-Mail-Typ (SMTP)",
      ]);

    await page
      .getByTestId("column-mapping")
      .getByLabel(texts.targets.notes, { exact: true })
      .selectOption({ label: "G · Abteilung (Einkauf)" });
    await expect
      .poll(() => unused.allTextContents())
      .toEqual([
        "AS · Geschlecht (Unbekannt)",
        "AX · Priorität (Normal)",
        "AY · Privat (Aus)",
        "AZ · Sensibilität (Normal)",
        "BC · E-Mail-Typ (SMTP)",
      ]);
    const [bakery] = await importAll(page);
    expect(bakery).toEqual({ ...expectedContact(exportedContacts[0], germanOutlook), notes: "Einkauf" });
  });

  it("offers the other 8-bit encoding when the guess is not sure, and reads the file anew in it", async () => {
    const page = await browser.context.newPage();
    await installNativeFake(page, { token: anna, signedIn: true });
    await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
    await page.goto(`${inject("pageOrigin")}/crm/contacts/import`);
    await page.getByTestId("contact-import").waitFor();
    // "ÉCOLE" in Windows-1252, or "…COLE" in Mac Roman: both read as a name.
    await page.getByLabel(texts.choose).setInputFiles({
      name: "schulen.csv",
      mimeType: "text/csv",
      buffer: Buffer.from("Firma;Ort\r\n\xc9COLE DU LAC;Pully\r\n", "latin1"),
    });
    const becomes = () => page.getByTestId("becomes-name").textContent();
    await expect.poll(becomes).toBe("ÉCOLE DU LAC");
    await page.getByTestId("import-encoding").getByRole("combobox").selectOption({ label: texts.encodings.macintosh });
    await expect.poll(becomes).toBe("…COLE DU LAC");
  });
});
