import { describe, expect, it } from "vitest";
import type { Contact } from "../records/types";
import { distinctMappedValues, guessColumnMapping } from "./importFields";
import { buildImportRows, type ImportContact } from "./importRows";
import { runContactImport, type ImportRunSteps } from "./importRun";
import { shownValueMappings, withOverrides } from "./importScreen";

const noLists = { salutations: [], titles: [], groups: [], industries: [] };
const sheet = [
  ["Firma", "Gruppe"],
  ["Alpha AG", "VIP"],
  ["Beta AG", "VIP; Partner"],
  ["Gamma AG", ""],
];

/** A run over the sheet's lines against a fake service; the names of contacts listed in `failing` are refused. */
async function run(options: { failingEntry?: string; failing?: string[]; stopAfter?: number } = {}) {
  const [titles, ...data] = sheet;
  const mapping = guessColumnMapping(titles);
  const distinct = distinctMappedValues(data, mapping);
  const build = (overrides = {}) =>
    buildImportRows(data, mapping, shownValueMappings(distinct, noLists, overrides), { defaultType: "guess" }, []);
  const calls: string[] = [];
  const sent: ImportContact[] = [];
  const outcomes: unknown[] = [];
  const progress: string[] = [];
  const reloaded: string[][] = [];
  let ids = 0;
  const steps: ImportRunSteps = {
    createEntry: async (entry) => {
      calls.push(`${entry.target}:${entry.name}`);
      if (entry.name === options.failingEntry) throw new Error("refused");
      return { id: `new-${++ids}`, name: entry.name, revision: 1 };
    },
    reloadLists: (lists) => reloaded.push(lists),
    rebuild: (created) => build(withOverrides({}, created)),
    createContact: async (contact) => {
      if (options.failing?.includes(contact.name!)) throw new Error("refused");
      sent.push(contact);
      return { id: "c", number: 100 + sent.length, type: contact.type, revision: 1 } as Contact;
    },
    onOutcome: (line, outcome) => outcomes.push([line, outcome.done ? outcome.number : "failed"]),
    onProgress: ({ done, of }) => progress.push(`${done}/${of}`),
    stopped: () => options.stopAfter !== undefined && sent.length >= options.stopAfter,
  };
  const result = await runContactImport(build(), steps).then(
    () => "ran",
    (error: Error) => error.message,
  );
  return { result, calls, sent, outcomes, progress, reloaded };
}

describe("runContactImport", () => {
  it("creates an entry two lines need once and gives both contacts its id", async () => {
    const { result, calls, sent, reloaded } = await run();
    expect(result).toBe("ran");
    expect(calls).toEqual(["groups:VIP", "groups:Partner"]);
    expect(reloaded).toEqual([["groups"]]);
    expect(sent.map((contact) => contact.groupIds)).toEqual([["new-1"], ["new-1", "new-2"], undefined]);
  });

  it("stops at a refused entry before any contact is sent, and still reloads the lists", async () => {
    const { result, sent, progress, reloaded } = await run({ failingEntry: "Partner" });
    expect(result).toBe("refused");
    expect(sent).toEqual([]);
    expect(progress).toEqual([]);
    expect(reloaded).toEqual([["groups"]]);
  });

  it("goes on after a refused contact and counts every line", async () => {
    const { outcomes, progress } = await run({ failing: ["Beta AG"] });
    expect(outcomes).toEqual([
      [2, 101],
      [3, "failed"],
      [4, 102],
    ]);
    expect(progress).toEqual(["0/3", "1/3", "2/3", "3/3"]);
  });

  it("sends no further contact once stopped, finishing the one under way", async () => {
    const { sent, progress } = await run({ stopAfter: 1 });
    expect(sent.map((contact) => contact.name)).toEqual(["Alpha AG"]);
    expect(progress).toEqual(["0/3", "1/3"]);
  });
});
