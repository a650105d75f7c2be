import { beforeEach, describe, expect, it, vi } from "vitest";

const apiRequest = vi.hoisted(() => vi.fn());
vi.mock("../core/api", async (original) => ({ ...(await original<typeof import("../core/api")>()), apiRequest }));

const { generateDueDrafts, makeDueDrafts } = await import("./recurringDrafts");

/** Answers each template's generate calls in turn with the given batch sizes; "fail" refuses. */
function answering(batches: Record<string, (number | "fail")[]>) {
  apiRequest.mockImplementation(async (_method: string, path: string) => {
    const id = path.split("/")[3];
    const next = batches[id].shift();
    if (next === undefined || next === "fail") throw new Error(`refused ${id}`);
    return { invoices: Array.from({ length: next }, (_, n) => ({ id: `${id}-${n}` })), more: batches[id].length > 0 };
  });
}

beforeEach(() => {
  apiRequest.mockReset();
});

describe("making due drafts", () => {
  it("asks again while the answer says more, and sums the three answers", async () => {
    answering({ "rec-1": [12, 12, 3] });
    expect(await generateDueDrafts("rec-1")).toBe(27);
    expect(apiRequest.mock.calls).toEqual(Array(3).fill(["POST", "/billing/recurring/rec-1/generate"]));
  });

  it("goes through the templates in order and stops at the first failure, counting what was made before", async () => {
    answering({ a: [2], b: [1, "fail"], c: [5] });
    const run = await makeDueDrafts(["a", "b", "c"]);
    expect(run.made).toBe(3);
    expect(String(run.failure)).toContain("refused b");
    expect(apiRequest.mock.calls.map(([, path]) => path)).toEqual([
      "/billing/recurring/a/generate",
      "/billing/recurring/b/generate",
      "/billing/recurring/b/generate",
    ]);
  });

  it("reports no failure when every template is done", async () => {
    answering({ a: [1], b: [0] });
    expect(await makeDueDrafts(["a", "b"])).toEqual({ made: 1 });
  });
});
