// The web application's core in a real browser against the service stand-in.
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import de from "../../../apps/desktop/ui/i18n/de.json";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { useSuiteBrowser, harnessUrl, service } from "./browser";
import { installNativeFake, nativeCalls, type NativeFakeOptions, signedInAs } from "./nativeFake";

const browser = useSuiteBrowser();

async function openPage(native: NativeFakeOptions, url: string): Promise<Page> {
  const page = await browser.context.newPage();
  await installNativeFake(page, native);
  await page.goto(url);
  return page;
}

const v1Requests = async () => (await service.log()).filter((entry) => entry.method !== "OPTIONS");

describe("the built web application", () => {
  it("starts in Chromium with the fake native side", async () => {
    const page = await openPage(signedInAs("token-anna"), `${inject("pageOrigin")}/`);
    await expect.poll(() => page.getByTestId("product-name").textContent()).toBe("Vantorix");
    await page.close();
  });
});

describe("a record changed meanwhile", () => {
  const contact = "/crm/contacts/c-1";
  const byOtherPrefix = de.common.modifiedSince.byOther.split("{{date}}")[0];

  it("shows the amber box of another user's change, and Reload starts the form anew", async () => {
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "record", path: contact }));
    await expect.poll(() => page.getByTestId("revision").textContent()).toBe("3");
    expect(
      (await service.call("token-beat", "PUT", contact, { name: "Bergbahn Niesen AG, Mülenen", revision: 3 })).status,
    ).toBe(200);

    await page.getByLabel("name").fill("Niesenbahn");
    await page.getByRole("button", { name: "save" }).click();
    const notice = page.getByTestId("modified-since");
    await expect.poll(() => notice.textContent()).toContain(byOtherPrefix);
    const reload = notice.getByRole("button", { name: de.common.modifiedSince.reload });
    expect(await reload.isVisible()).toBe(true);
    expect(await notice.evaluate((element) => getComputedStyle(element).backgroundColor)).not.toBe("rgba(0, 0, 0, 0)");

    await reload.click();
    await expect.poll(() => page.getByTestId("revision").textContent()).toBe("4");
    expect(await notice.count()).toBe(0);
    expect(await page.getByLabel("name").inputValue()).toBe("Bergbahn Niesen AG, Mülenen");
    await page.getByRole("button", { name: "save" }).click();
    await expect.poll(() => page.getByTestId("saved").count()).toBe(1);
    await page.close();
  });

  it("names the user's own change in another window, with its date and time", async () => {
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "record", path: contact }));
    await expect.poll(() => page.getByTestId("revision").textContent()).toBe("3");
    await service.call("token-anna", "PUT", contact, { notes: "from the other window", revision: 3 });
    const stored = (await service.call("token-anna", "GET", contact)).body as { updatedAt: string };

    await page.getByRole("button", { name: "save" }).click();
    const notice = page.getByTestId("modified-since");
    const shownDate = await page.evaluate((at) => {
      const stamp = new Date(at);
      const date = new Intl.DateTimeFormat("de-CH", { day: "2-digit", month: "2-digit", year: "numeric" }).format(
        stamp,
      );
      return `${date}, ${new Intl.DateTimeFormat("de-CH", { timeStyle: "short" }).format(stamp)}`;
    }, stored.updatedAt);
    await expect
      .poll(() => notice.textContent())
      .toContain(de.common.modifiedSince.byYou.replace("{{date}}", shownDate));
    await page.close();
  });
});

describe("a changed-meanwhile answer with an unreadable date", () => {
  it("still shows the amber box", async () => {
    await service.control("POST", "script", {
      method: "PUT",
      status: 409,
      body: { error: "common.modifiedSince", updatedAt: "yesterday", updatedBy: 42 },
    });
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "record", path: "/crm/contacts/c-1" }));
    await page.getByRole("button", { name: "save" }).click();
    await expect.poll(() => page.getByTestId("modified-since").textContent()).toContain(de.common.modifiedSince.reload);
    await page.close();
  });
});

describe("the shared date field", () => {
  async function dateField(value: string) {
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "date", value }));
    const field = page.getByLabel("date");
    await field.waitFor();
    return { page, field, stored: () => page.getByTestId("stored").textContent() };
  }

  it("shows the locale's order and reports each typed date that parses", async () => {
    const { page, field, stored } = await dateField("2024-05-04");
    expect(await field.inputValue()).toBe("04.05.2024");
    expect(await field.getAttribute("placeholder")).toBe("TT.MM.JJJJ");
    await field.fill("1.2.2024");
    await expect.poll(stored).toBe("2024-02-01");
    await field.blur();
    expect(await field.inputValue()).toBe("01.02.2024");
    await page.close();
  });

  it("marks a text that is no date and keeps the last valid value", async () => {
    const { page, field, stored } = await dateField("2024-05-04");
    // The field carries its screen's grey border, which the red one of a wrong date must beat.
    const borderColour = () => field.evaluate((element) => getComputedStyle(element).borderTopColor);
    const valid = await borderColour();
    await field.fill("31.04.2024");
    await expect.poll(() => field.getAttribute("aria-invalid")).toBe("true");
    expect(await borderColour()).not.toBe(valid);
    expect(await field.getAttribute("title")).toBe(de.common.date.invalid);
    expect(await stored()).toBe("2024-05-04");
    await field.fill("");
    await expect.poll(stored).toBe("(blank)");
    expect(await field.getAttribute("aria-invalid")).toBeNull();
    await page.close();
  });
});

describe("the users cache", () => {
  it("serves two screens with one request, and both follow a forced reload", async () => {
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "users" }));
    for (const screen of ["first", "second"]) {
      await expect.poll(() => page.getByTestId(screen).textContent()).toBe("Anna Keller, Beat Roth");
    }
    expect((await v1Requests()).filter((entry) => entry.path === "/v1/core/users")).toHaveLength(1);

    await service.call("token-anna", "PUT", "/core/users/u-beat", { givenName: "Beatrice" });
    await page.getByRole("button", { name: "reload users" }).click();
    for (const screen of ["first", "second"]) {
      await expect.poll(() => page.getByTestId(screen).textContent()).toBe("Anna Keller, Beatrice Roth");
    }
    await page.close();
  });
});

describe("the logo for documents", () => {
  it.each([
    ['width="120px" height="40"', 900],
    ['viewBox="0 0 200 100"', 600],
    ['width="100%" height="100%" viewBox="0 0 300 100"', 900],
    ["", 1200],
  ])("an SVG with %s is drawn %i pixels wide and 300 high", async (attributes, width) => {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" ${attributes}><rect width="10" height="10" fill="#172d43"/></svg>`;
    await service.call("token-anna", "PUT", "/core/tenant/logo", {
      type: "image/svg+xml",
      data: Buffer.from(svg).toString("base64"),
    });
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "logo" }));
    await expect.poll(() => page.getByTestId("logo").textContent()).toBe(`${width}x300 png ${width}x300`);
    await page.close();
  });
});

describe("soft deletion", () => {
  it.each([
    ["/crm/contacts?deleted=true", ["Vecchia Osteria Sagl"]],
    ["/crm/contacts", ["Bergbahn Niesen AG", ""]],
  ])("%s lists only the matching records", async (path, names) => {
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "list", path }));
    await expect.poll(() => page.getByTestId("list").locator("li").allTextContents()).toEqual(names);
    await page.close();
  });

  it("a contact deleted in the page's session moves from one list to the other", async () => {
    await service.call("token-anna", "DELETE", "/crm/contacts/c-2");
    const page = await openPage(
      signedInAs("token-anna"),
      harnessUrl({ probe: "list", path: "/crm/contacts?deleted=true" }),
    );
    await expect.poll(() => page.getByTestId("list").locator("li").count()).toBe(2);
    await page.close();
  });
});

describe("reading with useApiGet", () => {
  it("shows only the new path's answer when the path changes while the first request is open", async () => {
    await service.control("POST", "script", { method: "GET", path: "/v1/crm/contacts?deleted=true", hold: true });
    const page = await openPage(
      signedInAs("token-anna"),
      harnessUrl({ probe: "list", path: "/crm/contacts?deleted=true", next: "/crm/contacts" }),
    );
    await page.getByTestId("loading").waitFor();
    await page.getByRole("button", { name: "switch" }).click();
    await expect
      .poll(() => page.getByTestId("list").locator("li").allTextContents())
      .toEqual(["Bergbahn Niesen AG", ""]);
    expect(await service.control("POST", "release")).toEqual({ released: 1 });
    // the held answer now arrives; give the page time to (wrongly) show it
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await page.getByTestId("list").locator("li").allTextContents()).toEqual(["Bergbahn Niesen AG", ""]);
    await page.close();
  });
});

describe("the client and the native side", () => {
  it("sends nothing to the service when api_token fails", async () => {
    const native: NativeFakeOptions = { token: "token-anna", signedIn: false };
    const page = await openPage(native, harnessUrl({ probe: "request", path: "/core/me", signIn: "no" }));
    await expect.poll(() => page.getByTestId("outcome").textContent()).toBe(en.errors.common.notLoggedIn);
    expect(await nativeCalls(page)).toContain("api_token");
    expect(await service.log()).toEqual([]);
    await page.close();
  });

  it("tries a failing gateway again and shows the later answer", async () => {
    await service.control("POST", "script", {
      count: 2,
      method: "GET",
      path: "/v1/crm/contacts",
      status: 502,
      text: "<html>Bad gateway</html>",
    });
    const page = await openPage(
      signedInAs("token-anna"),
      harnessUrl({ probe: "request", path: "/crm/contacts?deleted=true" }),
    );
    await expect.poll(() => page.getByTestId("outcome").textContent(), { timeout: 10_000 }).toBe("fulfilled");
    const reads = (await v1Requests()).filter((entry) => entry.path === "/v1/crm/contacts?deleted=true");
    expect(reads).toHaveLength(3);
    await page.close();
  });

  // Chromium itself tries a request again once when a kept-alive connection breaks, so every try is dropped.
  it("shows a dropped connection as an unreachable server", async () => {
    await service.control("POST", "script", { count: 10, path: "/v1/crm/contacts", drop: true });
    const page = await openPage(signedInAs("token-anna"), harnessUrl({ probe: "request", path: "/crm/contacts" }));
    await expect.poll(() => page.getByTestId("outcome").textContent()).toBe(de.errors.common.unreachable);
    await page.close();
  });

  it("sends the bearer token from the page's own origin", async () => {
    const page = await openPage(signedInAs("token-beat"), harnessUrl({ probe: "request", path: "/crm/contacts" }));
    await expect.poll(() => page.getByTestId("outcome").textContent()).toBe("fulfilled");
    const reads = await v1Requests();
    expect(reads.map((entry) => entry.path)).toEqual(["/v1/core/me", "/v1/crm/contacts"]);
    expect(reads.every((entry) => entry.origin === inject("pageOrigin") && entry.userId === "u-beat")).toBe(true);
    await page.close();
  });
});
