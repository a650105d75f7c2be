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
    ["ß and ss are one spelling", ["Straße", "PLZ"], { street: 0, postalCode: 1 }],
  ])("%s", (_, titles, mapping) => {
    expect(guessColumnMapping(titles)).toEqual(mapping);
  });

  it.each([
    [
      "German",
      ["Anrede", "Vorname", "Weitere Vornamen", "Nachname", "Suffix", "Firma", "Abteilung", "Position", "Straße geschäftlich", "Ort geschäftlich", "Region geschäftlich", "Postleitzahl geschäftlich", "Land/Region geschäftlich", "Telefon geschäftlich", "Mobiltelefon", "E-Mail-Adresse", "Geburtstag", "Notizen"],
      { salutation: 0, firstName: 1, middleName: 2, lastName: 3, name: 5, street: 8, city: 9, postalCode: 11, country: 12, phone: 13, mobile: 14, email: 15, birthday: 16, notes: 17 },
    ],
    [
      "English",
      ["First Name", "Middle Name", "Last Name", "Company", "Business Street", "Business City", "Business Postal Code", "Business Country/Region", "Business Phone", "Mobile Phone", "E-mail Address", "E-mail 2 Address", "Categories", "Web Page"],
      { firstName: 0, middleName: 1, lastName: 2, name: 3, street: 4, city: 5, postalCode: 6, country: 7, phone: 8, mobile: 9, email: 10, emailSecondary: 11, groups: 12, website: 13 },
    ],
  ])("maps a %s Outlook export's business address and contact columns", (_, titles, mapping) => {
    expect(guessColumnMapping(titles)).toEqual(mapping);
  });

  it.each([
    ["Firmenname", "name"],
    ["Hausnr.", "houseNumber"],
    ["Hausnr", "houseNumber"],
    ["Wohnort", "city"],
    ["Geburtsdatum", "birthday"],
    ["Telefon Geschäft", "phone"],
  ])("maps the German title %j to %s", (title, field) => {
    expect(guessColumnMapping(["Kundennummer", title])).toEqual({ [field]: 1 });
  });

  it("maps a German address list of a company's contacts without help", () => {
    const titles = ["Firmenname", "Anrede", "Vorname", "Nachname", "Strasse", "Hausnr.", "PLZ", "Wohnort", "Geburtsdatum", "Telefon Geschäft", "Telefon privat", "E-Mail"];
    expect(guessColumnMapping(titles)).toEqual({
      name: 0, salutation: 1, firstName: 2, lastName: 3, street: 4, houseNumber: 5, postalCode: 6, city: 7, birthday: 8, phone: 9, phoneSecondary: 10, email: 11,
    });
  });

  it("takes the business address of an Outlook export before the private one, whatever their order", () => {
    expect(guessColumnMapping(["Straße privat", "Ort privat", "Straße geschäftlich", "Ort geschäftlich"])).toEqual({ street: 2, city: 3 });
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

  it.each([
    [" Localité  d´Ort ", "localite d'ort"],
    ["Straße", "strasse"],
    ["STRAẞE geschäftlich", "strasse geschaftlich"],
  ])("normalises the title %j like the matching of names, ß as ss", (title, normalized) => {
    expect(normalizeHeader(title)).toBe(normalized);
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
