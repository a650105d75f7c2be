// The bexio import wizard in a real browser against the service stand-in, bexio answered by the
// fake native side: connecting with a token that never shows, the fifteen reads, the contacts
// with their duplicates, the chart of accounts on an empty chart, and bexio's refusal shown.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { service, useSuiteBrowser } from "./browser";
import { holdReads } from "./heldReads";
import { CLOSE_REQUESTED_EVENT } from "../../../apps/desktop/ui/core/native";
import { argumentsOf, emitNativeEvent, installNativeFake, nativeCalls, setAnswer } from "./nativeFake";

const browser = useSuiteBrowser();
const texts = en.bexioImport;
const TOKEN = "pat-7f3c-secret";

/** What the fake bexio holds, by path; paged lists are cut by the request's limit and offset. */
const bexio: Record<string, unknown[]> = {
  "/2.0/accounts": [
    { id: 1, account_no: "1020", name: "Bank", account_type: 3, fibu_account_group_id: 10 },
    { id: 2, account_no: "1100", name: "Debitoren", account_type: 3, fibu_account_group_id: 10 },
    { id: 3, account_no: "2200", name: "Geschuldete MWST", account_type: 4, fibu_account_group_id: 20 },
    { id: 4, account_no: "2800", name: "Aktienkapital", account_type: 4, fibu_account_group_id: 20 },
    { id: 5, account_no: "3000", name: "Ertrag", account_type: 1, fibu_account_group_id: null },
  ],
  "/2.0/account_groups": [
    { id: 10, account_no: "1", name: "Aktiven", parent_fibu_account_group_id: null },
    { id: 20, account_no: "2", name: "Passiven", parent_fibu_account_group_id: null },
  ],
  "/3.0/taxes": [{ id: 1, type: "sales_tax", account_id: 3 }],
  "/3.0/banking/accounts": [{ id: 1, type: "bank", account_id: 1 }],
  "/2.0/contact": [
    { id: 1, contact_type_id: 1, name_1: "Bergbahn Niesen AG", mail: "INFO@niesen.example" },
    {
      id: 2,
      contact_type_id: 1,
      name_1: "Holzbau Frutigen AG",
      address: "Dorfstrasse 5",
      postcode: "3714",
      city: "Frutigen",
      country_id: 1,
      contact_group_ids: "3",
    },
    {
      id: 3,
      contact_type_id: 2,
      name_1: "Zbinden",
      name_2: "Lea",
      salutation_id: 1,
      mail: "lea@zbinden.example",
      language_id: 2,
      is_lead: true,
    },
    { id: 4, contact_type_id: 2, name_1: "Kaputt", mail: "no address" },
  ],
  "/2.0/salutation": [{ id: 1, name: "Frau" }],
  "/2.0/contact_group": [{ id: 3, name: "Holz; Bau" }],
  "/2.0/country": [{ id: 1, iso_3166_alpha2: "CH" }],
  "/2.0/language": [{ id: 2, iso_639_1: "de" }],
};

/** Answers bexio_get from the table above by path, once the fake's own scripted answer succeeded. */
async function answerBexioByPath(page: Page): Promise<void> {
  await page.addInitScript((lists: Record<string, unknown[]>) => {
    const ipc = window.__VANTORIX_IPC__!;
    const scripted = ipc.invoke.bind(ipc);
    ipc.invoke = async (command, payload, headers) => {
      const value = await scripted(command, payload, headers);
      if (command !== "bexio_get") return value;
      const path = String((payload as { path: string }).path);
      const paged = /^(.*)[?&]limit=(\d+)&offset=(\d+)$/.exec(path);
      const list = lists[paged ? paged[1] : path];
      if (!list) return null;
      return paged ? list.slice(Number(paged[3]), Number(paged[3]) + Number(paged[2])) : list;
    };
  }, bexio);
}

async function openWizard(
  token = "token-anna",
  answers = {},
  tokensByEmail: Record<string, string> = {},
): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, {
    token,
    tokensByEmail,
    signedIn: true,
    answers: {
      bexio_connect: { value: "Muster Treuhand AG" },
      bexio_get: { value: null },
      bexio_disconnect: { value: null },
      ...answers,
    },
  });
  await answerBexioByPath(page);
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/settings/bexio`);
  await page.getByRole("heading", { name: texts.title, exact: true }).waitFor();
  return page;
}

async function connect(page: Page): Promise<void> {
  await page.getByLabel(texts.connect.token).fill(`  ${TOKEN} `);
  await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
}

const stepButton = (page: Page, label: string) => page.getByRole("listitem").getByRole("button", { name: label });

const postedBodies = async (path: string) =>
  (await service.log())
    .filter((entry) => entry.method === "POST" && entry.path === path)
    .map((entry) => (entry as { body?: unknown }).body);

describe("the bexio import wizard", () => {
  it("shows a user who is not an administrator only that it is for administrators", async () => {
    const page = await openWizard("token-beat");
    await page.getByText(texts.adminOnly).waitFor();
    expect(await page.getByLabel(texts.connect.token).count()).toBe(0);
  });

  it("connects with the token as typed, reads the fifteen collections and never shows the token", async () => {
    const page = await openWizard();
    await connect(page);
    await page.getByRole("heading", { name: texts.steps.chart }).waitFor();
    expect(await argumentsOf(page, "bexio_connect")).toEqual([{ token: `  ${TOKEN} ` }]);
    const paths = ((await argumentsOf(page, "bexio_get")) as { path: string }[]).map((args) => args.path);
    expect(paths).toHaveLength(15);
    expect(paths.slice(3, 6)).toEqual(["/3.0/banking/accounts", "/3.0/currencies", "/2.0/contact?limit=2000&offset=0"]);
    expect(paths[14]).toBe("/3.0/files?archived_state=all&limit=2000&offset=0");

    await stepButton(page, texts.steps.connect).click();
    await page.getByText(texts.connected.replace("{{company}}", "Muster Treuhand AG")).waitFor();
    expect(await page.content()).not.toContain(TOKEN);

    await page.getByRole("button", { name: texts.disconnect }).click();
    await page.getByLabel(texts.connect.token).waitFor();
    expect(await page.getByLabel(texts.connect.token).inputValue()).toBe("");
    expect(await argumentsOf(page, "bexio_disconnect")).toHaveLength(1);
    expect(await stepButton(page, texts.steps.contacts).isDisabled()).toBe(true);
  });

  it("imports the new contacts only, making the group they need first, and counts them as already here after", async () => {
    const page = await openWizard();
    await connect(page);
    await stepButton(page, texts.steps.contacts).click();
    const counts = page.getByTestId("bexio-contact-counts");
    const count = (label: string) => counts.locator("dt", { hasText: label }).locator("xpath=following-sibling::dd[1]");
    await count(texts.contacts.fresh).getByText("2", { exact: true }).waitFor();
    expect(await count(texts.contacts.inBexio).textContent()).toBe("4");
    expect(await count(texts.contacts.duplicates).textContent()).toBe("1");
    expect(await count(texts.contacts.problems).textContent()).toBe("1");

    await page.getByRole("button", { name: texts.contacts.import_other.replace("{{count}}", "2") }).click();
    await page
      .getByText(
        texts.tally
          .replace("{{done}}", "2")
          .replace("{{already}}", "0")
          .replace("{{skipped}}", "0")
          .replace("{{failed}}", "0"),
      )
      .waitFor();
    expect(await postedBodies("/v1/crm/groups")).toEqual([{ name: "Holz  Bau" }]);
    const groups = (await service.call("token-anna", "GET", "/crm/groups")).body as { id: string; name: string }[];
    const group = groups.find((entry) => entry.name === "Holz  Bau")!;
    expect(await postedBodies("/v1/crm/contacts")).toEqual([
      {
        type: "company",
        name: "Holzbau Frutigen AG",
        groupIds: [group.id],
        address: { street: "Dorfstrasse", houseNumber: "5", postalCode: "3714", city: "Frutigen", country: "CH" },
      },
      expect.objectContaining({
        type: "person",
        lastName: "Zbinden",
        firstName: "Lea",
        email: "lea@zbinden.example",
        language: "de",
        lead: true,
      }),
    ]);
    // Read again, the imported ones are here too, and the count says so: it agrees with the tally.
    await count(texts.contacts.duplicates)
      .getByText(texts.contacts.alreadyWithImported.replace("{{here}}", "3").replace("{{imported}}", "2"), {
        exact: true,
      })
      .waitFor();
    expect(
      await page.getByRole("button", { name: texts.contacts.import_other.replace("{{count}}", "0") }).isDisabled(),
    ).toBe(true);
  });

  it("holds the close while contacts are sent, shows the run in the side bar, and stops after the contact under way", async () => {
    const page = await openWizard();
    await connect(page);
    await stepButton(page, texts.steps.contacts).click();
    await service.control("POST", "script", { method: "POST", path: "/v1/crm/contacts", hold: true });
    await page.getByRole("button", { name: texts.contacts.import_other.replace("{{count}}", "2") }).click();
    const status = page.getByTestId("side-bar").getByRole("status");
    await status
      .getByText(texts.status.replace("{{step}}", texts.steps.contacts).replace("{{done}}", "0").replace("{{of}}", "2"))
      .waitFor();
    // The step's own line follows the run as the side bar does.
    await page
      .getByTestId("bexio-import")
      .getByText(texts.progress.replace("{{done}}", "0").replace("{{of}}", "2"), { exact: true })
      .waitFor();
    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT);
    await page.getByRole("alertdialog").getByText(texts.closeQuestion).waitFor();
    await page.getByRole("alertdialog").getByRole("button", { name: en.common.keepOpen }).click();

    await page.getByRole("button", { name: texts.stop }).click();
    await expect
      .poll(async () => (await service.control("POST", "release")) as { released: number })
      .toEqual({ released: 1 });
    await page
      .getByText(
        texts.tally
          .replace("{{done}}", "1")
          .replace("{{already}}", "0")
          .replace("{{skipped}}", "0")
          .replace("{{failed}}", "0"),
      )
      .waitFor();
    expect(await postedBodies("/v1/crm/contacts")).toHaveLength(1);
    expect(await status.count()).toBe(0);
    await page.getByRole("button", { name: texts.contacts.import_one.replace("{{count}}", "1") }).waitFor();
    await emitNativeEvent(page, CLOSE_REQUESTED_EVENT); // the run is over: the wizard doesn't hold the close
    await expect.poll(async () => (await nativeCalls(page)).includes("plugin:window|destroy")).toBe(true);
  });

  it("fills the empty chart from bexio's with the roles it derives, liabilities under 28 as equity", async () => {
    const page = await openWizard();
    await connect(page);
    await page.getByText(texts.chart.counts.replace("{{accounts}}", "5").replace("{{groups}}", "2")).waitFor();
    const roles = page.getByTestId("bexio-chart-roles");
    expect(await roles.locator("dd").allTextContents()).toEqual(["1020", "1100", "2200"]);
    expect(await page.getByTestId("bexio-chart-missing").getByText(en.accounting.roles.creditors).count()).toBe(1);

    await page.getByRole("button", { name: texts.chart.import }).click();
    await page.getByText(texts.chart.imported).waitFor();
    const [body] = (await postedBodies("/v1/accounting/accounts/import")) as { accounts: unknown[] }[];
    expect(body.accounts).toEqual([
      { number: "1", name: "Aktiven", group: true },
      { number: "2", name: "Passiven", group: true },
      { number: "1020", name: "Bank", type: "asset", parentNumber: "1", role: "bank" },
      { number: "1100", name: "Debitoren", type: "asset", parentNumber: "1", role: "debtors" },
      { number: "2200", name: "Geschuldete MWST", type: "liability", parentNumber: "2", role: "vatDue" },
      { number: "2800", name: "Aktienkapital", type: "equity", parentNumber: "2" },
      { number: "3000", name: "Ertrag", type: "income" },
    ]);
    const accounts = (await service.call("token-anna", "GET", "/accounting/accounts")).body as unknown[];
    expect(accounts).toHaveLength(7);
    expect(await page.getByRole("button", { name: texts.chart.import }).count()).toBe(0);

    await stepButton(page, texts.steps.done).click();
    expect(await page.getByTestId("summary-chart").getByTestId("import-tally").textContent()).toContain("Imported: 1");
    expect(await page.getByTestId("summary-contacts").textContent()).toContain(texts.notRun);
    await page.getByRole("button", { name: texts.disconnect }).click();
    await connect(page);
    await page.getByText(texts.chart.kept).waitFor();
    await stepButton(page, texts.steps.done).click();
    expect(await page.getByTestId("summary-chart").textContent()).toContain(texts.notRun);
  });

  it("shows bexio's refusal of the token above the form, keeps the typed text and offers no other step", async () => {
    const page = await openWizard("token-anna", { bexio_connect: { reject: "bexio.unauthorized" } });
    await connect(page);
    await page.getByText(en.errors.bexio.unauthorized).waitFor();
    expect(await page.getByLabel(texts.connect.token).inputValue()).toBe(`  ${TOKEN} `);
    expect(await stepButton(page, texts.steps.chart).isDisabled()).toBe(true);
    expect(await argumentsOf(page, "bexio_get")).toEqual([]);

    await setAnswer(page, "bexio_connect", { value: "" });
    await setAnswer(page, "bexio_get", { reject: "bexio.rateLimited" });
    await page.getByRole("button", { name: texts.connect.button, exact: true }).click();
    await page.getByText(en.errors.bexio.rateLimited).waitFor();
    expect(await page.getByLabel(texts.connect.token).inputValue()).toBe("");
    expect(await page.getByText(en.errors.bexio.unauthorized).count()).toBe(0);
  });

  const importButton = (page: Page, total: number) =>
    page.getByRole("button", {
      name: (total === 1 ? texts.contacts.import_one : texts.contacts.import_other).replace("{{count}}", String(total)),
    });
  const contactsRead = async () =>
    (await service.log()).some((entry) => entry.method === "GET" && entry.path === "/v1/crm/contacts");

  it.each(["/crm/salutations", "/crm/titles", "/crm/groups", "/crm/industries"])(
    "offers the contacts' import only once %s is in, and then files them under the entries that exist",
    async (list) => {
      const frau = (await service.call("token-anna", "POST", "/crm/salutations", { name: "Frau" })).body as {
        id: string;
      };
      const group = (await service.call("token-anna", "POST", "/crm/groups", { name: "Holz Bau" })).body as {
        id: string;
      };
      const page = await openWizard();
      const reads = await holdReads(page, list);
      await connect(page);
      await stepButton(page, texts.steps.contacts).click();
      await expect.poll(() => reads.sent).toContain(list);
      await expect.poll(contactsRead).toBe(true);
      await page.waitForTimeout(300);
      expect(await page.getByRole("button", { name: /^Import/ }).count()).toBe(0);
      await page.getByText(en.common.loading).waitFor();

      await reads.releaseAll();
      await importButton(page, 2).click();
      await page
        .getByText(
          texts.tally
            .replace("{{done}}", "2")
            .replace("{{already}}", "0")
            .replace("{{skipped}}", "0")
            .replace("{{failed}}", "0"),
        )
        .waitFor();
      expect(await postedBodies("/v1/crm/salutations")).toEqual([{ name: "Frau" }]); // the test's own
      expect(await postedBodies("/v1/crm/groups")).toEqual([{ name: "Holz Bau" }]);
      expect(await postedBodies("/v1/crm/contacts")).toEqual([
        expect.objectContaining({ name: "Holzbau Frutigen AG", groupIds: [group.id] }),
        expect.objectContaining({ lastName: "Zbinden", salutationId: frau.id }),
      ]);
    },
  );

  it.each(["/v1/crm/salutations", "/v1/crm/groups", "/v1/crm/contacts"])(
    "offers no import of the contacts after %s failed, and shows why",
    async (path) => {
      await service.control("POST", "script", { method: "GET", path, status: 500, body: { error: "common.internal" } });
      const page = await openWizard();
      await connect(page);
      await stepButton(page, texts.steps.contacts).click();
      await page.getByText(en.errors.common.internal).waitFor();
      await page.waitForTimeout(300);
      expect(await page.getByRole("button", { name: /^Import/ }).count()).toBe(0);
      expect(await page.getByText(en.common.loading).count()).toBe(0);
    },
  );
});

describe("signing out between two companies", () => {
  const chiara = "chiara.bianchi@seeblick.example";

  it("stops the run after the contact under way and leaves the next user nothing of the first company's bexio", async () => {
    const page = await openWizard(
      "token-anna",
      { logout: { value: null }, sign_in: { value: "done" } },
      { [chiara]: "token-chiara" },
    );
    await connect(page);
    await stepButton(page, texts.steps.contacts).click();
    await service.control("POST", "script", { method: "POST", path: "/v1/crm/contacts", hold: true });
    await page.getByRole("button", { name: texts.contacts.import_other.replace("{{count}}", "2") }).click();
    await page.getByTestId("side-bar").getByRole("status").waitFor();

    await page.getByTestId("side-bar").getByRole("button", { name: en.layout.logout }).click();
    await expect
      .poll(async () => (await service.control("POST", "release")) as { released: number })
      .toEqual({ released: 1 });
    await page.locator("form[data-step=signIn]").waitFor();
    expect(await postedBodies("/v1/crm/contacts")).toHaveLength(1);
    const readBeforeSignOut = (await argumentsOf(page, "bexio_get")).length;

    await page.getByLabel(en.login.email).fill(chiara);
    await page.getByLabel(en.login.password, { exact: true }).fill("Correct-horse-3");
    await page.getByRole("button", { name: en.login.submit.signIn }).click();
    await page.getByTestId("home").waitFor();
    expect(await page.evaluate(() => location.pathname)).toBe("/");
    await page.getByTestId("side-bar").getByRole("img", { name: "Seeblick Velos AG" }).waitFor(); // the second company's logo

    await page.getByTestId("side-bar").getByRole("link", { name: en.layout.settings }).click();
    await page.getByRole("link", { name: texts.open }).click();
    await page.getByLabel(texts.connect.token).waitFor();
    expect(await page.getByText("Muster Treuhand AG").count()).toBe(0);
    expect(await stepButton(page, texts.steps.contacts).isDisabled()).toBe(true);
    expect(await page.getByRole("button", { name: /^Import \d+ contacts$/ }).count()).toBe(0);
    expect(await page.getByTestId("bexio-contact-counts").count()).toBe(0);
    expect(await argumentsOf(page, "bexio_get")).toHaveLength(readBeforeSignOut);
    expect(await postedBodies("/v1/crm/contacts")).toHaveLength(1);
  });

  it("signs out while the contact under way never answers: busy from the click, then the sign-in screen within its bound", async () => {
    const page = await openWizard("token-anna", { logout: { value: null } });
    await connect(page);
    await stepButton(page, texts.steps.contacts).click();
    await service.control("POST", "script", { method: "POST", path: "/v1/crm/contacts", hold: true });
    await page.getByRole("button", { name: texts.contacts.import_other.replace("{{count}}", "2") }).click();
    await page.getByTestId("side-bar").getByRole("status").waitFor();

    // What the button shows in the turn right after the click, before any wait could end.
    const rightAfter = await page.evaluate(async (label) => {
      const button = [...document.querySelectorAll("[data-testid=side-bar] button")].find(
        (b) => b.textContent === label,
      ) as HTMLButtonElement;
      button.click();
      await new Promise((resolve) => setTimeout(resolve, 0));
      return { text: button.textContent, disabled: button.disabled };
    }, en.layout.logout);
    expect(rightAfter).toEqual({ text: en.layout.loggingOut, disabled: true });

    // The held contact is never let through while the sign-out runs (its bound is 10 s).
    await page.locator("form[data-step=signIn]").waitFor({ timeout: 30_000 });
    expect(await nativeCalls(page)).toContain("logout");
    expect(await postedBodies("/v1/crm/contacts")).toHaveLength(1);

    // The answer comes at last, to a run that no longer counts.
    await expect
      .poll(async () => (await service.control("POST", "release")) as { released: number })
      .toEqual({ released: 1 });
  });
});
