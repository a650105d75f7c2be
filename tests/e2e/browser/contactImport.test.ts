// The contact import screen in a real browser against the service stand-in: a file chosen, its
// columns and values mapped, the preview with its marks, and the bodies an import sends.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import { countryCodes } from "../../../apps/desktop/ui/core/countries";
import {
  assignedCountryCodes,
  namesWithoutCase,
  regionCaseNames,
  regionNamesOutside,
} from "../../support/countryNamesFixture";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { holdReads } from "./heldReads";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const texts = en.crm.import;
const anna = "token-anna";

async function openImport(): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token: anna, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/crm/contacts/import`);
  await page.getByTestId("contact-import").waitFor();
  return page;
}

/** Chooses a file of these lines; the demo company already has no. 1 Bergbahn Niesen AG and no. 2 Claire Dubois in 1003. */
async function chooseFile(page: Page, lines: string[], bytes?: Buffer) {
  const buffer = bytes ?? Buffer.from(`\ufeff${lines.join("\r\n")}\r\n`, "utf8");
  await page.getByLabel(texts.choose).setInputFiles({ name: "contacts.csv", mimeType: "text/csv", buffer });
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function posts(path: string): Promise<Record<string, unknown>[]> {
  const log = (await service.log()) as Logged[];
  return log.filter((entry) => entry.method === "POST" && entry.path === path).map((entry) => entry.body!);
}

/** The rows as Python's csv module writes them: the files spreadsheets write, as bytes. */
function pythonCsv(rows: string[][], delimiter: string): Buffer {
  const script = [
    "import csv, io, json, sys",
    "given = json.load(sys.stdin)",
    "out = io.StringIO()",
    "csv.writer(out, delimiter=given['delimiter']).writerows(given['rows'])",
    "sys.stdout.write(out.getvalue())",
  ].join("\n");
  return Buffer.from(
    execFileSync("python3", ["-c", script], { input: JSON.stringify({ rows, delimiter }), encoding: "utf8" }),
    "utf8",
  );
}

const statusOf = (page: Page, line: number) =>
  page
    .getByTestId("preview-row")
    .nth(line - 2)
    .getByTestId("row-status");
const tickOf = (page: Page, line: number) =>
  page.getByLabel(texts.lineLabel.replace("{{line}}", String(line)), { exact: true });

const FILE = [
  "Type de contact;Nom 1;Nom 2;Adresse;NPA;Localité;E-Mail;Catégorie;Formule d'appel;Bemerkung",
  "Entreprise;Muster AG;;Bahnhofstrasse 12a;3000;Bern;info@muster.example;VIP;;Stammkunde",
  "Privé;Dubois;Claire;Rue du Lac 4;1003;Lausanne;;VIP, Partner;Madame;",
  "Entreprise;Niesen Gastro;;;;;INFO@niesen.example;;;",
  "Privé;;;;;;;;;",
];

describe("the contact import", () => {
  it("maps the columns and values, marks duplicates and problems, and sends the ticked lines with the new entries", async () => {
    await service.call(anna, "POST", "/crm/salutations", { name: "Madame" });
    const page = await openImport();
    await chooseFile(page, FILE);
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 4 rows, 10 columns.");

    // The notes column has a title no language uses for it.
    await page
      .getByTestId("column-mapping")
      .getByLabel(texts.targets.notes, { exact: true })
      .selectOption({ label: "J · Bemerkung (Stammkunde)" });
    await expect.poll(() => page.getByTestId("becomes-notes").textContent()).toBe("Stammkunde");
    await expect.poll(() => page.getByTestId("becomes-houseNumber").textContent()).toBe("12a");
    await page.getByLabel(`${texts.targets.groups}: Partner`).selectOption({ label: texts.ignore });

    await expect
      .poll(() => page.getByTestId("import-summary").textContent())
      .toBe("4 rows; 2 likely already in your contacts (unticked), 1 with problems (left out).");
    await expect.poll(() => statusOf(page, 3).textContent()).toBe("Like contact no. 2");
    await expect.poll(() => statusOf(page, 4).textContent()).toBe("Like contact no. 1");
    await expect.poll(() => statusOf(page, 5).textContent()).toBe(texts.problems.nameMissing);
    expect(await tickOf(page, 2).isChecked()).toBe(true);
    expect(await tickOf(page, 3).isChecked()).toBe(false);
    expect(await tickOf(page, 5).isDisabled()).toBe(true);
    await tickOf(page, 3).check();

    await page.getByRole("button", { name: "Import 2 contacts" }).click();
    await expect.poll(() => page.getByTestId("import-progress").textContent()).toBe("Done: 2 imported, 0 failed.");
    await expect.poll(() => page.getByTestId("preview-row").nth(0).textContent()).toContain("Imported as no. 4");

    const groups = await posts("/v1/crm/groups");
    expect(groups).toEqual([{ name: "VIP" }]);
    expect(await posts("/v1/crm/salutations")).toHaveLength(1); // the test's own: Madame was found by name
    const [created] = (await service.call(anna, "GET", "/crm/groups")).body as { id: string }[];
    const [salutation] = (await service.call(anna, "GET", "/crm/salutations")).body as { id: string }[];
    expect(await posts("/v1/crm/contacts")).toEqual([
      {
        type: "company",
        name: "Muster AG",
        groupIds: [created.id],
        address: { street: "Bahnhofstrasse", houseNumber: "12a", postalCode: "3000", city: "Bern" },
        email: "info@muster.example",
        notes: "Stammkunde",
      },
      {
        type: "person",
        lastName: "Dubois",
        firstName: "Claire",
        salutationId: salutation.id,
        groupIds: [created.id],
        address: { street: "Rue du Lac", houseNumber: "4", postalCode: "1003", city: "Lausanne" },
      },
    ]);
    await expect.poll(() => page.getByRole("button", { name: "Import 0 contacts" }).isDisabled()).toBe(true);
  });

  it.each(["/crm/contacts", "/crm/groups", "/crm/salutations"])(
    "offers the import only once %s is in, and then files the contact under the entry that exists",
    async (path) => {
      const group = (await service.call(anna, "POST", "/crm/groups", { name: "Holz Bau" })).body as { id: string };
      const page = await browser.context.newPage();
      const reads = await holdReads(page, path);
      await installNativeFake(page, { token: anna, signedIn: true });
      await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
      await page.goto(`${inject("pageOrigin")}/crm/contacts/import`);
      await page.getByTestId("contact-import").waitFor();
      await chooseFile(page, ["Firma;Ort;Gruppe", "Holzbau Frutigen AG;Frutigen;Holz Bau"]);
      await expect.poll(() => reads.sent.length).toBeGreaterThan(0);
      const importButton = page.getByRole("button", { name: "Import 1 contact" });
      expect(await importButton.isDisabled()).toBe(true);

      await reads.releaseAll();
      await importButton.click();
      await expect.poll(() => page.getByTestId("import-progress").textContent()).toBe("Done: 1 imported, 0 failed.");
      expect(await posts("/v1/crm/groups")).toEqual([{ name: "Holz Bau" }]); // the test's own
      expect(await posts("/v1/crm/contacts")).toEqual([
        expect.objectContaining({ name: "Holzbau Frutigen AG", groupIds: [group.id] }),
      ]);
    },
  );

  it.each(["/v1/crm/contacts", "/v1/crm/groups"])("offers no import after %s failed, and shows why", async (path) => {
    await service.control("POST", "script", { method: "GET", path, status: 500, body: { error: "common.internal" } });
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern"]);
    await page.getByText(en.errors.common.internal).waitFor();
    expect(await page.getByRole("button", { name: "Import 1 contact" }).isDisabled()).toBe(true);
  });

  it("marks a refused line failed, goes on, and tries only that one again", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern", "Beta AG;Thun", "Gamma AG;Chur"]);
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/crm/contacts",
      status: 400,
      body: { error: "crm.companyNameMissing" },
    });
    await page.getByRole("button", { name: "Import 3 contacts" }).click();
    await expect.poll(() => page.getByTestId("import-progress").textContent()).toBe("Done: 2 imported, 1 failed.");
    expect(await page.getByTestId("preview-row").nth(0).textContent()).toContain(en.errors.crm.companyNameMissing);

    await page.getByRole("button", { name: "Try the failed one again" }).click();
    await expect.poll(() => page.getByTestId("import-progress").textContent()).toBe("Done: 3 imported, 0 failed.");
    expect((await posts("/v1/crm/contacts")).map((body) => body.name)).toEqual([
      "Alpha AG",
      "Beta AG",
      "Gamma AG",
      "Alpha AG",
    ]);
  });

  it("takes region names as the countries they stand for, offers only countries, and saves their codes", async () => {
    const page = await openImport();
    expect(namesWithoutCase(await page.evaluate(regionNamesOutside, [...countryCodes]))).toEqual([]);
    const names = regionCaseNames();
    await chooseFile(page, ["Firma;Ort;Land", ...names.map(([name], index) => `Firma ${index + 1};Bern;${name}`)]);
    const values = page.getByTestId("values-country").locator("select");
    await expect
      .poll(() =>
        values.evaluateAll((selects: HTMLSelectElement[]) =>
          selects.map((select) => [select.getAttribute("aria-label"), select.value]),
        ),
      )
      .toEqual(names.map(([name, country]) => [`${texts.targets.country}: ${name}`, country]));
    const offered = await values
      .first()
      .locator("option")
      .evaluateAll((options: HTMLOptionElement[]) => options.map((option) => option.value));
    expect(offered.sort()).toEqual(["", ...assignedCountryCodes(), "XK"].sort());

    const known = names.filter(([, country]) => country !== "");
    await page.getByRole("button", { name: `Import ${known.length} contacts` }).click();
    await expect
      .poll(() => page.getByTestId("import-progress").textContent(), { timeout: 20_000 })
      .toBe(`Done: ${known.length} imported, 0 failed.`);
    const saved = (await posts("/v1/crm/contacts")).map((body) => [
      body.name,
      (body.address as { country?: string }).country,
    ]);
    expect(saved).toEqual(names.flatMap(([, country], index) => (country ? [[`Firma ${index + 1}`, country]] : [])));
  });

  it("refuses a file of only a title row, and reads a windows-1252 file with one row", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort"]);
    await page.getByText(texts.unreadable).waitFor();
    expect(await page.getByTestId("import-preview").count()).toBe(0);

    await chooseFile(page, [], Buffer.from("Firma;Ort\r\nZ\xfcrcher \x80 AG;Z\xfcrich\r\n", "latin1"));
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 1 row, 2 columns.");
    expect(await page.getByText(texts.unreadable).count()).toBe(0);
    expect(await page.getByTestId("preview-row").textContent()).toContain("Zürcher € AG");
  });

  it("reads a file chosen again after it was corrected, under the chooser's own button and the chosen name", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern"]);
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 1 row, 2 columns.");
    // Emptied after reading: the browser reports the same file chosen again as a new choice.
    expect(await page.getByLabel(texts.choose).inputValue()).toBe("");
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern", "Beta AG;Thun"]);
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 2 rows, 2 columns.");
    expect(await page.getByRole("button", { name: texts.choose, exact: true }).count()).toBe(1);
    expect(await page.getByTestId("chosen-files").textContent()).toBe("contacts.csv");
  });

  it.each([
    [
      "a blank first line",
      Buffer.concat([
        Buffer.from("\r\n"),
        pythonCsv(
          [
            ["Firma", "Straße", "PLZ", "Ort"],
            ["Alpha AG", "Hauptstrasse 5", "3000", "Bern"],
            ["Beta AG", "Seeweg 1", "8000", "Zürich"],
          ],
          ";",
        ),
      ]),
    ],
    [
      "a sep= line and Excel's empty rows",
      Buffer.concat([
        Buffer.from("sep=;\r\n"),
        pythonCsv(
          [
            ["Firma", "Straße", "PLZ", "Ort"],
            ["", "", "", ""],
            ["Alpha AG", "Hauptstrasse 5", "3000", "Bern"],
            ["", "", "", ""],
            ["Beta AG", "Seeweg 1", "8000", "Zürich"],
            ["", "", "", ""],
          ],
          ";",
        ),
      ]),
    ],
  ])("reads a file with %s as the two companies it holds, Straße as the street", async (_, bytes) => {
    const page = await openImport();
    await chooseFile(page, [], bytes);
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 2 rows, 4 columns.");
    await expect.poll(() => page.getByTestId("becomes-street").textContent()).toBe("Hauptstrasse");
    expect(await page.getByTestId("preview-row").allTextContents()).toEqual([
      expect.stringContaining("Alpha AG"),
      expect.stringContaining("Beta AG"),
    ]);
    expect(await page.getByTestId("import-unclosed-quote").count()).toBe(0);
  });

  it.each([
    [
      "a line that an unclosed quote runs on in",
      ["Firma;Notizen", "Alpha AG;ok", 'Beta AG;"sagt ""hallo', "Gamma AG;x"],
      [texts.problems.quoteUnclosed],
      ["", texts.problems.quoteUnclosed],
      ["Alpha AG"],
      "2 rows; 1 imported just now, 0 likely already in your contacts (unticked), 1 with problems (left out).",
    ],
    [
      "lines of only blanks",
      ["Firma;Ort", "Alpha AG;Bern", "   ", " \t ", "Beta AG;Thun"],
      [],
      ["", ""],
      ["Alpha AG", "Beta AG"],
      "2 rows; 2 imported just now, 0 likely already in your contacts (unticked), 0 with problems (left out).",
    ],
    [
      "a line like a contact, beside one imported",
      ["Firma;E-Mail", "Niesen Gastro;INFO@niesen.example", "Gamma AG;gamma@example.ch"],
      [],
      ["Like contact no. 1", ""],
      ["Gamma AG"],
      "2 rows; 1 imported just now, 1 likely already in your contacts (unticked), 0 with problems (left out).",
    ],
  ])(
    "reads a file with %s, ticks only the lines without problems and says after the run what it imported",
    async (_case, lines, untickable, statuses, imported, summary) => {
      const page = await openImport();
      await chooseFile(page, lines);
      await expect
        .poll(() => page.getByTestId("import-read").textContent())
        .toBe(`contacts.csv: ${statuses.length} rows, 2 columns.`);
      await expect
        .poll(() => page.getByTestId("preview-row").getByTestId("row-status").allTextContents())
        .toEqual(statuses);
      for (const [index, status] of statuses.entries()) {
        expect(await tickOf(page, index + 2).isDisabled()).toBe(untickable.includes(status));
      }

      const send = imported.length === 1 ? texts.send_one : texts.send_other;
      await page.getByRole("button", { name: send.replace("{{count}}", String(imported.length)) }).click();
      await expect
        .poll(() => page.getByTestId("import-progress").textContent())
        .toBe(`Done: ${imported.length} imported, 0 failed.`);
      // Once the contacts are read again, the imported lines are like the contacts they became.
      const reads = async () =>
        ((await service.log()) as Logged[]).filter(
          (entry) => entry.method === "GET" && entry.path === "/v1/crm/contacts",
        ).length;
      await expect.poll(reads).toBe(2);
      await page.waitForTimeout(300);
      expect(await page.getByTestId("import-summary").textContent()).toBe(summary);
      expect((await posts("/v1/crm/contacts")).map((body) => body.name)).toEqual(imported);
    },
  );

  it("names the line of a quote the file never closes", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Notizen", "Alpha AG;ok", 'Beta AG;"sagt ""hallo', "Gamma AG;x"]);
    await expect
      .poll(() => page.getByTestId("import-unclosed-quote").textContent())
      .toBe(texts.unclosedQuote.replace("{{line}}", "3"));
  });

  it("draws only the lines in view of a 5,000-line file, reaches the last by scrolling, and ticks one", async () => {
    const page = await openImport();
    const lines = Array.from(
      { length: 5000 },
      (_, index) => `Firma ${index + 1} AG;${1000 + (index % 9000)};Ort ${index % 50}`,
    );
    await chooseFile(page, ["Firma;PLZ;Ort", ...lines]);
    await expect.poll(() => page.getByTestId("import-read").textContent()).toBe("contacts.csv: 5000 rows, 3 columns.");
    expect(await page.getByTestId("preview-row").count()).toBeLessThan(150);

    await tickOf(page, 2).uncheck();
    await expect.poll(() => page.getByRole("button", { name: "Import 4999 contacts" }).count()).toBe(1);
    await page
      .getByTestId("import-preview")
      .locator("..")
      .evaluate((box) => box.scrollTo(0, box.scrollHeight));
    await expect.poll(() => tickOf(page, 5001).isChecked()).toBe(true);
    // The line ticked off holds the focus, and stays drawn with it, as in a full table; its neighbour goes.
    expect(await tickOf(page, 3).count()).toBe(0);
    expect(await tickOf(page, 2).isChecked()).toBe(false);
    expect(await page.getByTestId("preview-row").count()).toBeLessThan(150);
  });

  it("stops an import between two contacts when the screen is left", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern", "Beta AG;Thun", "Gamma AG;Chur"]);
    await service.control("POST", "script", { method: "POST", path: "/v1/crm/contacts", hold: true });
    await page.getByRole("button", { name: "Import 3 contacts" }).click();
    await expect.poll(async () => (await posts("/v1/crm/contacts")).length).toBe(1);
    await page.getByRole("link", { name: en.crm.back }).click();
    await page.getByTestId("contact-import").waitFor({ state: "detached" });
    await service.control("POST", "release");
    // What a run that went on would have sent by now.
    await page.waitForTimeout(500);
    expect((await posts("/v1/crm/contacts")).map((body) => body.name)).toEqual(["Alpha AG"]);
  });

  it("moves the shown line with the arrow keys, the line field and a click on the preview", async () => {
    const page = await openImport();
    await chooseFile(page, ["Firma;Ort", "Alpha AG;Bern", "Beta AG;Thun", "Gamma AG;Chur"]);
    const lineField = page.getByLabel(texts.sampleLine, { exact: true });
    const shown = () => page.getByTestId("becomes-name").textContent();
    await expect.poll(shown).toBe("Alpha AG");

    await page.locator("h1").click();
    await page.keyboard.press("ArrowRight");
    await expect.poll(shown).toBe("Beta AG");
    await lineField.click();
    await page.keyboard.press("ArrowRight");
    await expect.poll(shown).toBe("Beta AG");

    await lineField.fill("4");
    await lineField.press("Enter");
    await expect.poll(shown).toBe("Gamma AG");
    await lineField.fill("9");
    await lineField.press("Enter");
    expect(await lineField.inputValue()).toBe("4");

    await page.getByTestId("preview-row").nth(0).click();
    await expect.poll(shown).toBe("Alpha AG");
    expect(await page.getByRole("button", { name: texts.previous }).isDisabled()).toBe(true);
  });
});
