import { describe, expect, it } from "vitest";
import { cleanCell, columnLetter, distinctMappedValues, guessColumnMapping, normalizeHeader, splitCellValues } from "./importFields";

describe("guessColumnMapping", () => {
  it.each([
    ["a repeated Nom 1 is the name's second line", ["Nom 1", "Nom 1", "Prénom", "NPA", "Localité"], { name: 0, name2: 1, firstName: 2, postalCode: 3, city: 4 }],
    ["earlier fields win: nom is a last name, nome a first name", ["Nom", "Nome"], { lastName: 0, firstName: 1 }],
    ["each column fills one field: Firma is a company name, not a type", ["Firma", "Typ"], { name: 0, type: 1 }],
    ["the leftmost of equal titles", ["E-Mail", "email", "Mail"], { email: 0 }],
    ["ordinal and degree signs and typographic apostrophes", ["N° de TVA", "Nº IDE", "Formule d’appel", "Complément d`adresse"], { vatNumber: 0, uid: 1, salutation: 2, addressAddition: 3 }],
    ["case, accents and blanks ignored", ["  TÉLÉPHONE   2 ", "Téléphone", "Bemerkungen"], { phoneSecondary: 0, phone: 1, notes: 2 }],
    ["unknown titles stay unmapped", ["Kundennummer", ""], {}],
  ])("%s", (_, titles, mapping) => {
    expect(guessColumnMapping(titles)).toEqual(mapping);
  });

  it("maps a repeated name column only once, and other repeats not at all", () => {
    expect(guessColumnMapping(["Name 1", "Name 1", "Name 1", "Ort", "Ort"])).toEqual({ name: 0, name2: 1, city: 3 });
  });
});

describe("the cells", () => {
  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [701, "ZZ"],
    [702, "AAA"],
  ])("column %i is %s", (index, letters) => {
    expect(columnLetter(index)).toBe(letters);
  });

  it.each([
    ["  '0041 79 123 45 67", "0041 79 123 45 67"],
    ["' 12 ", "12"],
    ["''x", "'x"],
    [undefined, ""],
  ])("cleanCell(%j) is %j", (cell, cleaned) => {
    expect(cleanCell(cell)).toBe(cleaned);
  });

  it.each([
    ["groups", "VIP; Kunden , Partner", ["VIP", "Kunden", "Partner"]],
    ["industries", ";Bau,,Handel;", ["Bau", "Handel"]],
    ["notes", "a; b, c", ["a; b, c"]],
    ["city", "   ", []],
  ] as const)("splitCellValues of %s", (field, cell, values) => {
    expect(splitCellValues(field, cell)).toEqual(values);
  });

  it("normalises titles like the matching of names", () => {
    expect(normalizeHeader(" Localité  d´Ort ")).toBe("localite d'ort");
  });

  it("collects the distinct values of the mapped coded columns only, in the order first met", () => {
    const rows = [
      ["Firma", "VIP, Partner", "Bern"],
      ["Privat", "Partner", "Thun"],
      ["Firma", "", "Bern"],
    ];
    expect(distinctMappedValues(rows, { type: 0, groups: 1, city: 2 })).toEqual({ type: ["Firma", "Privat"], groups: ["VIP", "Partner"] });
  });
});
