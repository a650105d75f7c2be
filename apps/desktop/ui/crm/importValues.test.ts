import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { normalizeHeader } from "./importFields";
import { countryCodeByName, countryOptions, languageCodeOf, mapImportValues, meaningIn, NEW_ENTRY, type ImportLists } from "./importValues";

const entry = (id: string, name: string) => ({ id, name, revision: 1 });
const lists: ImportLists = {
  salutations: [entry("sal-1", "Herr"), entry("sal-2", "Madame")],
  titles: [entry("tit-1", "Dr.")],
  groups: [entry("gro-1", "Kunden"), entry("gro-2", "kunden")],
  industries: [],
};

describe("mapImportValues", () => {
  it.each([
    ["type", ["Firma", "Privat", "SOCIÉTÉ", "privée", "Verein", ""], { Firma: "company", Privat: "person", SOCIÉTÉ: "company", privée: "person", Verein: "", "": "" }],
    ["lead", ["Ja", "x", "1", "Vero", "nein", "0"], { Ja: "true", x: "true", "1": "true", Vero: "true", nein: "false", "0": "false" }],
    ["country", ["Schweiz", "suisse", "Svizzera", "switzerland", "ch", "Côte d’Ivoire", "Atlantis"], { Schweiz: "CH", suisse: "CH", Svizzera: "CH", switzerland: "CH", ch: "CH", "Côte d’Ivoire": "CI", Atlantis: "" }],
    ["language", ["German", "allemand", "Deutsch", "tedesco", "FR", "Spanisch"], { German: "de", allemand: "de", Deutsch: "de", tedesco: "de", FR: "fr", Spanisch: "" }],
    ["salutation", ["herr", "Frau"], { herr: "sal-1", Frau: NEW_ENTRY }],
    ["title", ["DR."], { "DR.": "tit-1" }],
    ["groups", ["Kunden", "VIP"], { Kunden: "gro-1", VIP: NEW_ENTRY }],
    ["industries", ["Bau"], { Bau: NEW_ENTRY }],
  ] as const)("maps the values of %s", (field, values, mapping) => {
    expect(mapImportValues(field, values, lists)).toEqual(mapping);
  });

  it("matches list entries with accents ignored", () => {
    expect(mapImportValues("salutation", ["MADAME"], { ...lists, salutations: [entry("sal-3", "Madâme")] })).toEqual({ MADAME: "sal-3" });
  });

  it("finds only own meanings, not the properties every object has", () => {
    expect(meaningIn({ Firma: "company" }, "constructor")).toBe("");
    expect(meaningIn(undefined, "Firma")).toBe("");
  });
});

describe("countries and languages", () => {
  it("knows codes by themselves and names in four languages, and nothing for unnamed codes", () => {
    const codes = countryCodeByName();
    expect(["de", "deutschland", "allemagne", "germania", "germany"].map((name) => codes.get(name))).toEqual(["DE", "DE", "DE", "DE", "DE"]);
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
  // Debian's iso-codes data: the assigned codes, kept by others than this program.
  const assigned: string[] = JSON.parse(readFileSync("/usr/share/iso-codes/json/iso_3166-1.json", "utf8"))["3166-1"].map(
    (country: { alpha_2: string }) => country.alpha_2,
  );
  const codes = countryCodeByName();

  it("are the assigned ISO 3166-1 codes and Kosovo's XK, nothing else", () => {
    expect([...new Set(codes.values())].sort()).toEqual([...assigned, "XK"].sort());
  });

  // The names the platform gives withdrawn, reserved and made-up codes, in English, French, German and Italian.
  it.each([
    ["FX", "FR", ["France", "France", "Frankreich", "Francia"]],
    ["UK", "GB", ["United Kingdom", "Royaume-Uni", "Vereinigtes Königreich", "Regno Unito"]],
    ["SU", "RU", ["Russia", "Russie", "Russland", "Russia"]],
    ["YU, CS", "RS", ["Serbia", "Serbie", "Serbien", "Serbia"]],
    ["HV", "BF", ["Burkina Faso", "Burkina Faso", "Burkina Faso", "Burkina Faso"]],
    ["DY", "BJ", ["Benin", "Bénin", "Benin", "Benin"]],
    ["ZR", "CD", ["Congo - Kinshasa", "Congo-Kinshasa", "Kongo-Kinshasa", "Congo - Kinshasa"]],
    ["DD", "DE", ["Germany", "Allemagne", "Deutschland", "Germania"]],
    ["BU", "MM", ["Myanmar (Burma)", "Myanmar (Birmanie)", "Myanmar", "Myanmar (Birmania)"]],
    ["AN", "CW", ["Curaçao", "Curaçao", "Curaçao", "Curaçao"]],
    ["NH", "VU", ["Vanuatu", "Vanuatu", "Vanuatu", "Vanuatu"]],
    ["RH", "ZW", ["Zimbabwe", "Zimbabwe", "Simbabwe", "Zimbabwe"]],
    ["TP", "TL", ["Timor-Leste", "Timor oriental", "Timor-Leste", "Timor Est"]],
    ["VD", "VN", ["Vietnam", "Viêt Nam", "Vietnam", "Vietnam"]],
    ["YD", "YE", ["Yemen", "Yémen", "Jemen", "Yemen"]],
    ["XK", "XK", ["Kosovo", "Kosovo", "Kosovo", "Kosovo"]],
    ["EU", "", ["European Union", "Union européenne", "Europäische Union", "Unione europea"]],
    ["EZ", "", ["Eurozone", "zone euro", "Eurozone", "Eurozona"]],
    ["UN", "", ["United Nations", "Nations Unies", "Vereinte Nationen", "Nazioni Unite"]],
    ["ZZ", "", ["Unknown Region", "région inconnue", "Unbekannte Region", "Regione sconosciuta"]],
    ["XA", "", ["Pseudo-Accents", "pseudo-accents", "Pseudo-Akzente", "Pseudo-accenti"]],
    ["XB", "", ["Pseudo-Bidi", "pseudo-bidi", "Pseudo-Bidi", "Pseudo-bidi"]],
    ["QO", "", ["Outlying Oceania", "régions éloignées de l’Océanie", "Äußeres Ozeanien", "Oceania lontana"]],
    ["AC", "", ["Ascension Island", "Île de l’Ascension", "Ascension", "Isola Ascensione"]],
    ["IC", "", ["Canary Islands", "Îles Canaries", "Kanarische Inseln", "Isole Canarie"]],
    ["EA", "", ["Ceuta & Melilla", "Ceuta et Melilla", "Ceuta und Melilla", "Ceuta e Melilla"]],
  ])("the names of %s give %j", (_, code, names) => {
    expect(names.map((name) => codes.get(normalizeHeader(name)) ?? "")).toEqual(names.map(() => code));
  });

  it.each(["fx", "uk", "su", "yu", "hv", "dy", "zr", "eu", "un", "zz", "xa"])("the code %s itself is unknown", (code) => {
    expect(codes.get(code)).toBeUndefined();
  });

  it.each(["en", "fr", "de", "it"])("are offered in %s with one entry per name", (language) => {
    const options = countryOptions(language);
    expect(options.map((option) => option.code).sort()).toEqual([...assigned, "XK"].sort());
    expect(new Set(options.map((option) => option.name)).size).toBe(options.length);
  });
});
