// The assistant's tool calls in a real browser against the stand-in's books: the bridge starts
// once the page listens, each call is answered through assistant_reply with the books read as
// the assistant, refusals keep their code, and the side bar shows the assistant on and reading.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { inject } from "vitest";
import type { Page } from "playwright-core";
import en from "../../../apps/desktop/ui/i18n/en.json";
import type { Fixture } from "../../stand-ins/service/store";
import { useSuiteBrowser, service } from "./browser";
import { argumentsOf, emitNativeEvent, installNativeFake, nativeCalls } from "./nativeFake";

const browser = useSuiteBrowser();
const books = JSON.parse(
  readFileSync(new URL("../../stand-ins/service/fixtures/books.json", import.meta.url), "utf8"),
) as Fixture;

/** The books of a company that allows an assistant, or not. */
function booksAllowing(assistant: boolean): Fixture {
  return { tenants: books.tenants.map((company) => ({ ...company, tenant: { ...company.tenant, assistant } })) };
}

interface Reply {
  id: number;
  text: string;
  isError: boolean;
}

async function openApp({ allowed = true, switchedOn = true } = {}): Promise<Page> {
  await service.control("POST", "seed", booksAllowing(allowed));
  const page = await browser.context.newPage();
  await installNativeFake(page, {
    token: "token-anna",
    signedIn: true,
    answers: {
      assistant_start: { value: null },
      assistant_stop: { value: null },
      assistant_reply: { value: null },
      logout: { value: null },
    },
  });
  await page.addInitScript((on) => {
    localStorage.setItem("vantorix.language", "en");
    localStorage.setItem("vantorix.assistant", on ? "on" : "off");
  }, switchedOn);
  await page.goto(`${inject("pageOrigin")}/`);
  await page.getByTestId("side-bar").waitFor();
  return page;
}

async function openWithBridge(): Promise<Page> {
  const page = await openApp();
  await expect.poll(() => nativeCalls(page)).toContain("assistant_start");
  return page;
}

const replies = async (page: Page) => (await argumentsOf(page, "assistant_reply")) as Reply[];

/** Sends a tool call as the bridge server does and waits for its reply. */
async function call(page: Page, id: number, name: string, args: unknown): Promise<Reply> {
  await emitNativeEvent(page, "assistant-call", { arguments: args, id, name });
  await expect.poll(async () => (await replies(page)).some((reply) => reply.id === id)).toBe(true);
  return (await replies(page)).find((reply) => reply.id === id)!;
}

describe("the assistant's tool calls", () => {
  it("start the bridge only once the page listens, and are answered from the books, read as the assistant", async () => {
    const page = await openWithBridge();
    const calls = await nativeCalls(page);
    const listens = (await argumentsOf(page, "plugin:event|listen")) as { event: string }[];
    expect(listens.map((listen) => listen.event)).toContain("assistant-call");
    expect(calls.indexOf("plugin:event|listen")).toBeLessThan(calls.indexOf("assistant_start"));

    await service.control("DELETE", "log");
    const reply = await call(page, 0, "search_entries", { text: "miete", limit: 2 });
    expect(reply.isError).toBe(false);
    const found = JSON.parse(reply.text) as { found: number; shown: number; entries: { number: number }[] };
    expect([found.found, found.shown, found.entries.map((entry) => entry.number)]).toEqual([3, 2, [10, 9]]);
    expect(reply.text).toContain('"lines":[{"account":"6000","name":"Raumaufwand","credit":"2800.00","unit":"CHF"}');

    // the home screen reads too, but never as the assistant
    const log = (await service.log()) as { method: string; path: string; via?: string }[];
    const assistantReads = log.filter((request) => request.via === "assistant");
    expect(assistantReads.every((request) => request.method === "GET")).toBe(true);
    expect(assistantReads.map((request) => request.path).sort()).toEqual([
      "/v1/accounting/accounts",
      "/v1/accounting/currencies",
      "/v1/accounting/entries",
      "/v1/accounting/units",
      "/v1/accounting/units?deleted=true",
    ]);
  });

  it("answers calls side by side by their ids, a missing account with its text", async () => {
    const page = await openWithBridge();
    await Promise.all([
      emitNativeEvent(page, "assistant-call", {
        arguments: { account: "1020", from: "2025-01-01" },
        id: 11,
        name: "account_ledger",
      }),
      emitNativeEvent(page, "assistant-call", { arguments: { account: "1090" }, id: 12, name: "account_ledger" }),
      emitNativeEvent(page, "assistant-call", { arguments: { id: "e-8" }, id: 13, name: "entry" }),
    ]);
    await expect.poll(async () => (await replies(page)).length).toBe(3);
    const byId = new Map((await replies(page)).map((reply) => [reply.id, reply]));
    expect(JSON.parse(byId.get(11)!.text)).toMatchObject({
      account: "1020",
      name: "Bank",
      unit: "CHF",
      before: "40506.34",
      credit: "7.00",
      after: "40499.34",
      otherUnits: [],
      lines: [{ id: "e-13", number: 13, credit: "7.00", balance: "40499.34", against: ["6940"] }],
    });
    expect(byId.get(12)).toEqual({ id: 12, text: "No account 1090 in the chart of accounts.", isError: true });
    expect(JSON.parse(byId.get(13)!.text)).toMatchObject({
      id: "e-8",
      lines: [{ account: "1400", debit: "125.000", unit: "GOLD" }, { credit: "125.000" }],
      files: [],
    });
  });

  it("keeps the code of a service refusal in front of its text", async () => {
    const page = await openWithBridge();
    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/crm/contacts/c-7",
      status: 403,
      body: { error: "common.assistantOff" },
    });
    expect(await call(page, 21, "contact", { id: "c-7" })).toEqual({
      id: 21,
      text: `common.assistantOff: ${en.errors.common.assistantOff}`,
      isError: true,
    });
  });

  it("shows the assistant reading while a call waits, and stops the bridge when the user signs out", async () => {
    const page = await openWithBridge();
    const indicator = page.getByTestId("assistant-indicator");
    await expect.poll(() => indicator.textContent()).toBe(en.layout.assistant);
    expect(await indicator.getAttribute("title")).toBe(en.layout.assistantHelp);

    await service.control("POST", "script", {
      method: "GET",
      path: "/v1/accounting/trial-balance?to=2024-12-31",
      hold: true,
    });
    await emitNativeEvent(page, "assistant-call", { arguments: { to: "2024-12-31" }, id: 31, name: "trial_balance" });
    await expect.poll(() => indicator.textContent()).toBe(en.layout.assistantBusy);
    // the held read may arrive after the busy mark: release until it was held
    await expect
      .poll(async () => ((await service.control("POST", "release")) as { released: number }).released)
      .toBe(1);
    await expect.poll(() => indicator.textContent()).toBe(en.layout.assistant);
    expect((await replies(page)).map((reply) => reply.id)).toEqual([31]);

    await page.getByRole("button", { name: en.layout.logout }).click();
    await expect.poll(() => nativeCalls(page)).toContain("assistant_stop");
  });

  it.each([
    ["a company that does not allow one", { allowed: false }],
    ["a user who has not switched it on", { switchedOn: false }],
  ])("stays off for %s", async (_case, settings) => {
    const page = await openApp(settings);
    await page.getByRole("link", { name: en.layout.settings }).waitFor();
    expect(await nativeCalls(page)).not.toContain("assistant_start");
    expect(await page.getByTestId("assistant-indicator").count()).toBe(0);
  });
});
