import { beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../core/native";
import { readBexioLists, readBexioPages } from "./bexioRead";

vi.mock("../core/native", () => ({ invoke: vi.fn() }));

const items = (count: number) => Array.from({ length: count }, (_, id) => ({ id }));

/** bexio answering each path by its list, paged by limit and offset. */
function bexioHolding(lists: Record<string, unknown>) {
  const asked: string[] = [];
  vi.mocked(invoke<"bexio_get">).mockImplementation(async (_command, args) => {
    const path = String(args?.path);
    asked.push(path);
    const [base, query = ""] = path.split(/\?(?=[^?]*limit=)|&(?=limit=)/);
    const list = lists[base];
    if (!Array.isArray(list)) return list ?? null;
    const params = new URLSearchParams(query);
    const offset = Number(params.get("offset"));
    return params.has("limit") ? list.slice(offset, offset + Number(params.get("limit"))) : list;
  });
  return asked;
}

beforeEach(() => vi.mocked(invoke).mockReset());

describe("readBexioPages", () => {
  it.each([
    [1999, ["?limit=2000&offset=0"]],
    [2000, ["?limit=2000&offset=0", "?limit=2000&offset=2000"]],
    [4001, ["?limit=2000&offset=0", "?limit=2000&offset=2000", "?limit=2000&offset=4000"]],
  ])("reads %i items with the pages %j", async (count, pages) => {
    const asked = bexioHolding({ "/2.0/contact": items(count) });
    expect(await readBexioPages("/2.0/contact")).toHaveLength(count);
    expect(asked).toEqual(pages.map((page) => `/2.0/contact${page}`));
  });

  it("adds to a path's own query and ends at an answer that is no list", async () => {
    const asked = bexioHolding({ "/3.0/files?archived_state=all": { error: "odd" } });
    expect(await readBexioPages("/3.0/files?archived_state=all")).toEqual([]);
    expect(asked).toEqual(["/3.0/files?archived_state=all&limit=2000&offset=0"]);
  });
});

describe("readBexioLists", () => {
  it("reads the fifteen collections in order, a missing one as an empty list", async () => {
    const asked = bexioHolding({ "/2.0/accounts": items(2), "/3.0/banking/accounts": [{ id: 1 }] });
    const progress: number[] = [];
    const lists = await readBexioLists((done) => progress.push(done));
    expect(lists.accounts).toHaveLength(2);
    expect(lists.banks).toEqual([{ id: 1 }]);
    expect(lists.titles).toEqual([]);
    expect(Object.keys(lists)).toHaveLength(15);
    expect(progress).toEqual([...Array(15).keys()]);
    expect(asked.slice(0, 4)).toEqual([
      "/2.0/accounts?limit=2000&offset=0",
      "/2.0/account_groups?limit=2000&offset=0",
      "/3.0/taxes?limit=2000&offset=0",
      "/3.0/banking/accounts",
    ]);
  });
});
