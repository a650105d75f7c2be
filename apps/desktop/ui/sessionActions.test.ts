import { beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  invoke: vi.fn(),
  apiRequest: vi.fn(),
  runCloseFlushes: vi.fn(),
  replaceState: vi.fn(),
}));

vi.mock("./core/native", () => ({ invoke: mocks.invoke }));
vi.mock("./core/api", async (original) => ({ ...(await original<typeof import("./core/api")>()), apiRequest: mocks.apiRequest }));
vi.mock("./close", () => ({ runCloseFlushes: mocks.runCloseFlushes, addCloseQuestion: vi.fn() }));
vi.stubGlobal("window", { history: { replaceState: mocks.replaceState } });

import { bexioImportStore, count, fileUsageCache, runImportStep, stopped } from "./bexio/importStore";
import type { BexioData } from "./bexio/bexioRead";
import { ApiError } from "./core/api";
import { draftStore } from "./core/drafts";
import { logoStore } from "./core/logo";
import { sessionStore } from "./core/session";
import { loadUsers } from "./core/users";
import { i18n } from "./i18n";
import type { Me } from "./records/types";
import { logout, restore } from "./sessionActions";

const anna: Me = { userId: "u-anna", email: "anna@example.ch", groups: ["admin"], tenant: { name: "Alpenblick GmbH", modules: ["crm"], defaultLanguage: "fr" } };

beforeEach(async () => {
  for (const mock of Object.values(mocks)) mock.mockReset();
  mocks.runCloseFlushes.mockResolvedValue(undefined);
  sessionStore.setState({ status: "loading", me: undefined, error: undefined });
  await i18n.changeLanguage("en");
});

describe("restore", () => {
  it("signs the user in with the company's language", async () => {
    mocks.apiRequest.mockResolvedValue(anna);
    await restore();
    expect(mocks.apiRequest).toHaveBeenCalledWith("GET", "/core/me");
    expect(sessionStore.getState()).toMatchObject({ status: "ready", me: anna, error: undefined });
    expect(i18n.language).toBe("fr");
  });

  it.each([
    ["a missing session", new ApiError(401, "common.notLoggedIn"), undefined],
    ["an unreachable service", new ApiError(0, "common.unreachable"), "common.unreachable"],
    ["a refusal of the service", new ApiError(401, "common.unauthorized"), "common.unauthorized"],
    ["a failure of another kind", new TypeError("x is undefined"), undefined],
  ])("after %s leaves the user signed out", async (_, failure, kept) => {
    sessionStore.setState({ status: "ready", me: anna });
    mocks.apiRequest.mockRejectedValue(failure);
    await restore();
    expect(sessionStore.getState()).toMatchObject({ status: "loggedOut", me: undefined, error: kept });
  });
});

describe("logout", () => {
  const firstCompanysBexio = { company: "Muster Treuhand AG", contacts: [{ id: 1, name_1: "Bergbahn Niesen AG" }] } as unknown as BexioData;

  /** What the first user leaves in the page: a draft, the users list, the logo, a connected wizard. */
  async function keepFirstUsersThings(): Promise<void> {
    draftStore.setState({ drafts: { "contact:c-1": { state: { name: "Niesen" }, revision: 3 } } });
    mocks.apiRequest.mockResolvedValue([{ userId: "u-anna", email: "anna@example.ch", groups: [] }]);
    await loadUsers();
    logoStore.setState({ logo: { type: "image/png", data: "iVBOR" } });
    bexioImportStore.setState({ read: firstCompanysBexio, step: "files", tallies: { contacts: { done: 2, already: 0, skipped: 0, failed: 0 } } });
    fileUsageCache.set("5007", [{ ref_class: "invoice", id: 1 }]);
  }

  beforeEach(() => {
    sessionStore.setState({ status: "ready", me: anna });
    mocks.invoke.mockResolvedValue(null);
  });

  it("forgets everything kept for the user once the native side has signed out, and opens the home next", async () => {
    const order: string[] = [];
    mocks.runCloseFlushes.mockImplementation(async () => void order.push("flushes"));
    mocks.invoke.mockImplementation(async (command: string) => void order.push(command));
    await keepFirstUsersThings();
    mocks.apiRequest.mockClear();
    await logout();
    expect(order).toEqual(["flushes", "logout"]);
    expect(draftStore.getState().drafts).toEqual({});
    expect(logoStore.getState().logo).toBeUndefined();
    expect(bexioImportStore.getState()).toEqual({ step: "connect", tallies: {}, unplaced: [] });
    expect(fileUsageCache.size).toBe(0);
    await loadUsers();
    expect(mocks.apiRequest).toHaveBeenCalledWith("GET", "/core/users"); // asked anew, for the next user
    expect(mocks.replaceState).toHaveBeenCalledWith(null, "", "/");
    expect(sessionStore.getState()).toMatchObject({ status: "loggedOut", me: undefined, error: undefined });
  });

  it("stops a running bexio step after the item under way, before the native side signs out", async () => {
    const order: string[] = [];
    mocks.invoke.mockImplementation(async (command: string) => void order.push(command));
    bexioImportStore.setState({ read: firstCompanysBexio, step: "contacts" });
    const run = runImportStep("contacts", async () => {
      for (const item of [1, 2, 3]) {
        if (stopped()) return;
        order.push(`contact ${item} sent`);
        await new Promise((resolve) => setTimeout(resolve, 5));
        count("done");
        order.push(`contact ${item} counted`);
      }
    });
    await logout();
    expect(order).toEqual(["contact 1 sent", "contact 1 counted", "logout"]);
    await run;
    expect(bexioImportStore.getState()).toEqual({ step: "connect", tallies: {}, unplaced: [] });
  });

  it("keeps the user signed in with everything kept when the native side refuses", async () => {
    await keepFirstUsersThings();
    mocks.invoke.mockRejectedValue("failed");
    await logout();
    expect(sessionStore.getState()).toMatchObject({ status: "ready", me: anna });
    expect(Object.keys(draftStore.getState().drafts)).toEqual(["contact:c-1"]);
    expect(bexioImportStore.getState().read).toBe(firstCompanysBexio);
    expect(fileUsageCache.size).toBe(1);
    expect(mocks.replaceState).not.toHaveBeenCalled();
  });
});
