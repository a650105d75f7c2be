import { beforeEach, describe, expect, it, vi } from "vitest";

const mocks = vi.hoisted(() => ({
  invoke: vi.fn(),
  apiRequest: vi.fn(),
  forgetUsers: vi.fn(),
  forgetLogo: vi.fn(),
  runCloseFlushes: vi.fn(),
}));

vi.mock("./core/native", () => ({ invoke: mocks.invoke }));
vi.mock("./core/api", async (original) => ({ ...(await original<typeof import("./core/api")>()), apiRequest: mocks.apiRequest }));
vi.mock("./core/users", () => ({ forgetUsers: mocks.forgetUsers }));
vi.mock("./core/logo", () => ({ forgetLogo: mocks.forgetLogo }));
vi.mock("./close", () => ({ runCloseFlushes: mocks.runCloseFlushes }));

import { ApiError } from "./core/api";
import { draftStore } from "./core/drafts";
import { sessionStore } from "./core/session";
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
  beforeEach(() => sessionStore.setState({ status: "ready", me: anna }));

  it("releases what the page holds before the native side forgets the session", async () => {
    const order: string[] = [];
    mocks.runCloseFlushes.mockImplementation(async () => void order.push("flushes"));
    mocks.invoke.mockImplementation(async (command: string) => void order.push(command));
    draftStore.setState({ drafts: { "contact:c-1": { state: { name: "Niesen" }, revision: 3 } } });
    await logout();
    expect(order).toEqual(["flushes", "logout"]);
    expect(draftStore.getState().drafts).toEqual({});
    expect(mocks.forgetUsers).toHaveBeenCalledOnce();
    expect(mocks.forgetLogo).toHaveBeenCalledOnce();
    expect(sessionStore.getState()).toMatchObject({ status: "loggedOut", me: undefined, error: undefined });
  });

  it("keeps the user signed in when the native side refuses", async () => {
    mocks.invoke.mockRejectedValue("failed");
    await logout();
    expect(sessionStore.getState()).toMatchObject({ status: "ready", me: anna });
    expect(mocks.forgetUsers).not.toHaveBeenCalled();
  });
});
