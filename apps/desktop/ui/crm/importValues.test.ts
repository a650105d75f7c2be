import { describe, expect, it } from "vitest";
import { normalizeHeader } from "./importFields";
import { countryCodes, countryOptions } from "../core/countries";
import {
  assignedCountryCodes,
  namesWithoutCase,
  regionNameCases,
  regionCaseCodes,
  regionNamesOutside,
} from "../../../../tests/support/countryNamesFixture";
import {
  countryCodeByName,
  languageCodeOf,
  mapImportValues,
  meaningIn,
  NEW_ENTRY,
  type ImportLists,
} from "./importValues";

const entry = (id: string, name: string) => ({ id, name, revision: 1 });
const lists: ImportLists = {
  salutations: [entry("sal-1", "Herr"), entry("sal-2", "Madame")],
  titles: [entry("tit-1", "Dr.")],
  groups: [entry("gro-1", "Kunden"), entry("gro-2", "kunden")],
  industries: [],
};

describe("mapImportValues", () => {
  it.each([
    [
      "type",
      ["Firma", "Privat", "SOCIÉTÉ", "privée", "Verein", ""],
      { Firma: "company", Privat: "person", SOCIÉTÉ: "company", privée: "person", Verein: "", "": "" },
    ],
    [
      "lead",
      ["Ja", "x", "1", "Vero", "nein", "0"],
      { Ja: "true", x: "true", "1": "true", Vero: "true", nein: "false", "0": "false" },
    ],
    [
      "country",
      ["Schweiz", "suisse", "Svizzera", "switzerland", "ch", "Côte d’Ivoire", "Atlantis"],
      { Schweiz: "CH", suisse: "CH", Svizzera: "CH", switzerland: "CH", ch: "CH", "Côte d’Ivoire": "CI", Atlantis: "" },
    ],
    [
      "language",
      ["German", "allemand", "Deutsch", "tedesco", "FR", "Spanisch"],
      { German: "de", allemand: "de", Deutsch: "de", tedesco: "de", FR: "fr", Spanisch: "" },
    ],
    ["salutation", ["herr", "Frau"], { herr: "sal-1", Frau: NEW_ENTRY }],
    ["title", ["DR."], { "DR.": "tit-1" }],
    ["groups", ["Kunden", "VIP"], { Kunden: "gro-1", VIP: NEW_ENTRY }],
    ["industries", ["Bau"], { Bau: NEW_ENTRY }],
  ] as const)("maps the values of %s", (field, values, mapping) => {
    expect(mapImportValues(field, values, lists)).toEqual(mapping);
  });

  it("matches list entries with accents ignored", () => {
    expect(mapImportValues("salutation", ["MADAME"], { ...lists, salutations: [entry("sal-3", "Madâme")] })).toEqual({
      MADAME: "sal-3",
    });
  });

  it("finds only own meanings, not the properties every object has", () => {
    expect(meaningIn({ Firma: "company" }, "constructor")).toBe("");
    expect(meaningIn(undefined, "Firma")).toBe("");
  });
});

describe("countries and languages", () => {
  it("knows codes by themselves and names in four languages, and nothing for unnamed codes", () => {
    const codes = countryCodeByName();
    expect(["de", "deutschland", "allemagne", "germania", "germany"].map((name) => codes.get(name))).toEqual([
      "DE",
      "DE",
      "DE",
      "DE",
      "DE",
    ]);
    expect(codes.get("aa")).toBeUndefined();
  });

  it("offers each country once, sorted by its name in the language", () => {
    const options = countryOptions("de");
    expect(options.filter((option) => option.code === "CH")).toEqual([{ code: "CH", name: "Schweiz" }]);
    const names = options.map((option) => option.name);
    expect(names.indexOf("Österreich")).toBeLessThan(names.indexOf("Polen"));
    expect(new Set(options.map((option) => option.code)).size).toBe(options.length);
  });

  it("gives empty for a text that is none of the four languages", () => {
    expect(languageCodeOf("")).toBe("");
    expect(languageCodeOf("  Italiano ")).toBe("it");
  });
});

describe("country codes", () => {
  const assigned = assignedCountryCodes();
  const codes = countryCodeByName();

  it("are the assigned ISO 3166-1 codes and Kosovo's XK, nothing else", () => {
    expect([...new Set(codes.values())].sort()).toEqual([...assigned, "XK"].sort());
  });

  it.each(regionNameCases)("the names of $codes give $country", ({ names, country }) => {
    expect(names.map((name) => codes.get(normalizeHeader(name)) ?? "")).toEqual(names.map(() => country));
  });

  it("have a case above for each name that Node gives a code outside the list", () => {
    expect(namesWithoutCase(regionNamesOutside(countryCodes))).toEqual([]);
  });

  it.each([...regionCaseCodes()].filter((code) => code !== "XK"))("the code %s itself is unknown", (code) => {
    expect(codes.get(normalizeHeader(code))).toBeUndefined();
  });

  it.each(["en", "fr", "de", "it"])("are offered in %s with one entry per name", (language) => {
    const options = countryOptions(language);
    expect(options.map((option) => option.code).sort()).toEqual([...assigned, "XK"].sort());
    expect(new Set(options.map((option) => option.name)).size).toBe(options.length);
  });
});
