// The bexio stand-in answers the import's paths as bexio does: pages by limit and offset, the
// token checked, files' usage and bytes, and scripted answers for the given number of requests.
import { after, before, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";
import { BexioStandIn } from "./server.ts";
import { collections, FIXTURE_TOKEN } from "./fixture.ts";

const standIn = new BexioStandIn();
const signedIn = { headers: { Authorization: `Bearer ${FIXTURE_TOKEN}`, Accept: "application/json" } };

before(() => standIn.listen(0));
after(() => standIn.close());
beforeEach(() => standIn.reset());

async function get(path: string, init = signedIn): Promise<Response> {
  return fetch(standIn.url(path), init);
}

describe("the bexio stand-in", () => {
  test("pages a collection by limit and offset, also after a query of its own", async () => {
    assert.deepEqual(await (await get("/2.0/accounts?limit=2&offset=0")).json(), collections["/2.0/accounts"].slice(0, 2));
    assert.deepEqual(await (await get("/2.0/accounts?limit=2&offset=2")).json(), collections["/2.0/accounts"].slice(2));
    assert.deepEqual(await (await get("/2.0/accounts?limit=2&offset=4")).json(), []);
    const files = await (await get("/3.0/files?archived_state=all&limit=2000&offset=0")).json();
    assert.deepEqual(files, collections["/3.0/files?archived_state=all"]);
  });

  test("answers 401 to another token and 404 to an unknown path", async () => {
    assert.equal((await get("/2.0/company_profile", { headers: { Authorization: "Bearer other", Accept: "*/*" } })).status, 401);
    assert.equal((await get("/2.0/nothing_here")).status, 404);
    assert.equal((await get("/3.0/files/99/download")).status, 404);
  });

  test("gives a file's usage as JSON and its content as bytes", async () => {
    const usage = (await (await get("/3.0/files/5/usage")).json()) as { document_nr: string }[];
    assert.equal(usage[0].document_nr, "RE-00001");
    const download = await get("/3.0/files/5/download");
    assert.equal(Buffer.from(await download.arrayBuffer()).toString(), "%PDF-1.4 fixture\n");
  });

  test("a scripted answer serves its number of requests, then the normal answers come back", async () => {
    standIn.script({ path: "/2.0/contact", status: 429, times: 2 });
    standIn.script({ headers: { "ratelimit-remaining": "2", "ratelimit-reset": "0" } });
    assert.equal((await get("/2.0/contact")).status, 429);
    assert.equal((await get("/2.0/contact")).status, 429);
    const slowed = await get("/2.0/title");
    assert.equal(slowed.status, 200);
    assert.equal(slowed.headers.get("ratelimit-remaining"), "2");
    assert.equal((await get("/2.0/contact")).status, 200);
    assert.deepEqual(
      standIn.log().map((r) => [r.path, r.accept, r.authorization]),
      Array.from({ length: 4 }, (_, i) => [i === 2 ? "/2.0/title" : "/2.0/contact", "application/json", `Bearer ${FIXTURE_TOKEN}`]),
    );
  });
});
