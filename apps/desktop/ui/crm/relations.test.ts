import { beforeEach, describe, expect, it, vi } from "vitest";
import type { RelationType } from "../records/types";
import { applyPendingRelations, currentFirst, isFormerRelation, relationView, type RelationBody } from "./relations";

const sent = vi.hoisted(() => ({ calls: [] as string[], failing: new Set<string>() }));
vi.mock("../core/api", () => ({
  apiRequest: async (method: string, path: string, body?: { relatedId?: string }) => {
    const call = `${method} ${path}${body?.relatedId ? ` ${body.relatedId}` : ""}`;
    sent.calls.push(call);
    if (sent.failing.has(call)) throw new Error(`refused: ${call}`);
  },
}));

const worksAt: RelationType = { id: "t1", name: "works at", reverseName: "employs", revision: 1 };
const types = new Map([[worksAt.id, worksAt]]);
const typed: RelationBody = { contactId: "anna", relatedId: "acme", typeId: "t1" };
const untyped: RelationBody = { contactId: "anna", relatedId: "acme", description: "Accountant of" };

describe("relationView", () => {
  it.each([
    ["a typed one from its first contact", typed, "anna", { otherId: "acme", words: "works at", forward: true }],
    [
      "a typed one from the other side, by its reverse name",
      typed,
      "acme",
      { otherId: "anna", words: "employs", forward: true },
    ],
    [
      "an untyped one from its first contact",
      untyped,
      "anna",
      { otherId: "acme", words: "Accountant of", forward: true },
    ],
    [
      "an untyped one from the other side",
      untyped,
      "acme",
      { otherId: "anna", words: "Accountant of", forward: false },
    ],
    [
      "one of an unknown type, by its description",
      { ...typed, typeId: "gone" },
      "acme",
      { otherId: "anna", words: "", forward: false },
    ],
  ])("reads %s", (_case, relation, side, expected) => {
    expect(relationView(relation, side, types)).toEqual(expected);
  });
});

describe("former relations", () => {
  it.each([
    [undefined, false],
    ["2026-05-03", false],
    ["2026-05-04", false],
    ["2026-05-02", true],
  ])("ending %s is former on 2026-05-03: %s", (until, expected) => {
    expect(isFormerRelation({ until }, "2026-05-03")).toBe(expected);
  });

  it("are listed last, the others keeping their order", () => {
    const list = [
      { id: "a", until: "2020-01-01" },
      { id: "b" },
      { id: "c", until: "2019-01-01" },
      { id: "d", until: "2030-01-01" },
    ];
    expect(currentFirst(list, (relation) => relation, "2026-05-03").map((relation) => relation.id)).toEqual([
      "b",
      "d",
      "a",
      "c",
    ]);
  });
});

describe("applyPendingRelations", () => {
  beforeEach(() => {
    sent.calls = [];
    sent.failing.clear();
  });

  it("removes first, then adds in order; each failure stays pending and the first one is answered", async () => {
    sent.failing.add("DELETE /crm/relations/r-2").add("POST /crm/relations bea");
    const added = [
      { key: "new-1", body: { ...typed, relatedId: "bea" } },
      { key: "new-2", body: { ...typed, relatedId: "carl" } },
    ];
    const outcome = await applyPendingRelations({ added, removed: ["r-1", "r-2"] });
    expect(sent.calls).toEqual([
      "DELETE /crm/relations/r-1",
      "DELETE /crm/relations/r-2",
      "POST /crm/relations bea",
      "POST /crm/relations carl",
    ]);
    expect(outcome.left).toEqual({ added: [added[0]], removed: ["r-2"] });
    expect(String(outcome.error)).toContain("DELETE /crm/relations/r-2");
  });

  it("answers no error when everything went through", async () => {
    expect(await applyPendingRelations({ added: [{ key: "new-1", body: typed }], removed: [] })).toEqual({
      left: { added: [], removed: [] },
    });
  });
});
