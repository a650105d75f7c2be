import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  invoke: vi.fn(),
  apiRequest: vi.fn(),
  runCloseFlushes: vi.fn(),
  replaceState: vi.fn(),
}));

vi.mock("./core/native", () => ({ invoke: mocks.invoke }));
vi.mock("./core/api", async (original) => ({
  ...(await original<typeof import("./core/api")>()),
  apiRequest: mocks.apiRequest,
}));
vi.mock("./core/close", () => ({ runCloseFlushes: mocks.runCloseFlushes, addCloseQuestion: vi.fn() }));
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
import { logout, restore, STOP_WORK_LIMIT_MS } from "./sessionActions";

const anna: Me = {
  userId: "u-anna",
  email: "anna@example.ch",
  groups: ["admin"],
  tenant: { name: "Alpenblick GmbH", modules: ["crm"], defaultLanguage: "fr" },
};

beforeEach(async () => {
  for (const mock of Object.values(mocks)) mock.mockReset();
  mocks.runCloseFlushes.mockResolvedValue(undefined);
  sessionStore.setState({ status: "loading", me: undefined, error: undefined });
  await i18n.changeLanguage("en");
});

afterEach(() => vi.useRealTimers());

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
  const firstCompanysBexio = {
    company: "Muster Treuhand AG",
    contacts: [{ id: 1, name_1: "Bergbahn Niesen AG" }],
  } as unknown as BexioData;

  /** What the first user leaves in the page: a draft, the users list, the logo, a connected wizard. */
  async function keepFirstUsersThings(): Promise<void> {
    draftStore.setState({ drafts: { "contact:c-1": { state: { name: "Niesen" }, revision: 3 } } });
    mocks.apiRequest.mockResolvedValue([{ userId: "u-anna", email: "anna@example.ch", groups: [] }]);
    await loadUsers();
    logoStore.setState({ logo: { type: "image/png", data: "iVBOR" } });
    bexioImportStore.setState({
      read: firstCompanysBexio,
      step: "files",
      tallies: { contacts: { done: 2, already: 0, skipped: 0, failed: 0 } },
    });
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

  it("shows at once that it is under way, and ends within its bound when the item under way never answers", async () => {
    vi.useFakeTimers();
    bexioImportStore.setState({ read: firstCompanysBexio, step: "contacts" });
    let answerLate!: () => void;
    void runImportStep("contacts", async (run) => {
      await new Promise<void>((resolve) => (answerLate = resolve)); // the contact's POST
      run.count("done");
      if (!run.stopped()) throw new Error("a run that outlived its sign-in went on");
    });
    const signingOut = logout();
    expect(sessionStore.getState().leaving).toBe(true);
    await vi.advanceTimersByTimeAsync(STOP_WORK_LIMIT_MS);
    await signingOut;
    expect(mocks.invoke).toHaveBeenCalledWith("logout");
    expect(sessionStore.getState()).toMatchObject({ status: "loggedOut", leaving: false });

    // The next user imports; the first run's late answer counts nowhere and stops nothing.
    sessionStore.setState({ status: "ready", me: anna });
    let secondsItem!: () => void;
    const second = runImportStep("contacts", async (run) => {
      await new Promise<void>((resolve) => (secondsItem = resolve));
      if (run.stopped()) throw new Error("the next user's run was stopped");
      run.count("done");
    });
    answerLate();
    await vi.advanceTimersByTimeAsync(0);
    expect(bexioImportStore.getState()).toMatchObject({
      running: "contacts",
      error: undefined,
      tallies: { contacts: { done: 0 } },
    });
    secondsItem();
    await second;
    expect(bexioImportStore.getState()).toMatchObject({
      running: undefined,
      error: undefined,
      tallies: { contacts: { done: 1 } },
    });
  });

  it("a second click while it is under way signs out once", async () => {
    const signingOut = [logout(), logout()];
    await Promise.all(signingOut);
    expect(mocks.invoke.mock.calls.filter(([command]) => command === "logout")).toHaveLength(1);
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

describe("a session that ends while the user works", () => {
  function nativeWithoutSession() {
    mocks.invoke.mockImplementation(async (command: string) => {
      if (command === "api_url") return "http://127.0.0.1:17102";
      if (command === "api_token") throw "notLoggedIn";
      return null;
    });
  }

  it("signs the user out as Log out does, and the sign-in screen says to log in again", async () => {
    const { apiRequest } = await vi.importActual<typeof import("./core/api")>("./core/api");
    sessionStore.setState({ status: "ready", me: anna });
    draftStore.setState({ drafts: { "contact:c-1": { state: { name: "Niesen" }, revision: 3 } } });
    nativeWithoutSession();
    await expect(apiRequest("GET", "/accounting/entries")).rejects.toMatchObject({ code: "common.notLoggedIn" });
    await vi.waitFor(() =>
      expect(sessionStore.getState()).toMatchObject({
        status: "loggedOut",
        me: undefined,
        error: "common.notLoggedIn",
      }),
    );
    expect(mocks.invoke).toHaveBeenCalledWith("logout");
    expect(draftStore.getState().drafts).toEqual({});
  });

  it("at start leaves the plain sign-in screen to the restore", async () => {
    const { apiRequest } = await vi.importActual<typeof import("./core/api")>("./core/api");
    nativeWithoutSession();
    await expect(apiRequest("GET", "/core/me")).rejects.toMatchObject({ code: "common.notLoggedIn" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(mocks.invoke).not.toHaveBeenCalledWith("logout");
    expect(sessionStore.getState().status).toBe("loading");
  });
});
