// Kept drafts and edit locks in a real browser against the service stand-in: a draft that
// survives leaving its form, the close question it raises, another user's lock, and a draft
// made stale by another user's save.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { CLOSE_REQUESTED_EVENT } from "../../../apps/desktop/ui/core/native";
import { useSuiteBrowser, harnessUrl, service } from "./browser";
import { emitNativeEvent, installNativeFake, nativeCalls, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

const contact = "/crm/contacts/c-1";
const lockOfContact = "contact:c-1";
const stored = "Bergbahn Niesen AG";

/** The contact form of the probe page, signed in as Anna, in English, with the window's event channel. */
async function openForm(options: { clock?: boolean } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  if (options.clock) await page.clock.install();
  await installNativeFake(page, { ...signedInAs("token-anna"), answers: { "plugin:window|destroy": { value: null } } });
  await page.addInitScript(() => {
    localStorage.setItem("vantorix.language", "en");
  });
  await page.goto(harnessUrl({ probe: "draft", id: "c-1" }));
  await expect.poll(() => nameField(page).inputValue()).toBe(stored);
  return page;
}

const nameField = (page: Page) => page.getByLabel("name");
const keptNotice = (page: Page) => page.getByTestId("kept-notice");
const closeBar = (page: Page) => page.getByRole("alertdialog");
const toggle = (page: Page, name: "away" | "back") => page.getByRole("button", { name, exact: true }).click();

const requestClose = (page: Page) => emitNativeEvent(page, CLOSE_REQUESTED_EVENT);

const lockRequests = async () =>
  (await service.log())
    .filter((entry) => entry.method === "POST" && entry.path === "/v1/core/locks")
    .map((entry) => (entry as unknown as { body: { action: string; resource: string } }).body);

const lockAs = (token: string, action: string) =>
  service.call(token, "POST", "/core/locks", { action, resource: lockOfContact });

describe("a kept draft", () => {
  it("survives leaving and returning to its form, and Discard them brings back the stored record", async () => {
    const page = await openForm();
    expect(await keptNotice(page).count()).toBe(0);
    await nameField(page).fill(`${stored}, Mülenen`);
    await toggle(page, "away");
    await page.getByTestId("elsewhere").waitFor();
    await toggle(page, "back");

    expect(await nameField(page).inputValue()).toBe(`${stored}, Mülenen`);
    expect(await keptNotice(page).textContent()).toContain(en.common.kept.restored);
    await keptNotice(page).getByRole("button", { name: en.common.kept.discard }).click();
    await expect.poll(() => nameField(page).inputValue()).toBe(stored);
    expect(await keptNotice(page).count()).toBe(0);
    await page.close();
  });

  it("is not made by merely opening a form", async () => {
    const page = await openForm();
    await toggle(page, "away");
    await toggle(page, "back");
    await expect.poll(() => nameField(page).inputValue()).toBe(stored);
    expect(await keptNotice(page).count()).toBe(0);
    await page.close();
  });

  // Headless Chromium has no reload keys of its own: what counts is that the page takes them.
  it("takes the reload keys from the window while it is kept, and only then", async () => {
    const page = await openForm();
    await page.evaluate(() => {
      const seen: [string, boolean][] = [];
      document.addEventListener("keydown", (event) => seen.push([event.key, event.defaultPrevented]));
      Object.assign(window, { __KEYS__: seen });
    });
    const pressed = async (keys: string[]) => {
      await page.evaluate(() => ((window as unknown as { __KEYS__: unknown[] }).__KEYS__.length = 0));
      for (const key of keys) await page.keyboard.press(key);
      return page.evaluate(() =>
        (window as unknown as { __KEYS__: [string, boolean][] }).__KEYS__.filter(
          ([key]) => key !== "Control" && key !== "Shift",
        ),
      );
    };
    const reloadKeys = ["F5", "Control+r", "Control+Shift+R"];

    await nameField(page).focus();
    expect(await pressed(reloadKeys)).toEqual([
      ["F5", false],
      ["r", false],
      ["R", false],
    ]);
    await nameField(page).fill("Niesenbahn");
    expect(await pressed([...reloadKeys, "x"])).toEqual([
      ["F5", true],
      ["r", true],
      ["R", true],
      ["x", false],
    ]);
    expect(await nameField(page).inputValue()).toBe("Niesenbahnx");
    await page.close();
  });
});

describe("closing the window", () => {
  it("closes at once without a kept draft, releasing the held lock first", async () => {
    const page = await openForm();
    await expect.poll(async () => (await lockRequests()).at(-1)?.action).toBe("acquire");
    await requestClose(page);
    await expect.poll(() => nativeCalls(page)).toContain("plugin:window|destroy");
    expect(await closeBar(page).count()).toBe(0);
    expect((await lockRequests()).at(-1)?.action).toBe("release");
    expect((await lockAs("token-beat", "acquire")).body).toEqual({ held: true });
    await page.close();
  });

  it("asks with a kept draft, and the window stays open until the user decides", async () => {
    const page = await openForm();
    await nameField(page).fill("Niesenbahn");
    await toggle(page, "away"); // the draft is kept also when its form is gone

    await requestClose(page);
    await expect.poll(() => closeBar(page).textContent()).toContain(en.common.kept.closeQuestion);
    await page.waitForTimeout(300);
    expect(await nativeCalls(page)).not.toContain("plugin:window|destroy");

    await closeBar(page).getByRole("button", { name: en.common.keepOpen }).click();
    expect(await closeBar(page).count()).toBe(0);
    expect(await nativeCalls(page)).not.toContain("plugin:window|destroy");

    await requestClose(page);
    await closeBar(page).getByRole("button", { name: en.common.closeAnyway }).click();
    await expect.poll(() => nativeCalls(page)).toContain("plugin:window|destroy");
    await page.close();
  });
});

describe("an edit lock", () => {
  it("names another user who holds it, and goes once that user has left", async () => {
    const held = await lockAs("token-beat", "acquire");
    const since = (await lockAs("token-anna", "heartbeat")).body as { since: string };
    const page = await openForm({ clock: true });
    const time = await page.evaluate(
      (at) => new Intl.DateTimeFormat("en-CH", { timeStyle: "short" }).format(new Date(at)),
      since.since,
    );

    const banner = page.getByTestId("lock-notice");
    await expect
      .poll(() => banner.textContent())
      .toBe(en.common.lock.heldByName.replace("{{name}}", "Beat Roth").replace("{{time}}", time));
    expect(held.body).toEqual({ held: true });
    // advisory only: the form can still be edited, the revision guards the save
    expect(await nameField(page).isEditable()).toBe(true);

    await lockAs("token-beat", "release");
    await page.clock.fastForward(60_000);
    await expect.poll(() => banner.count()).toBe(0);
    expect((await lockAs("token-beat", "acquire")).body).toMatchObject({ held: false, by: "u-anna" });

    await toggle(page, "away"); // leaving the form releases it
    await expect.poll(async () => (await lockAs("token-beat", "acquire")).body).toEqual({ held: true });
    await page.close();
  });
});

describe("a draft made stale by another user's save", () => {
  it("is refused with the reload box instead of overwriting, and Reload shows the other user's version", async () => {
    const page = await openForm();
    await nameField(page).fill("Niesenbahn Anna");
    await toggle(page, "away");
    const other = await service.call("token-beat", "PUT", contact, { name: "Niesenbahn Beat", revision: 3 });
    expect(other.status).toBe(200);

    await toggle(page, "back");
    expect(await nameField(page).inputValue()).toBe("Niesenbahn Anna");
    await page.getByRole("button", { name: "save", exact: true }).click();
    const notice = page.getByTestId("modified-since");
    await notice.waitFor();

    // the page's own saves: the suite's direct calls carry no Origin
    const puts = (await service.log()).filter(
      (entry) => entry.method === "PUT" && entry.path === `/v1${contact}` && entry.origin !== undefined,
    );
    expect(puts.map((entry) => (entry as unknown as { body: { revision: number } }).body.revision)).toEqual([3]);
    expect(((await service.call("token-anna", "GET", contact)).body as { name: string }).name).toBe("Niesenbahn Beat");

    await notice.getByRole("button", { name: en.common.modifiedSince.reload }).click();
    await expect.poll(() => nameField(page).inputValue()).toBe("Niesenbahn Beat");
    expect(await notice.count()).toBe(0);
    expect(await keptNotice(page).count()).toBe(0);

    await nameField(page).fill("Niesenbahn AG");
    await page.getByRole("button", { name: "save", exact: true }).click();
    await page.getByTestId("saved").waitFor();
    expect((await service.call("token-anna", "GET", contact)).body as { name: string; revision: number }).toMatchObject(
      { name: "Niesenbahn AG", revision: 5 },
    );
    await page.close();
  });
});
