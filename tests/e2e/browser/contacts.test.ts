// The contact screens of the application in a real browser against the service stand-in: what
// the form sends, the filtered list, deleting, restoring and erasing, and relations from both sides.
import { beforeEach, describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const crm = en.crm;

/** The application at an address, signed in with the token, in English. */
async function openApp(path: string, token = "token-anna"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}${path}`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

type Logged = { method: string; path: string; body?: Record<string, unknown> };

async function requests(method: string, path: string): Promise<Logged[]> {
  const log = (await service.log()) as Logged[];
  return log.filter((entry) => entry.method === method && entry.path === path);
}

async function onlyBody(method: string, path: string): Promise<Record<string, unknown>> {
  await expect.poll(async () => (await requests(method, path)).length).toBe(1);
  return (await requests(method, path))[0].body!;
}

const anna = "token-anna";
const create = async (path: string, body: unknown) =>
  (await service.call(anna, "POST", path, body)).body as { id: string };

describe("the contact form", () => {
  it("sends a person without any company key, though a company name was typed before the switch", async () => {
    const page = await openApp("/crm/contacts/new?type=company");
    await page.getByLabel(crm.fields.companyName).fill("Muster Treuhand AG");
    await page.getByRole("button", { name: crm.types.person, exact: true }).click();
    await page.getByLabel(crm.fields.firstName).fill(" Anna ");
    await page.getByLabel(crm.fields.lastName).fill("Muster");
    await page.getByRole("button", { name: crm.types.company, exact: true }).click();
    await expect.poll(() => page.getByLabel(crm.fields.companyName).inputValue()).toBe("Muster Treuhand AG");
    await page.getByRole("button", { name: crm.types.person, exact: true }).click();
    await page.getByRole("button", { name: en.common.save }).click();

    await page.getByTestId("contact-page").waitFor();
    expect(await page.getByTestId("contact-name").textContent()).toBe("Anna Muster");
    const body = await onlyBody("POST", "/v1/crm/contacts");
    expect(body).toMatchObject({
      type: "person",
      firstName: "Anna",
      lastName: "Muster",
      middleName: null,
      address: null,
    });
    for (const key of ["name", "nameAddition", "uid", "vatNumber"]) expect(body).not.toHaveProperty(key);
  });

  it("sends null for an emptied field with the revision it read, and warns of a duplicate by e-mail", async () => {
    await create("/crm/contacts", { type: "company", name: "Niesen Gastro GmbH", email: "gastro@niesen.example" });
    const page = await openApp("/crm/contacts/c-1/edit");
    await page.getByTestId("contact-form").waitFor();
    const email = page.getByLabel(crm.fields.email, { exact: true });
    await expect.poll(() => email.inputValue()).toBe("info@niesen.example");
    await email.fill("GASTRO@niesen.example");
    await expect.poll(() => page.getByTestId("duplicates").textContent()).toContain("Niesen Gastro GmbH (4)");
    await email.fill("");
    await page.getByLabel(crm.fields.discount).fill("2,5");
    await page.getByRole("button", { name: en.common.save }).click();

    await page.getByTestId("contact-page").waitFor();
    expect(await onlyBody("PUT", "/v1/crm/contacts/c-1")).toMatchObject({
      name: "Bergbahn Niesen AG",
      email: null,
      discount: 250,
      revision: 3,
    });
  });

  it("after another user's save, its reload drops the typed changes and shows the newer record", async () => {
    const page = await openApp("/crm/contacts/c-1/edit");
    await page.getByTestId("contact-form").waitFor();
    await service.call("token-beat", "PUT", "/crm/contacts/c-1", { phone: "033 111 22 33", revision: 3 });
    await page.getByLabel(crm.fields.companyName).fill("Niesenbahn AG");
    await page.getByRole("button", { name: en.common.save }).click();
    await page.getByTestId("modified-since").getByRole("button", { name: en.common.modifiedSince.reload }).click();

    await expect.poll(() => page.getByLabel(crm.fields.phone, { exact: true }).inputValue()).toBe("033 111 22 33");
    expect(await page.getByLabel(crm.fields.companyName).inputValue()).toBe("Bergbahn Niesen AG");
    await page.getByRole("button", { name: en.common.save }).click();
    await page.getByTestId("contact-page").waitFor();
    expect((await requests("PUT", "/v1/crm/contacts/c-1")).map((entry) => entry.body!.revision)).toEqual([3, 3, 4]);
  });

  it("refuses a discount above 100 % without sending anything", async () => {
    const page = await openApp("/crm/contacts/c-1/edit");
    await page.getByTestId("contact-form").waitFor();
    await page.getByLabel(crm.fields.discount).fill("100.01");
    await page.getByRole("button", { name: en.common.save }).click();
    await expect.poll(() => page.getByTestId("error-notice").textContent()).toBe(en.errors.crm.discountInvalid);
    expect(await requests("PUT", "/v1/crm/contacts/c-1")).toEqual([]);
  });
});

describe("the contact list", () => {
  it("shows the rows that match the search, type and group, in number order", async () => {
    const customers = await create("/crm/groups", { name: "Kunden" });
    const inGroup = { groupIds: [customers.id] };
    await create("/crm/contacts", {
      type: "company",
      name: "Zürcher Holz AG",
      address: { city: "Zürich" },
      ...inGroup,
    });
    await create("/crm/contacts", { type: "person", firstName: "Urs", lastName: "Zürcher", ...inGroup });
    await create("/crm/contacts", { type: "company", name: "Zürich Versicherung", address: { city: "Zürich" } });
    await create("/crm/contacts", { type: "company", name: "Aare Zürich Bau AG", ...inGroup });
    const page = await openApp(`/crm/contacts?type=company&group=${customers.id}`);
    const rows = () => page.getByTestId("contact-row").allTextContents();
    await page.getByTestId("contact-row").first().waitFor();
    await page.getByRole("searchbox").fill("zurich");

    await expect
      .poll(rows)
      .toEqual([expect.stringMatching(/^4Zürcher Holz AGZürich/), expect.stringMatching(/^7Aare Zürich Bau AG/)]);
    expect(new URL(page.url()).searchParams.get("q")).toBe("zurich");
    expect(await page.getByText("2 contacts").count()).toBe(1);
    await page.getByRole("searchbox").fill("zurich nobody");
    await expect.poll(() => page.getByText(crm.noMatch).count()).toBe(1);
  });
});

describe("the contact page", () => {
  const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });

  it("deletes, restores and, for an administrator with the typed number, erases a contact", async () => {
    const page = await openApp("/crm/contacts/c-2");
    await button(page, crm.delete).click();
    await page.getByRole("alertdialog").getByRole("button", { name: crm.delete }).click();
    await page.getByTestId("deleted").waitFor();
    await button(page, crm.restore).click();
    await page.getByRole("link", { name: crm.edit, exact: true }).waitFor();
    await button(page, crm.delete).click();
    await page.getByRole("alertdialog").getByRole("button", { name: crm.delete }).click();
    await button(page, crm.erase.button).click();

    const eraseForGood = button(page, crm.erase.go);
    const typed = page.getByRole("dialog").getByRole("textbox");
    for (const text of ["02", "2.0", "3"]) {
      await typed.fill(text);
      expect(await eraseForGood.isDisabled()).toBe(true);
    }
    await typed.fill(" 2 ");
    await eraseForGood.click();
    await page.getByTestId("erased").waitFor();
    expect(await page.getByTestId("contact-name").textContent()).toBe("Erased contact #2");
    expect(await button(page, crm.restore).count()).toBe(0);
    expect(
      (await service.log()).map((entry) => `${entry.method} ${entry.path}`).filter((line) => !line.startsWith("GET")),
    ).toEqual(
      expect.arrayContaining([
        "DELETE /v1/crm/contacts/c-2",
        "POST /v1/crm/contacts/c-2/restore",
        "POST /v1/crm/contacts/c-2/erase",
      ]),
    );
  });

  it("offers a user who is no administrator the restore but not the erase", async () => {
    const page = await openApp("/crm/contacts/c-3", "token-beat");
    await page.getByTestId("deleted").waitFor();
    expect(await button(page, crm.restore).count()).toBe(1);
    expect(await button(page, crm.erase.button).count()).toBe(0);
  });
});

describe("relations", () => {
  const relatedContact = (page: Page) => page.getByRole("combobox", { name: crm.relations.with, exact: true });
  const rows = (page: Page) => page.getByTestId("relation-row").allTextContents();
  /** The add row shows once the relations, the contacts and the types are all loaded. */
  const loaded = (page: Page) => page.getByTestId("add-relation").waitFor();
  const yesterday = () => {
    const day = new Date(Date.now() - 86_400_000);
    return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
  };

  beforeEach(async () => {
    const worksAt = await create("/crm/relation-types", { name: "works at", reverseName: "employs" });
    await create("/crm/relations", {
      contactId: "c-2",
      relatedId: "c-1",
      description: "Accountant of",
      until: yesterday(),
    });
    await create("/crm/relations", { contactId: "c-2", relatedId: "c-1", typeId: worksAt.id, function: "Guide" });
    await create("/crm/contacts", { type: "company", name: "Thunersee Schifffahrt AG" });
    await service.control("DELETE", "log");
  });

  it("reads a relation from either side, a former one last", async () => {
    const niesen = await openApp("/crm/contacts/c-1");
    await loaded(niesen);
    await expect
      .poll(() => rows(niesen))
      .toEqual([
        expect.stringMatching(/^employs Claire Dubois ?· Guide/),
        expect.stringMatching(
          new RegExp(`^Claire Dubois Accountant of ${crm.relations.thisContact}.*${crm.relations.former}`),
        ),
      ]);
    const claire = await openApp("/crm/contacts/c-2");
    await loaded(claire);
    await expect
      .poll(() => rows(claire))
      .toEqual([
        expect.stringMatching(/^works at Bergbahn Niesen AG ?· Guide/),
        expect.stringMatching(new RegExp(`^Accountant of Bergbahn Niesen AG.*${crm.relations.former}`)),
      ]);
  });

  it("in the form, sends nothing for a pending add removed again", async () => {
    const page = await openApp("/crm/contacts/c-1/edit");
    await loaded(page);
    expect(await rows(page)).toHaveLength(2);
    await relatedContact(page).selectOption({ label: "Thunersee Schifffahrt AG (4)" });
    await page.getByRole("button", { name: crm.relations.add }).click();
    await expect.poll(() => rows(page)).toContainEqual(expect.stringContaining(crm.relations.toAdd));
    const pendingRow = page.getByTestId("relation-row").filter({ hasText: crm.relations.toAdd });
    await pendingRow.getByRole("button", { name: crm.relations.remove }).click();
    await expect.poll(() => rows(page)).toHaveLength(2);
    await page.getByRole("button", { name: en.common.save }).click();

    await page.getByTestId("contact-page").waitFor();
    expect(await requests("PUT", "/v1/crm/contacts/c-1")).toHaveLength(1);
    expect(await requests("POST", "/v1/crm/relations")).toEqual([]);
  });

  it("on the page, keeps what was typed when the link fails", async () => {
    const page = await openApp("/crm/contacts/c-1");
    await loaded(page);
    expect(await rows(page)).toHaveLength(2);
    await service.control("POST", "script", {
      method: "POST",
      path: "/v1/crm/relations",
      status: 400,
      body: { error: "crm.relationContactUnknown" },
    });
    await relatedContact(page).selectOption({ label: "Claire Dubois (2)" });
    await page.getByLabel(crm.relations.function, { exact: true }).fill("Verwaltungsrätin");
    await page.getByRole("button", { name: crm.relations.add }).click();

    await expect
      .poll(() => page.getByTestId("relations").getByTestId("error-notice").textContent())
      .toBe(en.errors.crm.relationContactUnknown);
    expect(await page.getByLabel(crm.relations.function, { exact: true }).inputValue()).toBe("Verwaltungsrätin");
    expect(await relatedContact(page).inputValue()).toBe("c-2");
  });
});

describe("the lists page", () => {
  it("adds, renames and deletes a group, and adds a relation type only with both names", async () => {
    const page = await openApp("/crm/lists");
    const section = (title: string) =>
      page.locator("section").filter({ has: page.getByRole("heading", { name: title, exact: true }) });
    const groups = section(crm.lists.groups);
    const addRow = groups.locator("form").last();
    await addRow.getByRole("textbox").fill("Kunden");
    await addRow.getByRole("button", { name: crm.lists.add }).click();
    await expect.poll(() => groups.getByTestId("list-entry").allTextContents()).toEqual(["Kunden"]);
    await groups.getByRole("button", { name: crm.lists.rename }).click();
    await groups.getByRole("textbox").first().fill("Stammkunden");
    await groups.getByRole("button", { name: en.common.save }).click();
    await expect.poll(() => groups.getByTestId("list-entry").allTextContents()).toEqual(["Stammkunden"]);
    await groups.getByRole("button", { name: crm.delete }).click();
    await expect.poll(() => groups.getByTestId("list-entry").count()).toBe(0);

    const types = section(crm.lists.relationTypes);
    const typeAdd = types.locator("form").last();
    await typeAdd.getByPlaceholder(crm.lists.nameExample).fill("works at");
    expect(await typeAdd.getByRole("button", { name: crm.lists.add }).isDisabled()).toBe(true);
    await typeAdd.getByPlaceholder(crm.lists.reverseNameExample).fill("employs");
    await typeAdd.getByRole("button", { name: crm.lists.add }).click();
    await expect.poll(() => types.getByTestId("list-entry").allTextContents()).toEqual(["works atemploys"]);

    const writes = ((await service.log()) as Logged[]).filter((entry) =>
      ["POST", "PUT", "DELETE"].includes(entry.method),
    );
    expect(writes.map((entry) => [entry.method, entry.path.replace(/\/[a-z]+-\d+$/, "/{id}"), entry.body])).toEqual([
      ["POST", "/v1/crm/groups", { name: "Kunden" }],
      ["PUT", "/v1/crm/groups/{id}", { name: "Stammkunden", revision: 1 }],
      ["DELETE", "/v1/crm/groups/{id}", undefined],
      ["POST", "/v1/crm/relation-types", { name: "works at", reverseName: "employs" }],
    ]);
  });
});

describe("what the contact screens read", () => {
  /** The paths of the contact module asked since the log was cleared, in the order they arrived. */
  const asked = async () =>
    ((await service.log()) as Logged[])
      .filter((entry) => (entry.method === "GET" || entry.method === "OPTIONS") && entry.path.startsWith("/v1/crm/"))
      .map((entry) => entry.path);
  const editorLoaded = (page: Page) => page.getByTestId("add-relation").waitFor();

  it("opens a contact in the list's editor without asking again for the contacts and lists the list holds", async () => {
    await create("/crm/groups", { name: "Kunden" });
    const page = await openApp("/crm/contacts");
    await page.getByRole("combobox", { name: crm.allGroups }).waitFor();
    await service.control("DELETE", "log");
    await page.locator("#contact-c-1").click();
    await editorLoaded(page);

    expect(await page.getByRole("checkbox", { name: "Kunden" }).count()).toBe(1);
    expect(new Set(await asked())).toEqual(
      new Set(["/v1/crm/contacts/c-1", "/v1/crm/relations?contactId=c-1", "/v1/crm/relation-types"]),
    );
  });

  it("on the contact page, asks the activities before the lookup lists", async () => {
    const page = await openApp("/crm/contacts?edit=c-1");
    await editorLoaded(page);
    await service.control("DELETE", "log");
    await page.getByRole("link", { name: crm.openContact }).click();
    await page.getByText(crm.activities.none).waitFor();
    await editorLoaded(page);

    const order = await asked();
    const activities = order.indexOf("/v1/crm/activities?contactId=c-1");
    expect(activities).toBeGreaterThanOrEqual(0);
    for (const list of ["groups", "industries", "salutations", "titles"])
      expect(activities).toBeLessThan(order.indexOf(`/v1/crm/${list}`));
  });
});

describe("the list's editor panel", () => {
  /** The list at this window size, its editor open on the contact of the address once its form is in. */
  async function openPanel(width: number, height: number, address: string): Promise<Page> {
    const page = await openApp(address);
    await page.setViewportSize({ width, height });
    return page;
  }
  const EDITOR = `section[aria-label="${en.crm.editTitle}"]`;
  const panel = (page: Page) => page.locator(EDITOR);
  const box = (page: Page, selector: string) =>
    page.evaluate((css) => {
      const found = document.querySelector(css)!.getBoundingClientRect();
      return { top: found.top, bottom: found.bottom, left: found.left, right: found.right };
    }, selector);

  /** Companies numbered 4 and on, so that the list scrolls. */
  async function moreContacts(count: number) {
    await Promise.all(
      Array.from({ length: count }, (_, index) =>
        create("/crm/contacts", { type: "company", name: `Holzbau ${index + 4} AG` }),
      ),
    );
  }

  /** The list with the contact's row at the foot of the view, where the panel comes, and a click on it. */
  async function clickRow(width: number, height: number, id: string): Promise<Page> {
    const page = await openPanel(width, height, "/crm/contacts");
    const row = page.locator(`#contact-${id}`);
    await row.evaluate((element) => element.scrollIntoView({ block: "end" }));
    await row.click();
    return page;
  }

  it.each([
    ["the first row at 1024×700", 1024, 700, 0, "c-1", "address"],
    ["a row far down at 1024×700", 1024, 700, 40, "c-30", "address"],
    ["a row at the foot of the view clicked at 1024×700", 1024, 700, 40, "c-20", "click"],
    ["the first row at 1280×800", 1280, 800, 0, "c-1", "address"],
    ["a row far down at 1280×800", 1280, 800, 40, "c-30", "address"],
    ["a row at the foot of the view clicked at 1280×800", 1280, 800, 40, "c-20", "click"],
    ["the last row at 900×600", 900, 600, 40, "c-43", "address"],
    ["a row far down at 1440×900", 1440, 900, 40, "c-25", "address"],
  ])(
    "shows %s above the panel, leaves the side bar free and closes the panel's foot with its footer",
    async (_case, width, height, more, id, opened) => {
      await moreContacts(more);
      const page =
        opened === "click"
          ? await clickRow(width, height, id)
          : await openPanel(width, height, `/crm/contacts?edit=${id}`);
      await panel(page).getByTestId("contact-form").waitFor();

      await expect
        .poll(async () => {
          const row = await box(page, `#contact-${id}`);
          const column = await box(page, '[data-testid="main-column"]');
          const top = (await box(page, EDITOR)).top;
          return row.top >= column.top && row.bottom <= top;
        })
        .toBe(true);
      const editor = await box(page, EDITOR);
      const column = await box(page, '[data-testid="main-column"]');
      expect(editor.left).toBeGreaterThanOrEqual((await box(page, '[data-testid="side-bar"]')).right);
      expect(Math.abs(editor.bottom - column.bottom)).toBeLessThanOrEqual(1);
      const footer = await box(page, `${EDITOR} footer`);
      expect(Math.abs(footer.bottom - editor.bottom)).toBeLessThanOrEqual(1);

      const sideBar = page.getByTestId("side-bar");
      for (const control of [
        sideBar.getByRole("link", { name: en.layout.modules.accounting }),
        sideBar.getByRole("link", { name: en.layout.settings }),
        sideBar.getByRole("button", { name: en.layout.logout }),
      ]) {
        expect(
          await control.evaluate((element) => {
            const { left, top, width: across, height: high } = element.getBoundingClientRect();
            return element.contains(document.elementFromPoint(left + across / 2, top + high / 2));
          }),
        ).toBe(true);
      }
    },
  );

  it.each([
    ["a company at 1024×700", 1024, 700, "c-1", en.crm.fields.companyName],
    ["a person at 900×600", 900, 600, "c-2", en.crm.fields.salutation],
    ["a person at 1280×800", 1280, 800, "c-2", en.crm.fields.salutation],
  ])(
    "keeps each field that Tab reaches in %s above the footer, up to Save",
    async (_case, width, height, id, firstField) => {
      const page = await openPanel(width, height, `/crm/contacts?edit=${id}`);
      await panel(page).getByTestId("add-relation").waitFor();
      await panel(page).getByLabel(firstField, { exact: true }).focus();

      const focused = () =>
        page.evaluate(
          ([saveLabel, editorSelector]) => {
            const field = document.activeElement!;
            const editor = document.querySelector(editorSelector)!;
            const footer = editor.querySelector("footer")!;
            const shown = field.getBoundingClientRect();
            const inFooter = footer.contains(field);
            return {
              inPanel: editor.contains(field),
              save: inFooter && field.textContent === saveLabel,
              visible:
                inFooter ||
                (shown.bottom <= footer.getBoundingClientRect().top + 0.5 &&
                  shown.top >= editor.getBoundingClientRect().top - 0.5),
              name: `${field.tagName} ${field.getAttribute("aria-label") ?? field.closest("label")?.textContent ?? field.textContent}`,
            };
          },
          [en.common.save, EDITOR],
        );
      let reached = 0;
      for (; reached < 120; reached++) {
        await page.keyboard.press("Tab");
        const now = await focused();
        expect(now.inPanel, now.name).toBe(true);
        if (now.save) break;
        await expect.poll(async () => (await focused()).visible, { message: now.name }).toBe(true);
      }
      expect(reached).toBeGreaterThan(10);
      expect(reached).toBeLessThan(120);
    },
  );

  it.each([
    ["Escape in the name keeps what was typed", en.crm.fields.companyName, "Escape", "Bergbahn Niesen AG Thun", true],
    ["Escape in the notes keeps what was typed", en.crm.sections.notes, "Escape", "Bergbahn Niesen AG", true],
    ["Cancel forgets what was typed", en.crm.fields.companyName, en.common.cancel, "Bergbahn Niesen AG", false],
  ])("%s", async (_case, field, closing, nameAfter, kept) => {
    const page = await openPanel(1024, 700, "/crm/contacts?edit=c-1");
    await panel(page).getByTestId("add-relation").waitFor();
    await panel(page).getByLabel(field, { exact: true }).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" Thun");
    if (closing === "Escape") await page.keyboard.press("Escape");
    else await panel(page).getByRole("button", { name: closing, exact: true }).click();

    await panel(page).waitFor({ state: "detached" });
    expect(new URL(page.url()).searchParams.has("edit")).toBe(false);
    await page.locator("#contact-c-1").click();
    await panel(page).getByTestId("add-relation").waitFor();
    expect(await panel(page).getByLabel(en.crm.fields.companyName, { exact: true }).inputValue()).toBe(nameAfter);
    expect(await panel(page).getByTestId("kept-notice").count()).toBe(kept ? 1 : 0);
  });

  it("closes the panel on Escape in the search field, which the list opened with, and keeps the search", async () => {
    const page = await openPanel(1024, 700, "/crm/contacts?q=niesen&edit=c-1");
    await panel(page).getByTestId("contact-form").waitFor();
    const search = page.getByRole("searchbox", { name: crm.search });
    expect(await search.evaluate((field) => field === document.activeElement)).toBe(true);
    await page.keyboard.press("Escape");

    await panel(page).waitFor({ state: "detached" });
    expect(new URL(page.url()).search).toBe("?q=niesen");
    expect(await search.inputValue()).toBe("niesen");
    expect(await page.getByTestId("contact-row").count()).toBe(1);
  });

  it.each([
    [
      "a deleted contact, with the way to its page",
      "/crm/contacts?deleted=true&edit=c-3",
      en.errors.common.deleted,
      true,
    ],
    ["an unknown contact", "/crm/contacts?edit=c-404", en.errors.common.notFound, false],
  ])("offers a way out of the panel of %s", async (_case, address, text, toPage) => {
    const page = await openPanel(1024, 700, address);
    await panel(page).getByText(text).waitFor();
    const open = panel(page).getByRole("link", { name: en.crm.openContact });
    expect(await open.count()).toBe(toPage ? 1 : 0);
    await panel(page).getByRole("button", { name: en.common.close, exact: true }).click();
    await panel(page).waitFor({ state: "detached" });
    expect(new URL(page.url()).searchParams.has("edit")).toBe(false);
  });

  it("leads from a deleted contact's panel to its page, where it is restored, and back to the deleted ones", async () => {
    const page = await openPanel(1024, 700, "/crm/contacts?deleted=true&edit=c-3");
    await panel(page).getByRole("link", { name: en.crm.openContact }).click();
    await page.getByRole("button", { name: crm.restore, exact: true }).waitFor();
    await page.getByRole("link", { name: crm.back }).click();
    await expect.poll(() => new URL(page.url()).search).toBe("?deleted=true");
  });
});
