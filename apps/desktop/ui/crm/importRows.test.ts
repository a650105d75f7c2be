import { describe, expect, it } from "vitest";
import type { Contact } from "../records/types";
import { readCsv } from "./csvImport";
import { guessColumnMapping, homeAddressColumns } from "./importFields";
import { buildImportRows, isSameContact, splitStreetLine, type DefaultType } from "./importRows";
import { NEW_ENTRY, type ValueMappings } from "./importValues";

describe("splitStreetLine", () => {
  it.each([
    ["Bahnhofstrasse 12a", { street: "Bahnhofstrasse", houseNumber: "12a" }],
    ["Rue du Lac 3 bis", { street: "Rue du Lac", houseNumber: "3 bis" }],
    ["Via Cantonale 7 TER", { street: "Via Cantonale", houseNumber: "7 TER" }],
    ["Postfach", { street: "Postfach" }],
    ["Route 66 Nord", { street: "Route 66 Nord" }],
    [
      "Hauptstrasse 5\r\n Postfach 12 \n\nc/o Muster",
      { street: "Hauptstrasse", houseNumber: "5", addition: "Postfach 12, c/o Muster" },
    ],
    ["", { street: "" }],
  ])("%j", (text, parts) => {
    expect(splitStreetLine(text)).toEqual(parts);
  });
});

const contact = (fields: Partial<Contact> & Pick<Contact, "number" | "type">): Contact => ({
  id: `c-${fields.number}`,
  revision: 1,
  ...fields,
});

/** Builds the rows of a sheet whose first row holds the titles. */
function build(
  sheet: string[][],
  values: ValueMappings = {},
  defaultType: DefaultType = "guess",
  existing: Contact[] = [],
) {
  const [titles, ...rows] = sheet;
  return buildImportRows(rows, guessColumnMapping(titles), values, { defaultType }, existing);
}

describe("buildImportRows", () => {
  it("builds a company of a German list's titles with its name, address, founding date and phone", () => {
    const [row] = build([
      ["Firmenname", "Strasse", "Hausnr.", "PLZ", "Wohnort", "Geburtsdatum", "Telefon Geschäft"],
      ["Sägerei Küng AG", "Dorfstrasse", "7", "3714", "Frutigen", "01.04.1962", "033 671 11 11"],
    ]);
    expect(row).toEqual({
      line: 2,
      contact: {
        type: "company",
        name: "Sägerei Küng AG",
        birthday: "1962-04-01",
        address: { street: "Dorfstrasse", houseNumber: "7", postalCode: "3714", city: "Frutigen" },
        phone: "033 671 11 11",
      },
      problems: [],
      warnings: [],
      newEntries: [],
    });
  });

  it("builds a company from a bexio-like line, with numbers, list values and the split street", () => {
    const [row] = build(
      [
        [
          "Type de contact",
          "Nom 1",
          "Nom 2",
          "Adresse",
          "NPA",
          "Localité",
          "Pays",
          "Téléphone",
          "Catégorie",
          "Formule d'appel",
          "Lead",
          "Remarques",
        ],
        [
          "Entreprise",
          "Muster AG",
          "Treuhand",
          "'Bahnhofstrasse 12a",
          "3000",
          "Bern",
          "Schweiz",
          "'0041 31 123 45 67",
          "VIP; Kunden",
          "Herr",
          "oui",
          "' Zeile 1\n  Zeile 2 ",
        ],
      ],
      {
        type: { Entreprise: "company" },
        country: { Schweiz: "CH" },
        groups: { VIP: NEW_ENTRY, Kunden: "gro-1" },
        salutation: { Herr: "sal-1" },
        lead: { oui: "true" },
      },
    );
    expect(row).toEqual({
      line: 2,
      contact: {
        type: "company",
        name: "Muster AG",
        nameAddition: "Treuhand",
        groupIds: ["gro-1"],
        address: { street: "Bahnhofstrasse", houseNumber: "12a", postalCode: "3000", city: "Bern", country: "CH" },
        phone: "0041 31 123 45 67",
        lead: true,
        notes: "Zeile 1\n  Zeile 2",
      },
      problems: [],
      warnings: [],
      newEntries: [{ target: "groups", name: "VIP" }],
    });
  });

  it("takes a person's salutation, title and name from the name columns when there are no name fields of their own", () => {
    const [row] = build(
      [
        ["Typ", "Name 1", "Name 2", "Anrede", "Titel", "Geburtstag", "Sprache"],
        ["Privat", "Muster", "Anna", "Frau", "Dr.", "5.3.1970", "Deutsch"],
      ],
      {
        type: { Privat: "person" },
        salutation: { Frau: NEW_ENTRY },
        title: { "Dr.": "tit-1" },
        language: { Deutsch: "de" },
      },
    );
    expect(row.contact).toEqual({
      type: "person",
      lastName: "Muster",
      firstName: "Anna",
      titleId: "tit-1",
      birthday: "1970-03-05",
      language: "de",
    });
    expect(row.newEntries).toEqual([{ target: "salutation", name: "Frau" }]);
  });

  it.each<[string, string[][], DefaultType, ValueMappings, object]>([
    [
      "a type column with an empty cell has no guessing",
      [
        ["Typ", "Name 1"],
        ["", "Muster AG"],
      ],
      "company",
      {},
      { type: "person", lastName: "Muster AG" },
    ],
    [
      "a type column with an unknown value",
      [
        ["Typ", "Nachname"],
        ["Verein", "Muster"],
      ],
      "guess",
      { type: { Verein: "" } },
      { type: "person", lastName: "Muster" },
    ],
  ])("%s: typeMissing", (_, sheet, defaultType, values, body) => {
    const [row] = build(sheet, values, defaultType);
    expect(row.contact).toEqual(body);
    expect(row.problems).toEqual(["typeMissing"]);
  });

  it.each<[DefaultType, string[], object]>([
    ["guess", ["Muster AG", "", ""], { type: "company", name: "Muster AG" }],
    ["guess", ["", "Anna", "Muster"], { type: "person", firstName: "Anna", lastName: "Muster" }],
    ["person", ["Muster", "", ""], { type: "person", lastName: "Muster" }],
    ["company", ["", "", "Muster"], { type: "company", name: "Muster" }],
  ])("the default type %s decides without a type column", (defaultType, cells, body) => {
    const [row] = build([["Firma", "Vorname", "Nachname"], cells], {}, defaultType);
    expect(row.contact).toEqual(body);
    expect(row.problems).toEqual([]);
  });

  it("notes each problem once, in the order of the steps, keeps the invalid e-mail and leaves the unreadable date empty", () => {
    const [row] = build(
      [
        ["Typ", "Firma", "Geburtstag", "Land", "E-Mail", "E-Mail 2"],
        ["Firma", "", "31.04.2024", "Atlantis", "anna(at)muster.example", "x y@z"],
      ],
      { type: { Firma: "company" }, country: { Atlantis: "" } },
    );
    expect(row.problems).toEqual(["nameMissing", "countryUnknown", "emailInvalid"]);
    expect(row.warnings).toEqual(["dateInvalid"]);
    expect(row.contact).toEqual({ type: "company", email: "anna(at)muster.example", emailSecondary: "x y@z" });
  });

  it("marks the line that an unclosed quote runs on in, though its name and type are there", () => {
    const {
      rows: [titles, ...data],
      unclosedQuoteRow,
    } = readCsv('Firma;Notizen\nAlpha AG;ok\nBeta AG;"sagt ""hallo\nGamma AG;x\n');
    const rows = buildImportRows(
      data,
      guessColumnMapping(titles),
      {},
      { defaultType: "guess", unclosedQuoteRow: unclosedQuoteRow! - 1 },
      [],
    );
    expect(rows.map((row) => [row.contact.name, row.problems])).toEqual([
      ["Alpha AG", []],
      ["Beta AG", ["quoteUnclosed"]],
    ]);
  });

  it.each<[string, string[][], object | undefined]>([
    [
      "with a house-number column the street cell stays whole",
      [
        ["Strasse", "Hausnummer"],
        ["Hauptstrasse 5\nPostfach 12", ""],
      ],
      { street: "Hauptstrasse 5\nPostfach 12" },
    ],
    [
      "a house-number cell replaces the split number",
      [
        ["Strasse", "Hausnummer", "Adresszusatz"],
        ["Hauptstrasse", "7", "c/o Muster"],
      ],
      { street: "Hauptstrasse", houseNumber: "7", addition: "c/o Muster" },
    ],
    [
      "an address addition replaces the street's further lines",
      [
        ["Strasse", "Postfach"],
        ["Hauptstrasse 5\nPostfach 12", "Postfach 99"],
      ],
      { street: "Hauptstrasse", houseNumber: "5", addition: "Postfach 99" },
    ],
    ["a country alone gives no address", [["Land"], ["CH"]], undefined],
    [
      "a blank street after its apostrophe",
      [
        ["Strasse", "Ort"],
        [" ' ", "Bern"],
      ],
      { city: "Bern" },
    ],
  ])("address: %s", (_, sheet, address) => {
    const [titles, cells] = sheet;
    const [row] = build(
      [
        ["Firma", ...titles],
        ["Muster AG", ...cells],
      ],
      { country: { CH: "CH" } },
    );
    expect(row.contact.address).toEqual(address);
  });
});

describe("the home address", () => {
  const titles = [
    "Vorname",
    "Nachname",
    "Straße geschäftlich",
    "Ort geschäftlich",
    "Postleitzahl geschäftlich",
    "Land/Region geschäftlich",
    "Straße privat",
    "Ort privat",
    "Postleitzahl privat",
    "Land/Region privat",
  ];
  const lines = [
    ["Anna", "Muster", "Bundesplatz 3", "Bern", "3003", "Schweiz", "Seeweg 1", "Spiez", "3700", "Schweiz"],
    ["Beat", "Keller", "", "", "", "", "Dorfstrasse 7a", "Frutigen", "3714", "Schweiz"],
    ["Claire", "Dubois", "", "", "", "Schweiz", "Rue du Lac 4", "Lausanne", "1003", ""],
    ["Dora", "Huber", "", "", "", "", "", "", "", ""],
  ];

  it("is taken on each line whose business address is empty, with its country or else the business one", () => {
    const mapping = guessColumnMapping(titles, lines);
    const rows = buildImportRows(
      lines,
      mapping,
      { country: { Schweiz: "CH" } },
      { defaultType: "guess", homeAddress: homeAddressColumns(titles, mapping) },
      [],
    );
    expect(rows.map((row) => [row.contact.address, row.problems])).toEqual([
      [{ street: "Bundesplatz", houseNumber: "3", postalCode: "3003", city: "Bern", country: "CH" }, []],
      [{ street: "Dorfstrasse", houseNumber: "7a", postalCode: "3714", city: "Frutigen", country: "CH" }, []],
      [{ street: "Rue du Lac", houseNumber: "4", postalCode: "1003", city: "Lausanne", country: "CH" }, []],
      [undefined, []],
    ]);
  });
});

describe("dates", () => {
  it.each([
    ["German Outlook", ["17.5.1980", "0.0.00"], ["1980-05-17", undefined]],
    [
      "Outlook.com, whose days above 12 show the month first",
      ["5/17/1980", "0/0/00", "3/4/1975"],
      ["1980-05-17", undefined, "1975-03-04"],
    ],
    [
      "French Outlook, whose days above 12 show the day first",
      ["17/5/1980", "0/0/00", "3/4/1975"],
      ["1980-05-17", undefined, "1975-04-03"],
    ],
    ["Google, with a birthday without its year", ["1980-05-17", "--05-17"], ["1980-05-17", undefined]],
  ])("of %s are read for the whole column", (_, birthdays, read) => {
    const rows = build([["Firma", "Geburtstag"], ...birthdays.map((birthday, index) => [`Firma ${index}`, birthday])]);
    expect(rows.map((row) => row.contact.birthday)).toEqual(read);
    expect(rows.flatMap((row) => [...row.problems, ...row.warnings])).toEqual([]);
  });

  it("leaves an unreadable one empty and says so, and the line goes in", () => {
    const [row] = build([
      ["Firma", "Geburtstag"],
      ["Alpha AG", "17. Mai 1980"],
    ]);
    expect(row).toMatchObject({
      contact: { type: "company", name: "Alpha AG" },
      problems: [],
      warnings: ["dateInvalid"],
    });
    expect(row.contact.birthday).toBeUndefined();
  });
});

describe("duplicates", () => {
  const existing = [
    contact({ number: 7, type: "company", name: "Alpha AG", email: "info@alpha.example" }),
    contact({ number: 8, type: "person", firstName: "Zoé", lastName: "Müller", address: { postalCode: "3000" } }),
    contact({
      number: 9,
      type: "company",
      name: "Gone AG",
      email: "gone@example.ch",
      deletedAt: "2024-01-01T00:00:00Z",
    }),
  ];
  const sheet = [
    ["Firma", "Vorname", "Nachname", "PLZ", "E-Mail", "E-Mail 2"],
    ["Beta AG", "", "", "8000", "", "INFO@ALPHA.example"], // line 2: e-mail of no. 7
    ["", "Zoe", "Muller", "3000", "", ""], // line 3: name and postal code of no. 8
    ["", "Zoé", "Müller", "3001", "", ""], // line 4: another postal code
    ["Gone AG", "", "", "", "gone@example.ch", ""], // line 5: only a deleted contact shares it
    ["Gamma AG", "", "", "", "", ""], // line 6
    ["gamma ag", "", "", "", "", ""], // line 7: like line 6, neither has a postal code
    ["Delta AG", "", "", "", "bad-mail", ""], // line 8: has a problem
    ["Delta AG", "", "", "", "", ""], // line 9: not like line 8
    ["gone ag", "", "", "", "", ""], // line 10: like line 5
  ];

  it("marks the first live contact, else the first earlier line without problems", () => {
    const rows = build(sheet, {}, "guess", existing);
    expect(rows.map((row) => [row.line, row.duplicateOf])).toEqual([
      [2, { number: 7 }],
      [3, { number: 8 }],
      [4, undefined],
      [5, undefined],
      [6, undefined],
      [7, { line: 6 }],
      [8, undefined],
      [9, undefined],
      [10, { line: 5 }],
    ]);
  });

  it("counts people of one name and postal code with e-mails of their own as different, in the index as in the rule", () => {
    const rows = build(
      [
        ["Vorname", "Nachname", "PLZ", "E-Mail"],
        ["Hans", "Meier", "8000", "hans.meier@a.example"], // line 2
        ["Hans", "Meier", "8000", "h.meier@b.example"], // line 3: another Hans Meier
        ["Hans", "Meier", "8000", ""], // line 4: like line 2
        ["Hans", "Meier", "8000", "HANS.MEIER@a.example"], // line 5: line 2 again
        ["Anna", "Muster", "3000", "anna@c.example"], // line 6: the existing no. 4 has no e-mail
      ],
      {},
      "guess",
      [contact({ number: 4, type: "person", firstName: "Anna", lastName: "Muster", address: { postalCode: "3000" } })],
    );
    expect(rows.map((row) => row.duplicateOf)).toEqual([undefined, undefined, { line: 2 }, { line: 2 }, { number: 4 }]);
    expect(isSameContact(rows[0].contact, rows[1].contact)).toBe(false);
  });

  it("prefers the earliest contact when the e-mail and the name point to different ones", () => {
    const [row] = build(
      [
        ["Firma", "E-Mail"],
        ["Alpha AG", "anna@beta.example"],
      ],
      {},
      "guess",
      [
        contact({ number: 3, type: "company", name: "Beta AG", email: "anna@beta.example" }),
        contact({ number: 2, type: "company", name: "Alpha AG" }),
      ],
    );
    expect(row.duplicateOf).toEqual({ number: 3 });
  });

  it.each<[string, Partial<Contact>, Partial<Contact>, boolean]>([
    [
      "same e-mail in either field, case and accents ignored",
      { email: "Anna@Muster.example" },
      { emailSecondary: "anna@müster.example" },
      true,
    ],
    ["same name, both without postal code", { name: "Muster AG" }, { name: "MUSTER  AG" }, true],
    [
      "same name, different postal code",
      { name: "Muster AG", address: { postalCode: "3000" } },
      { name: "Muster AG", address: { postalCode: "3001" } },
      false,
    ],
    ["no name and no e-mail", {}, {}, false],
    [
      "same name and postal code, different e-mails",
      { name: "Muster AG", email: "anna@muster.example" },
      { name: "Muster AG", email: "beat@muster.example" },
      false,
    ],
    [
      "same name and postal code, an e-mail on one side only",
      { name: "Muster AG", email: "anna@muster.example" },
      { name: "Muster AG" },
      true,
    ],
    [
      "same name, one shared e-mail among different ones",
      { name: "Muster AG", email: "a@muster.example", emailSecondary: "b@muster.example" },
      { name: "Muster AG", email: "c@muster.example", emailSecondary: "B@muster.example" },
      true,
    ],
  ])("isSameContact: %s", (_, a, b, same) => {
    expect(isSameContact({ type: "company", ...a }, { type: "company", ...b })).toBe(same);
  });
});
