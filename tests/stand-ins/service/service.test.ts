// What the stand-in promises the web application's tests: the service's conventions and the
// test controls. Runs with the browser suite, which starts the stand-in.
import { beforeEach, describe, expect, it } from "vitest";
import { apiUrl } from "./fileStandIn";

const api = () => apiUrl;

async function call(method: string, path: string, body?: unknown, headers: Record<string, string> = {}) {
  const response = await fetch(`${api()}${path}`, {
    method,
    headers: { Authorization: "Bearer token-anna", "Content-Type": "application/json", ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : undefined };
}

const control = (path: string, body?: unknown) => call("POST", `/__control/${path}`, body);

beforeEach(async () => {
  await control("reset");
});

describe("the service's conventions", () => {
  it("maps bearer tokens to users and refuses others", async () => {
    expect((await call("GET", "/v1/core/me")).body).toMatchObject({
      userId: "u-anna",
      tenant: { name: "Alpenblick Schreinerei GmbH" },
    });
    expect((await call("GET", "/v1/core/me", undefined, { Authorization: "Bearer token-chiara" })).body).toMatchObject({
      userId: "u-chiara",
    });
    expect(await call("GET", "/v1/core/me", undefined, { Authorization: "Bearer nobody" })).toMatchObject({
      status: 401,
      body: { error: "common.unauthorized" },
    });
  });

  it("keeps revisions: a stale one names who changed the record and when, a missing one is refused", async () => {
    const fresh = await call("PUT", "/v1/crm/contacts/c-1", { phone: "033 111", revision: 3 });
    expect(fresh.body).toMatchObject({ revision: 4, updatedBy: "u-anna" });
    const stale = await call("PUT", "/v1/crm/contacts/c-1", { phone: "033 222", revision: 3 });
    expect(stale).toMatchObject({
      status: 409,
      body: { error: "common.modifiedSince", updatedBy: "u-anna", updatedAt: fresh.body.updatedAt },
    });
    expect((await call("PUT", "/v1/crm/contacts/c-1", { phone: "033 333" })).body).toEqual({
      error: "common.revisionMissing",
    });
  });

  it("applies partial updates: null clears, absent keeps", async () => {
    const updated = await call("PUT", "/v1/crm/contacts/c-1", { email: null, phone: "033 444", revision: 3 });
    expect(updated.body).not.toHaveProperty("email");
    expect(updated.body).toMatchObject({ name: "Bergbahn Niesen AG", phone: "033 444", language: "de" });
  });

  it("soft-deletes: deleted=true answers only deleted records, restore brings them back", async () => {
    await call("DELETE", "/v1/crm/contacts/c-2");
    const ids = async (query: string) =>
      ((await call("GET", `/v1/crm/contacts${query}`)).body as { id: string }[]).map((c) => c.id);
    expect(await ids("?deleted=true")).toEqual(["c-2", "c-3"]);
    expect(await ids("")).toEqual(["c-1"]);
    expect((await call("PUT", "/v1/crm/contacts/c-2", { firstName: "X", revision: 2 })).body).toEqual({
      error: "common.deleted",
    });
    expect((await call("POST", "/v1/crm/contacts/c-1/erase")).body).toEqual({ error: "crm.eraseNotDeleted" });
    await call("POST", "/v1/crm/contacts/c-2/restore");
    expect(await ids("")).toEqual(["c-1", "c-2"]);
  });

  it("books an entry source once and answers the earlier entry's id", async () => {
    const entry = {
      date: "2024-05-04",
      description: "Bank fee",
      source: "import:bank:CH9300762011623852957:TX_201",
      postings: [
        { account: "6940", debit: 500 },
        { account: "1020", credit: 500 },
      ],
    };
    const first = await call("POST", "/v1/accounting/entries", entry);
    expect(first.body).toMatchObject({ number: 1, source: entry.source });
    expect((await call("POST", "/v1/accounting/entries", entry)).body).toEqual({ entryId: first.body.id });
    expect((await call("GET", "/v1/accounting/entries")).body).toHaveLength(1);
  });

  it("answers CORS for the app's origin on answers, errors and preflights, and not for others", async () => {
    const app = { Origin: "vantorix://localhost" };
    for (const answer of [
      await call("GET", "/v1/core/me", undefined, app),
      await call("GET", "/v1/crm/contacts/nope", undefined, app),
      await call("GET", "/v1/core/me", undefined, { ...app, Authorization: "Bearer nobody" }),
      await call("OPTIONS", "/v1/core/me", undefined, app),
    ]) {
      expect(answer.headers.get("access-control-allow-origin")).toBe("vantorix://localhost");
    }
    const foreign = await call("GET", "/v1/core/me", undefined, { Origin: "http://elsewhere.example" });
    expect(foreign.headers.get("access-control-allow-origin")).toBeNull();
  });

  it("lets the app keep a preflight for ten minutes, as a hosted service does", async () => {
    const preflight = await call("OPTIONS", "/v1/accounting/entries", undefined, { Origin: "vantorix://localhost" });
    expect(preflight.headers.get("access-control-max-age")).toBe("600");
    const foreign = await call("OPTIONS", "/v1/accounting/entries", undefined, { Origin: "http://elsewhere.example" });
    expect(foreign.headers.get("access-control-max-age")).toBeNull();
  });
});

describe("the test controls", () => {
  it("logs the requests under /v1", async () => {
    await call("GET", "/v1/core/me", undefined, { "X-Vantorix-Via": "assistant" });
    const log = (await call("GET", "/__control/log")).body;
    expect(log).toEqual([expect.objectContaining({ method: "GET", path: "/v1/core/me", via: "assistant" })]);
  });

  it("answers the next requests as scripted, then as the service again", async () => {
    await control("script", { count: 2, path: "/v1/core/me", status: 503, body: { error: "common.internal" } });
    expect((await call("GET", "/v1/core/me")).status).toBe(503);
    expect((await call("GET", "/v1/core/users")).status).toBe(200);
    expect((await call("GET", "/v1/core/me")).status).toBe(503);
    expect((await call("GET", "/v1/core/me")).status).toBe(200);
  });

  it("drops a connection", async () => {
    await control("script", { drop: true });
    await expect(call("GET", "/v1/core/me")).rejects.toThrow();
  });

  it("holds an answer until released", async () => {
    await control("script", { hold: true });
    let settled = false;
    const held = call("GET", "/v1/core/me").then((answer) => ((settled = true), answer));
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(settled).toBe(false);
    expect((await control("release")).body).toEqual({ released: 1 });
    expect((await held).status).toBe(200);
  });

  it("seeds a company of the test's own", async () => {
    await control("seed", {
      tenants: [
        {
          id: "t",
          tenant: { name: "Solo", modules: [] },
          users: [{ userId: "u", email: "u@x.ch", groups: [], tokens: ["token-anna"] }],
        },
      ],
    });
    expect((await call("GET", "/v1/core/me")).body).toMatchObject({ userId: "u", tenant: { name: "Solo" } });
    expect((await call("GET", "/v1/crm/contacts")).status).toBe(403);
  });
});

describe("the CRM links", () => {
  const relation = { contactId: "c-2", relatedId: "c-1", description: "Accountant of", function: "Treuhand" };
  const relationIds = async (query: string) =>
    ((await call("GET", `/v1/crm/relations${query}`)).body as { id: string }[]).map((found) => found.id);

  it("lists a relation for either of its contacts, and all of them without a contact", async () => {
    const created = await call("POST", "/v1/crm/relations", relation);
    expect(created.body).toMatchObject({ ...relation, id: expect.any(String) });
    for (const query of ["?contactId=c-1", "?contactId=c-2", ""])
      expect(await relationIds(query)).toEqual([created.body.id]);
    expect(await relationIds("?contactId=c-3")).toEqual([]);
    await call("DELETE", `/v1/crm/relations/${created.body.id}`);
    expect(await relationIds("")).toEqual([]);
  });

  it.each([
    ["the same contact twice", { relatedId: "c-2" }, "crm.relationInvalid"],
    ["a deleted contact", { relatedId: "c-3" }, "crm.relationContactUnknown"],
    ["an unknown type", { typeId: "nope" }, "crm.relationTypeUnknown"],
    ["an end before the start", { since: "2024-05-02", until: "2024-05-01" }, "crm.relationDatesInvalid"],
    ["a share above 100 %", { percentage: 10001 }, "crm.percentageInvalid"],
  ])("refuses %s", async (_case, change, code) => {
    expect(await call("POST", "/v1/crm/relations", { ...relation, ...change })).toMatchObject({
      status: 400,
      body: { error: code },
    });
  });

  it("erases for administrators only, and with the contact the free text of its relations", async () => {
    const created = (await call("POST", "/v1/crm/relations", relation)).body;
    await call("DELETE", "/v1/crm/contacts/c-2");
    expect(
      await call("POST", "/v1/crm/contacts/c-2/erase", undefined, { Authorization: "Bearer token-beat" }),
    ).toMatchObject({
      status: 403,
    });
    expect((await call("POST", "/v1/crm/contacts/c-2/erase")).status).toBe(204);
    const erased = (await call("GET", "/v1/crm/contacts/c-2")).body;
    expect(erased).toMatchObject({ erasedAt: expect.any(String) });
    expect(erased).not.toHaveProperty("lastName");
    const [kept] = (await call("GET", "/v1/crm/relations?contactId=c-1")).body;
    expect(kept).toEqual({ id: created.id, contactId: "c-2", relatedId: "c-1", createdAt: expect.any(String) });
    expect((await call("POST", "/v1/crm/contacts/c-2/restore")).body).toEqual({ error: "crm.contactErased" });
  });
});
