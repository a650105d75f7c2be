// The users and logo caches: one shared request, retried after a failure, and nothing from a
// request of the previous session once the user signed out.
import { beforeEach, describe, expect, it, vi } from "vitest";

const apiRequest = vi.fn();
vi.mock("./api", async (original) => ({ ...(await original<typeof import("./api")>()), apiRequest }));
vi.mock("./native", () => ({ invoke: vi.fn() }));

type Deferred = { resolve: (value: unknown) => void; reject: (error: unknown) => void };

function heldAnswers(): Deferred[] {
  const held: Deferred[] = [];
  apiRequest.mockImplementation(() => new Promise((resolve, reject) => held.push({ resolve, reject })));
  return held;
}

const anna = { userId: "u1", email: "anna@example.ch", givenName: "Anna", groups: [] };
const ben = { userId: "u2", email: "ben@other.ch", groups: [] };

async function fresh() {
  vi.resetModules();
  return { ...(await import("./users")), ...(await import("./logo")) };
}

beforeEach(() => {
  apiRequest.mockReset();
});

describe("users cache", () => {
  it("shares one request among callers and asks again when forced", async () => {
    const { loadUsers } = await fresh();
    const held = heldAnswers();
    const first = [loadUsers(), loadUsers()];
    expect(apiRequest).toHaveBeenCalledTimes(1);
    expect(apiRequest).toHaveBeenCalledWith("GET", "/core/users");
    held[0].resolve([anna]);
    expect(await Promise.all(first)).toEqual([[anna], [anna]]);
    void loadUsers(true);
    expect(apiRequest).toHaveBeenCalledTimes(2);
  });

  it("gives an empty list for a failure and asks again next time", async () => {
    const { loadUsers } = await fresh();
    const held = heldAnswers();
    const failed = loadUsers();
    held[0].reject(new Error("down"));
    expect(await failed).toEqual([]);
    const again = loadUsers();
    expect(apiRequest).toHaveBeenCalledTimes(2);
    held[1].resolve([anna]);
    expect(await again).toEqual([anna]);
  });

  it("drops an answer that arrives after the sign-out", async () => {
    const { loadUsers, forgetUsers } = await fresh();
    const held = heldAnswers();
    const previous = loadUsers();
    forgetUsers();
    const next = loadUsers();
    held[1].resolve([ben]);
    held[0].resolve([anna]);
    expect(await previous).toEqual([]);
    expect(await next).toEqual([ben]);
    expect(await loadUsers()).toEqual([ben]);
  });

  it.each([
    [{ givenName: "Anna", familyName: "Muster", email: "a@x.ch" }, "Anna Muster"],
    [{ givenName: "Anna", email: "a@x.ch" }, "Anna"],
    [{ familyName: "Muster", email: "a@x.ch" }, "Muster"],
    [{ givenName: " ", familyName: "", email: "a@x.ch" }, "a@x.ch"],
  ])("names %j as %j", async (user, name) => {
    const { userName } = await fresh();
    expect(userName(user)).toBe(name);
  });
});

describe("logo cache", () => {
  const logo = { type: "image/png", data: "iVBORw0KGgo=" };

  it("asks once, shares the pending request and then answers from the cache", async () => {
    const { loadLogo, logoStore } = await fresh();
    const held = heldAnswers();
    const both = Promise.all([loadLogo(), loadLogo()]);
    expect(apiRequest).toHaveBeenCalledTimes(1);
    held[0].resolve(logo);
    await both;
    expect(logoStore.getState().logo).toEqual(logo);
    await loadLogo();
    expect(apiRequest).toHaveBeenCalledTimes(1);
  });

  it.each([[undefined], [null], [{}]])("takes an answer %j as no logo", async (answer) => {
    const { loadLogo, logoStore } = await fresh();
    apiRequest.mockResolvedValue(answer);
    await loadLogo();
    expect(logoStore.getState().logo).toBeNull();
  });

  it("leaves the logo unknown after a failure, so the next use asks again", async () => {
    const { loadLogo, logoStore } = await fresh();
    apiRequest.mockRejectedValueOnce(new Error("down")).mockResolvedValueOnce(logo);
    await loadLogo();
    expect(logoStore.getState()).toEqual({ logo: undefined, loading: undefined });
    await loadLogo();
    expect(logoStore.getState().logo).toEqual(logo);
  });

  it("drops the previous company's logo when it arrives after the sign-out", async () => {
    const { loadLogo, forgetLogo, logoStore } = await fresh();
    const held = heldAnswers();
    void loadLogo();
    forgetLogo();
    const next = loadLogo();
    held[0].resolve(logo);
    held[1].resolve(null);
    await next;
    await Promise.resolve();
    expect(logoStore.getState().logo).toBeNull();
  });

  it("keeps what was saved and forgets what was removed", async () => {
    const { saveLogo, removeLogo, logoStore } = await fresh();
    apiRequest.mockResolvedValueOnce({ ...logo, width: 800, height: 200 }).mockResolvedValueOnce(undefined);
    await saveLogo({ type: "image/png", data: logo.data });
    expect(apiRequest).toHaveBeenLastCalledWith("PUT", "/core/tenant/logo", { type: "image/png", data: logo.data });
    expect(logoStore.getState().logo).toMatchObject({ width: 800 });
    await removeLogo();
    expect(apiRequest).toHaveBeenLastCalledWith("DELETE", "/core/tenant/logo");
    expect(logoStore.getState().logo).toBeNull();
  });
});
