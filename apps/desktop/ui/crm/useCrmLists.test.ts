import { describe, expect, it } from "vitest";
import { sortedByName } from "./useCrmLists";

const entries = (...names: string[]) => names.map((name, index) => ({ id: `e${index}`, name, revision: 1 }));

describe("sortedByName", () => {
  it.each([
    ["de-CH", ["Zürich", "Äpfel", "Bern", "apfel"], ["apfel", "Äpfel", "Bern", "Zürich"]],
    ["fr-CH", ["école", "Etat", "ecole"], ["ecole", "école", "Etat"]],
  ])("orders names in %s the way the locale compares them", (locale, given, expected) => {
    const input = entries(...given);
    expect(sortedByName(input, locale).map((entry) => entry.name)).toEqual(expected);
    expect(input.map((entry) => entry.name)).toEqual(given);
  });

  it("gives an empty list before the answer", () => {
    expect(sortedByName(undefined, "de-CH")).toEqual([]);
  });
});
