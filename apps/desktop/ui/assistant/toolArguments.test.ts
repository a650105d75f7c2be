import { describe, expect, it } from "vitest";
import { limitArg, optionalDateArg, optionalStringArg, requiredStringArg } from "./toolArguments";
import { AssistantToolError } from "./toolError";

function outcome(read: () => unknown): unknown {
  try {
    return read();
  } catch (failure) {
    if (failure instanceof AssistantToolError) return `fails: ${failure.message}`;
    throw failure;
  }
}

describe("the tools' argument rules", () => {
  it.each([
    ["a text, trimmed", { text: "  Miete " }, "Miete"],
    ["absent", {}, undefined],
    ["null", { text: null }, undefined],
    ["blanks", { text: "   " }, undefined],
    ["a number", { text: 5 }, "fails: text must be a string."],
    ["a list", { text: ["Miete"] }, "fails: text must be a string."],
    ["arguments that are a text", "Miete", undefined],
    ["arguments that are a list", [{ text: "Miete" }], undefined],
  ])("optional text: %s", (_case, args, expected) => {
    expect(outcome(() => optionalStringArg(args, "text"))).toEqual(expected);
  });

  it.each([
    ["given", { id: " e-1 " }, "e-1"],
    ["three blanks", { id: "   " }, "fails: id is required."],
    ["absent", {}, "fails: id is required."],
    ["a number", { id: 7 }, "fails: id must be a string."],
  ])("required text: %s", (_case, args, expected) => {
    expect(outcome(() => requiredStringArg(args, "id"))).toEqual(expected);
  });

  it.each([
    ["a day", { from: "2026-03-12" }, "2026-03-12"],
    ["an impossible day in the right form (the service decides)", { from: "2026-02-30" }, "2026-02-30"],
    ["absent", {}, undefined],
    ["no leading zeros", { from: "2026-3-2" }, "fails: from must be a date as YYYY-MM-DD."],
    ["a Swiss date", { from: "12.03.2026" }, "fails: from must be a date as YYYY-MM-DD."],
    ["a time after the day", { from: "2026-03-12T10:00" }, "fails: from must be a date as YYYY-MM-DD."],
    ["a number", { from: 20260312 }, "fails: from must be a string."],
  ])("date: %s", (_case, args, expected) => {
    expect(outcome(() => optionalDateArg(args, "from"))).toEqual(expected);
  });

  it.each([
    ["absent", {}, 50],
    ["null", { limit: null }, 50],
    ["10", { limit: 10 }, 10],
    ["200", { limit: 200 }, 200],
    ["1000, taken as the most", { limit: 1000 }, 200],
    ["a text holding 10", { limit: "10" }, "fails: limit must be a positive integer."],
    ["0", { limit: 0 }, "fails: limit must be a positive integer."],
    ["-3", { limit: -3 }, "fails: limit must be a positive integer."],
    ["2.5", { limit: 2.5 }, "fails: limit must be a positive integer."],
    ["arguments that are a number", 12, 50],
  ])("limit: %s", (_case, args, expected) => {
    expect(outcome(() => limitArg(args))).toEqual(expected);
  });
});
