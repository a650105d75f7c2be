// A contact edited in the real window, so that the form works in the application's own engine:
// from the side bar to the list, the bottom editor, and the request body the service receives; and
// the import's countries read by the region names of that engine, and its files in the 8-bit
// encodings that engine decodes.
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { countryCodes } from "../../../apps/desktop/ui/core/countries";
import {
  assignedCountryCodes,
  namesWithoutCase,
  regionCaseNames,
  regionNamesOutside,
} from "../../support/countryNamesFixture";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { chooseFiles, go } from "./pageActions";
import { keepSession, useStandIns } from "./standIns";
import { waitFor, type Session } from "./webdriver";

const fixture: Fixture = {
  tenants: [
    {
      id: "t-alpenblick",
      tenant: { name: "Alpenblick Schreinerei GmbH", country: "CH", modules: ["crm"], defaultLanguage: "en" },
      logo: null,
      users: [{ userId: "u-anna", email: "anna@example.ch", givenName: "Anna", groups: ["admin"], enabled: true }],
      records: {
        contacts: [
          {
            id: "c-1",
            number: 1,
            type: "company",
            name: "Bergbahn Niesen AG",
            phone: "033 676 00 00",
            email: "info@niesen.example",
            revision: 3,
          },
          // An address the import accepts whose "#" and "?" would end a bare mailto: address.
          {
            id: "c-2",
            number: 2,
            type: "company",
            name: "Brunner Treuhand AG",
            email: "buchhaltung#2?x@brunner.example",
            revision: 1,
          },
        ],
      },
    },
  ],
};

const standIns = useStandIns(fixture);
let app: App | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

const signedIn = (folder: string) => keepSession(folder, standIns.identity.issueRefreshToken("anna@example.ch"));

const element = (session: Session, css: string) => waitFor(css, () => session.findElement(css).catch(() => undefined));

/** Clicks once the element can take the click (the frame may still be settling). */
const click = (session: Session, css: string) =>
  waitFor(`a click on ${css}`, async () => {
    const found = await session.findElement(css).catch(() => undefined);
    return (
      found &&
      (await session.click(found).then(
        () => true,
        () => undefined,
      ))
    );
  });

/** The text input under a field's label. */
async function fieldOf(session: Session, label: string): Promise<string> {
  const found = await session.execute<Record<string, string>>(
    "return [...document.querySelectorAll('[data-testid=contact-form] label')].find((l) => l.firstChild.textContent === arguments[0]).querySelector('input')",
    [label],
  );
  return Object.values(found)[0];
}

/** Control+A, then Backspace, typed as keystrokes so that the page sees each change. */
const EMPTY_FIELD = "\uE009a\uE000\uE003";

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function putBodies(): Promise<Record<string, unknown>[]> {
  const log = (await (await fetch(`${standIns.service.apiUrl}/__control/log`)).json()) as Logged[];
  return log
    .filter((entry) => entry.method === "PUT" && entry.path === "/v1/crm/contacts/c-1")
    .map((entry) => entry.body!);
}

/**
 * A mail program for the user of this data home: the desktop's default handler of mailto
 * addresses, which writes each address it is started with into the file that this answers.
 */
function registerMailHandler(dataHome: string): string {
  const opened = join(dataHome, "mail-opened.txt");
  const applications = join(dataHome, "applications");
  mkdirSync(applications, { recursive: true });
  const program = join(dataHome, "fake-mail.sh");
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${opened}"\n`);
  chmodSync(program, 0o755);
  writeFileSync(
    join(applications, "fake-mail.desktop"),
    `[Desktop Entry]\nType=Application\nName=Fake Mail\nExec=${program} %u\nMimeType=x-scheme-handler/mailto;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(applications, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/mailto=fake-mail.desktop\n",
  );
  return opened;
}

describe("a contact in the window", () => {
  it.each([
    ["c-1", "info@niesen.example"],
    ["c-2", "buchhaltung#2?x@brunner.example"],
  ])(
    "opens the e-mail address of %s with the desktop's mail program on a plain click, the whole address its recipient",
    async (id, email) => {
      let opened = "";
      app = await startApp({
        prepare(folder) {
          signedIn(folder);
          opened = registerMailHandler(dirname(folder));
        },
      });
      const { session } = app;
      await element(session, "[data-testid=side-bar]");
      await go(session, `/crm/contacts/${id}`);
      await click(session, "a[href^='mailto:']");
      const lines = await waitFor("the mail program", async () =>
        existsSync(opened) ? readFileSync(opened, "utf8") : undefined,
      );
      // The address as a mail program reads it from what the desktop handed over.
      const url = new URL(lines.trimEnd());
      expect({
        protocol: url.protocol,
        recipient: decodeURIComponent(url.pathname),
        hash: url.hash,
        search: url.search,
      }).toEqual({
        protocol: "mailto:",
        recipient: email,
        hash: "",
        search: "",
      });
      // The window stays on the contact's page.
      expect(await session.execute<string>("return location.pathname")).toBe(`/crm/contacts/${id}`);
    },
  );

  it("is edited in the list's bottom editor and sent with the emptied field as null", async () => {
    app = await startApp({ prepare: signedIn });
    const { session } = app;
    await click(session, "[data-testid=side-bar] a[href='/crm/contacts']");
    await click(session, "#contact-c-1 td");
    await element(session, "[data-testid=contact-form]");

    const phone = await fieldOf(session, "Phone");
    await session.sendKeys(phone, EMPTY_FIELD);
    await session.sendKeys(phone, "033 676 11 11");
    await session.sendKeys(await fieldOf(session, "Email"), EMPTY_FIELD);
    await click(session, "[data-testid=contact-form] button[type=submit]");

    const [body] = await waitFor("the saved contact", async () =>
      (await putBodies()).length ? putBodies() : undefined,
    );
    expect(body).toMatchObject({
      type: "company",
      name: "Bergbahn Niesen AG",
      phone: "033 676 11 11",
      email: null,
      revision: 3,
    });
    await waitFor("the editor to close", async () =>
      (await session.findElements("[data-testid=contact-form]")).length === 0 ? true : undefined,
    );
  });

  it("takes region names as the countries they stand for in the import, as this engine names regions, and offers only countries", async () => {
    app = await startApp({ prepare: signedIn });
    const { session } = app;
    await element(session, "[data-testid=side-bar]");
    const named = await session.execute<Record<string, (string | undefined)[]>>(
      `return (${regionNamesOutside})(arguments[0])`,
      [[...countryCodes]],
    );
    expect(namesWithoutCase(named)).toEqual([]);

    await go(session, "/crm/contacts/import");
    await element(session, "[data-testid=contact-import]");
    const names = regionCaseNames();
    const lines = ["Firma;Ort;Land", ...names.map(([name], index) => `Firma ${index + 1};Bern;${name}`)];
    await chooseFiles(session, [
      { name: "contacts.csv", bytes: Buffer.from(lines.join("\r\n"), "utf8"), type: "text/csv" },
    ]);
    const shown = await waitFor("a value select per country name", async () => {
      const selects = await session.execute<[string, string][]>(
        "return [...document.querySelectorAll('[data-testid=values-country] select')].map((s) => [s.getAttribute('aria-label'), s.value])",
      );
      return selects.length === names.length ? selects : undefined;
    });
    expect(shown).toEqual(names.map(([name, country]) => [`Country: ${name}`, country]));
    const offered = await session.execute<string[]>(
      "return [...document.querySelector('[data-testid=values-country] select').options].map((o) => o.value)",
    );
    expect(offered.sort()).toEqual(["", ...assignedCountryCodes(), "XK"].sort());
  });

  it("reads Excel for Mac's Mac Roman file and a Windows-1252 one as the names they hold", async () => {
    app = await startApp({ prepare: signedIn });
    const { session } = app;
    await element(session, "[data-testid=side-bar]");
    await go(session, "/crm/contacts/import");
    await element(session, "[data-testid=contact-import]");
    // Python's codecs write the bytes each Excel writes.
    const encoded = (text: string, codec: string) =>
      execFileSync(
        "python3",
        ["-c", "import sys; sys.stdout.buffer.write(sys.stdin.read().encode(sys.argv[1]))", codec],
        { input: text },
      );
    const files: [string, string, string][] = [
      ["Firma;Ort\rBäckerei Müller AG;Thun\rGärtnerei Ürni;Genève\r", "mac_roman", "Bäckerei Müller AG,Gärtnerei Ürni"],
      ["Firma;Ort\r\nL’Atelier Zürich;Zürich\r\nŒuvre Café;Genève\r\n", "cp1252", "L’Atelier Zürich,Œuvre Café"],
    ];
    for (const [text, codec, names] of files) {
      await chooseFiles(session, [{ name: `${codec}.csv`, bytes: encoded(text, codec), type: "text/csv" }]);
      const shown = await waitFor(`the names of the ${codec} file`, async () => {
        const cells = await session.execute<string[]>(
          "return [...document.querySelectorAll('[data-testid=preview-row] td:nth-child(5)')].map((cell) => cell.textContent)",
        );
        return cells.join() === names ? cells : undefined;
      });
      expect(shown.join()).toBe(names);
      expect(await session.findElements("[data-testid=import-encoding]")).toHaveLength(0);
    }
  });
});
