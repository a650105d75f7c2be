// The users administration on the settings screen in a real browser against the service
// stand-in: invitations with their rights and language, rights and names changed, disabling and
// enabling, the administrator's own row, a refusal under the name, and what a user without the
// administrator right sees.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, service } from "./browser";
import { installNativeFake } from "./nativeFake";

const browser = useSuiteBrowser();

const users = en.settings.users;
const rights = [users.admin, en.layout.modules.crm, en.layout.modules.billing, en.layout.modules.accounting];

async function openSettings(token = "token-anna"): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, { token, signedIn: true });
  await page.addInitScript(() => localStorage.setItem("vantorix.language", "en"));
  await page.goto(`${inject("pageOrigin")}/settings`);
  await page.getByTestId("settings-page").waitFor();
  return page;
}

async function openUsers(): Promise<Page> {
  const page = await openSettings();
  await userRow(page, "Beat Roth").waitFor();
  return page;
}

const userRow = (page: Page, text: string) => page.getByTestId("user-row").filter({ hasText: text });
const right = (page: Page, user: string, name: string) => userRow(page, user).getByLabel(name, { exact: true });

type Logged = { method: string; path: string; body?: unknown };
const sent = async (method: string) =>
  ((await service.log()) as Logged[])
    .filter((entry) => entry.method === method)
    .map(({ path, body }) => ({ path, body }));

async function userIdOf(email: string): Promise<string | undefined> {
  const answer = await service.call("token-anna", "GET", "/core/users");
  return (answer.body as { userId: string; email: string }[]).find((user) => user.email === email)?.userId;
}

describe("inviting a user", () => {
  it("sends the rights in the order ticked and the language starting at the company's, then offers to send it again", async () => {
    const page = await openUsers();
    await page.getByRole("button", { name: users.invite }).click();
    const form = page.getByTestId("invite-form");
    expect(await form.getByLabel(users.language).inputValue()).toBe("de");
    expect(
      await form.getByRole("checkbox").evaluateAll((boxes) => boxes.map((box) => box.parentElement?.textContent)),
    ).toEqual(rights);
    await form.getByLabel(users.email, { exact: true }).fill("carla.meier@alpenblick.example");
    await form.getByLabel(users.givenName).fill("Carla");
    await form.getByLabel(users.familyName).fill("Meier");
    await form.getByLabel(users.language).selectOption("it");
    await form.getByLabel(en.layout.modules.accounting).check();
    await form.getByLabel(en.layout.modules.crm).check();
    await form.getByRole("button", { name: users.send }).click();

    await page.getByText(users.sent.replace("{{email}}", "carla.meier@alpenblick.example")).waitFor();
    expect(await page.getByTestId("invite-form").count()).toBe(0);
    const carla = userRow(page, "Carla Meier");
    await carla.getByText(users.invited).waitFor();
    expect(await sent("POST")).toEqual([
      {
        path: "/v1/core/users",
        body: {
          email: "carla.meier@alpenblick.example",
          givenName: "Carla",
          familyName: "Meier",
          groups: ["accounting", "crm"],
          language: "it",
        },
      },
    ]);

    await carla.getByRole("button", { name: users.resend }).click();
    await carla.getByText(users.resent).waitFor();
    expect((await sent("POST")).map((request) => request.path)).toEqual([
      "/v1/core/users",
      `/v1/core/users/${await userIdOf("carla.meier@alpenblick.example")}/invite`,
    ]);
  });

  it("sends no rights as an empty list, and keeps the form open with a refusal", async () => {
    const page = await openUsers();
    await page.getByRole("button", { name: users.invite }).click();
    const form = page.getByTestId("invite-form");
    await form.getByLabel(users.email, { exact: true }).fill("anna.keller@alpenblick.example");
    await form.getByLabel(users.givenName).fill("Anna");
    await form.getByRole("button", { name: users.send }).click();
    await form.getByText(en.errors.core.userExists).waitFor();
    expect(await sent("POST")).toEqual([
      {
        path: "/v1/core/users",
        body: {
          email: "anna.keller@alpenblick.example",
          givenName: "Anna",
          familyName: "",
          groups: [],
          language: "de",
        },
      },
    ]);
    await form.getByRole("button", { name: en.common.cancel }).click();
    expect(await page.getByTestId("invite-form").count()).toBe(0);
  });
});

describe("a user's rights, names and state", () => {
  it("grants and takes away rights, and asks the list and the users cache again", async () => {
    const page = await openUsers();
    await service.control("DELETE", "log");
    await right(page, "Beat Roth", users.admin).click();
    await expect.poll(() => right(page, "Beat Roth", users.admin).isChecked()).toBe(true);
    await right(page, "Beat Roth", en.layout.modules.billing).click();
    await expect.poll(() => right(page, "Beat Roth", en.layout.modules.billing).isChecked()).toBe(false);
    expect(await sent("PUT")).toEqual([
      { path: "/v1/core/users/u-beat", body: { groups: ["crm", "billing", "admin"] } },
      { path: "/v1/core/users/u-beat", body: { groups: ["crm", "admin"] } },
    ]);
    // After each change the list and the users cache read again; the two reads, in flight
    // together, share one request.
    await expect
      .poll(async () => (await sent("GET")).filter((request) => request.path === "/v1/core/users").length)
      .toBe(2);
  });

  it("corrects a user's names", async () => {
    const page = await openUsers();
    // While editing, the row holds its names in fields: found by its place in the service's order.
    const beat = page.getByTestId("user-row").nth(1);
    await beat.getByRole("button", { name: en.common.edit }).click();
    await beat.getByLabel(users.familyName).fill("Roth-Keller");
    await beat.getByRole("button", { name: en.common.save }).click();
    await userRow(page, "Beat Roth-Keller").getByRole("button", { name: en.common.edit }).waitFor();
    expect(await sent("PUT")).toEqual([
      { path: "/v1/core/users/u-beat", body: { givenName: "Beat", familyName: "Roth-Keller" } },
    ]);
  });

  it("disables a user, whose rights then stay as they are, and enables them again", async () => {
    const page = await openUsers();
    const beat = userRow(page, "Beat Roth");
    const disable = beat.getByRole("button", { name: users.disable });
    const box = (await disable.boundingBox())!;
    await disable.click();
    await beat.getByText(users.disabled, { exact: true }).waitFor();
    expect(await right(page, "Beat Roth", en.layout.modules.crm).isDisabled()).toBe(true);
    // Under the pointer is what was done, not the button that undoes it.
    await beat.getByRole("status").getByText(users.doneDisabled).waitFor();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    expect(await sent("POST")).toHaveLength(1);
    await page.mouse.move(0, 0);
    await beat.getByRole("button", { name: users.enable }).click();
    await beat.getByText(users.active, { exact: true }).waitFor();
    expect(await right(page, "Beat Roth", en.layout.modules.crm).isEnabled()).toBe(true);
    expect(await sent("POST")).toEqual([
      { path: "/v1/core/users/u-beat/disable", body: undefined },
      { path: "/v1/core/users/u-beat/enable", body: undefined },
    ]);
  });

  it("never lets the administrator take away their own right nor disable themselves", async () => {
    const page = await openUsers();
    const anna = userRow(page, `Anna Keller (${users.you})`);
    expect(await right(page, "Anna Keller", users.admin).isDisabled()).toBe(true);
    expect(await right(page, "Anna Keller", en.layout.modules.crm).isEnabled()).toBe(true);
    expect(await anna.getByRole("button").allTextContents()).toEqual([en.common.edit]);
  });

  it("shows a refused change under the user's name and changes nothing", async () => {
    const page = await openUsers();
    await service.control("POST", "script", {
      method: "PUT",
      path: "/v1/core/users/u-beat",
      status: 400,
      body: { error: "core.invalidUser.groups" },
    });
    await right(page, "Beat Roth", en.layout.modules.accounting).click();
    await userRow(page, "Beat Roth").locator("td").first().getByText(en.errors.core.invalidUser.groups).waitFor();
    expect(await right(page, "Beat Roth", en.layout.modules.accounting).isChecked()).toBe(false);
  });
});

describe("without the administrator right", () => {
  it("shows no users section", async () => {
    const page = await openSettings("token-beat");
    await page.getByTestId("tenant-facts").waitFor();
    expect(await page.getByRole("heading", { name: users.title, exact: true }).count()).toBe(0);
    expect(await page.getByTestId("user-settings").count()).toBe(0);
  });
});
