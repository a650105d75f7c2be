// The bexio stand-in answers the import's paths as bexio does: pages by limit and offset, the
// token checked, files' usage and bytes, and scripted answers for the given number of requests;
// and its company keeps books that add up, as bexio's do.
import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { BexioStandIn } from "./server";
import { collections, files, FIXTURE_TOKEN } from "./fixture";

const standIn = new BexioStandIn();
const signedIn = { headers: { Authorization: `Bearer ${FIXTURE_TOKEN}`, Accept: "application/json" } };

beforeAll(() => standIn.listen(0));
afterAll(() => standIn.close());
beforeEach(() => standIn.reset());

async function get(path: string, init = signedIn): Promise<Response> {
  return fetch(standIn.url(path), init);
}

type Line = {
  id: number;
  date: string;
  debit_account_id: number;
  credit_account_id: number;
  amount: number;
  currency_id: number;
  base_currency_amount: number;
};
const journal = collections["/3.0/accounting/journal"] as Line[];

describe("the bexio stand-in", () => {
  test("pages a collection by limit and offset, also after a query of its own", async () => {
    expect(await (await get("/2.0/accounts?limit=2&offset=0")).json()).toEqual(
      collections["/2.0/accounts"].slice(0, 2),
    );
    expect(await (await get("/2.0/accounts?limit=2&offset=2")).json()).toEqual(
      collections["/2.0/accounts"].slice(2, 4),
    );
    expect(await (await get("/2.0/accounts?limit=2000&offset=2000")).json()).toEqual([]);
    const listed = await (await get("/3.0/files?archived_state=all&limit=2000&offset=0")).json();
    expect(listed).toEqual(collections["/3.0/files?archived_state=all"]);
  });

  test("answers 401 to another token and 404 to an unknown path or a file without content", async () => {
    expect(
      (await get("/2.0/company_profile", { headers: { Authorization: "Bearer other", Accept: "*/*" } })).status,
    ).toBe(401);
    expect((await get("/2.0/nothing_here")).status).toBe(404);
    expect((await get("/3.0/files/99/download")).status).toBe(404);
    expect((await get("/3.0/files/5005/download")).status).toBe(404);
  });

  test("gives a file's usage as JSON and its content as bytes of the size its record says", async () => {
    const usage = (await (await get("/3.0/files/5002/usage")).json()) as { document_nr: string }[];
    expect(usage.map((one) => one.document_nr)).toEqual(["RE-2026-001", "RE-2026-002"]);
    const records = collections["/3.0/files?archived_state=all"] as { id: number; size_in_bytes: number }[];
    for (const record of records.filter((one) => files[one.id].content)) {
      const bytes = Buffer.from(await (await get(`/3.0/files/${record.id}/download`)).arrayBuffer());
      expect(bytes.length).toBe(record.size_in_bytes);
    }
  });

  test("a scripted answer serves its number of requests, then the normal answers come back", async () => {
    standIn.script({ path: "/2.0/contact", status: 429, times: 2 });
    standIn.script({ headers: { "ratelimit-remaining": "2", "ratelimit-reset": "0" } });
    expect((await get("/2.0/contact")).status).toBe(429);
    expect((await get("/2.0/contact")).status).toBe(429);
    const slowed = await get("/2.0/title");
    expect(slowed.status).toBe(200);
    expect(slowed.headers.get("ratelimit-remaining")).toBe("2");
    expect((await get("/2.0/contact")).status).toBe(200);
    expect(standIn.log().map((r) => [r.path, r.accept, r.authorization])).toEqual(
      Array.from({ length: 4 }, (_, i) => [
        i === 2 ? "/2.0/title" : "/2.0/contact",
        "application/json",
        `Bearer ${FIXTURE_TOKEN}`,
      ]),
    );
  });

  test("its company's 2026 opening carries the 2025 closing worth of each account, the year's result in 2970", () => {
    const cents = (amount: number) => Math.round(amount * 100);
    const accounts = new Map(
      (collections["/2.0/accounts"] as { id: number; account_no: string; account_type: number }[]).map((a) => [
        a.id,
        a,
      ]),
    );
    // Income and expense (types 1 and 2) close into 2970; the closing accounts (type 5) hold no balance.
    const carriedTo = (id: number) => {
      const { account_no, account_type } = accounts.get(id)!;
      return account_type <= 2 ? "2970" : account_type === 5 ? undefined : account_no;
    };
    const sums = (year: string, opening: boolean) => {
      const found = new Map<string, number>();
      for (const line of journal.filter((one) => one.date.startsWith(opening ? `${year}-01-01` : year))) {
        for (const [id, sign] of [
          [line.debit_account_id, 1],
          [line.credit_account_id, -1],
        ] as const) {
          const key = carriedTo(id);
          if (key) found.set(key, (found.get(key) ?? 0) + sign * cents(line.base_currency_amount));
        }
      }
      return new Map([...found].filter(([, value]) => value !== 0).sort());
    };
    expect(sums("2026", true)).toEqual(sums("2025", false));
  });
});
