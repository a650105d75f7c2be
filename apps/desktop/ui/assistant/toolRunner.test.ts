import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../core/api";
import { invoke } from "../core/native";
import { sessionStore } from "../core/session";
import { assistantGet } from "./assistantGet";
import { assistantStore } from "./assistantStore";
import { books, admin, readFrom } from "../../../../tests/support/toolFixture";
import { answerAssistantCall, UNEXPECTED_FAILURE } from "./toolRunner";

vi.mock("../core/native", () => ({ invoke: vi.fn() }));
vi.mock("./assistantGet", () => ({ assistantGet: vi.fn() }));
const read = vi.mocked(assistantGet);
const native = vi.mocked(invoke);

beforeEach(() => {
  native.mockReset();
  native.mockResolvedValue(null);
  read.mockReset();
  read.mockImplementation(readFrom(books));
  sessionStore.setState({ status: "ready", me: admin });
  assistantStore.setState({ busy: 0 });
});

const replies = () => native.mock.calls.filter(([command]) => command === "assistant_reply").map(([, args]) => args);

describe("answering a tool call", () => {
  it("replies with the result as compact JSON in the listed key order", async () => {
    await answerAssistantCall({ id: 7, name: "accounts", arguments: { text: "aktiven" } });
    expect(replies()).toEqual([
      { id: 7, text: '[{"number":"1","name":"Aktiven","type":"asset","group":true}]', isError: false },
    ]);
  });

  it.each([
    ["an unknown tool", { name: "drop_tables", arguments: {} }, "Unknown tool: drop_tables"],
    ["a name of the object prototype", { name: "toString", arguments: {} }, "Unknown tool: toString"],
    [
      "an argument that breaks its rule",
      { name: "search_entries", arguments: { limit: "10" } },
      "limit must be a positive integer.",
    ],
    ["a required argument left out", { name: "entry", arguments: null }, "id is required."],
  ])("replies with an error text for %s", async (_case, call, text) => {
    await answerAssistantCall({ id: 1, ...call });
    expect(replies()).toEqual([{ id: 1, text, isError: true }]);
  });

  // "." and ".." would be resolved out of the path: the contact list read as one contact, or
  // the resource above the entries. The scales and names an invoice needs are read before its id.
  it.each([
    ["contact", ".", "common.notFound: Not found: it may have been deleted."],
    ["contact", "..", "common.notFound: Not found: it may have been deleted."],
    ["contact", " .. ", "common.notFound: Not found: it may have been deleted."],
    ["entry", ".", "accounting.entryUnknown: This entry doesn't exist."],
    ["entry", "..", "accounting.entryUnknown: This entry doesn't exist."],
    ["invoices", ".", "common.notFound: Not found: it may have been deleted."],
    ["invoices", "..", "common.notFound: Not found: it may have been deleted."],
  ])("answers %s with the id %j as an unknown record, without reading it", async (name, id, text) => {
    await answerAssistantCall({ id: 9, name, arguments: { id } });
    expect(replies()).toEqual([{ id: 9, text, isError: true }]);
    const shared = ["/accounting/currencies", "/accounting/units", "/accounting/units?deleted=true", "/crm/contacts"];
    expect(read.mock.calls.map(([path]) => path).filter((path) => !shared.includes(path))).toEqual([]);
  });

  it("answers that the user is signed out when nobody is signed in", async () => {
    sessionStore.setState({ status: "loggedOut", me: undefined });
    await answerAssistantCall({ id: 2, name: "company", arguments: {} });
    expect(replies()).toEqual([{ id: 2, text: "The user is signed out of Vantorix.", isError: true }]);
  });

  it("keeps a service refusal's code before its text, so the assistant can tell access problems apart", async () => {
    read.mockRejectedValue(new ApiError(403, "common.assistantOff"));
    await answerAssistantCall({ id: 3, name: "accounts", arguments: {} });
    expect(replies()).toEqual([
      {
        id: 3,
        text: "common.assistantOff: Your company's administrator hasn't allowed an AI assistant.",
        isError: true,
      },
    ]);
  });

  it("answers the unexpected-error text when an answer lacks a list the tool walks", async () => {
    read.mockImplementation(
      readFrom({ ...books, "/accounting/reports/balance-sheet": { at: "2026-03-31", valuedIn: "CHF" } }),
    );
    await answerAssistantCall({ id: 4, name: "balance_sheet", arguments: {} });
    expect(replies()).toEqual([{ id: 4, text: UNEXPECTED_FAILURE, isError: true }]);
  });

  it("counts calls that run side by side as busy until each is answered", async () => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    read.mockImplementation(async (path) => {
      await held;
      return readFrom(books)(path);
    });
    const calls = [
      answerAssistantCall({ id: 5, name: "accounts", arguments: {} }),
      answerAssistantCall({ id: 6, name: "search_contacts", arguments: {} }),
    ];
    expect(assistantStore.getState().busy).toBe(2);
    release();
    await Promise.all(calls);
    expect(assistantStore.getState().busy).toBe(0);
    expect(
      replies()
        .map((reply) => (reply as { id: number }).id)
        .sort(),
    ).toEqual([5, 6]);
  });

  it("ends quietly when the native side cannot take the reply", async () => {
    native.mockRejectedValue("the bridge is gone");
    await expect(answerAssistantCall({ id: 8, name: "company", arguments: {} })).resolves.toBeUndefined();
    expect(assistantStore.getState().busy).toBe(0);
  });
});
