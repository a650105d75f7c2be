import { describe, expect, it } from "vitest";
import {
  cleanCell,
  columnLetter,
  distinctMappedValues,
  guessColumnMapping,
  homeAddressColumns,
  normalizeHeader,
  splitCellValues,
  unusedColumns,
} from "./importFields";

describe("guessColumnMapping", () => {
  it.each([
    [
      "a repeated Nom 1 is the name's second line",
      ["Nom 1", "Nom 1", "Prénom", "NPA", "Localité"],
      { name: 0, name2: 1, firstName: 2, postalCode: 3, city: 4 },
    ],
    ["earlier fields win: nom is a last name, nome a first name", ["Nom", "Nome"], { lastName: 0, firstName: 1 }],
    ["each column fills one field: Firma is a company name, not a type", ["Firma", "Typ"], { name: 0, type: 1 }],
    ["the leftmost of equal titles", ["E-Mail", "email", "Mail"], { email: 0 }],
    [
      "ordinal and degree signs and typographic apostrophes",
      ["N° de TVA", "Nº IDE", "Formule d’appel", "Complément d`adresse"],
      { vatNumber: 0, uid: 1, salutation: 2, addressAddition: 3 },
    ],
    [
      "case, accents and blanks ignored",
      ["  TÉLÉPHONE   2 ", "Téléphone", "Bemerkungen"],
      { phoneSecondary: 0, phone: 1, notes: 2 },
    ],
    ["unknown titles stay unmapped", ["Kundennummer", ""], {}],
    ["ß and ss are one spelling", ["Straße", "PLZ"], { street: 0, postalCode: 1 }],
  ])("%s", (_, titles, mapping) => {
    expect(guessColumnMapping(titles)).toEqual(mapping);
  });

  it.each([
    [
      "German",
      [
        "Anrede",
        "Vorname",
        "Weitere Vornamen",
        "Nachname",
        "Suffix",
        "Firma",
        "Abteilung",
        "Position",
        "Straße geschäftlich",
        "Ort geschäftlich",
        "Region geschäftlich",
        "Postleitzahl geschäftlich",
        "Land/Region geschäftlich",
        "Telefon geschäftlich",
        "Mobiltelefon",
        "E-Mail-Adresse",
        "Geburtstag",
        "Notizen",
      ],
      {
        salutation: 0,
        firstName: 1,
        middleName: 2,
        lastName: 3,
        name: 5,
        street: 8,
        city: 9,
        postalCode: 11,
        country: 12,
        phone: 13,
        mobile: 14,
        email: 15,
        birthday: 16,
        notes: 17,
      },
    ],
    [
      "English",
      [
        "First Name",
        "Middle Name",
        "Last Name",
        "Company",
        "Business Street",
        "Business City",
        "Business Postal Code",
        "Business Country/Region",
        "Business Phone",
        "Mobile Phone",
        "E-mail Address",
        "E-mail 2 Address",
        "Categories",
        "Web Page",
      ],
      {
        firstName: 0,
        middleName: 1,
        lastName: 2,
        name: 3,
        street: 4,
        city: 5,
        postalCode: 6,
        country: 7,
        phone: 8,
        mobile: 9,
        email: 10,
        emailSecondary: 11,
        groups: 12,
        website: 13,
      },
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
    const titles = [
      "Firmenname",
      "Anrede",
      "Vorname",
      "Nachname",
      "Strasse",
      "Hausnr.",
      "PLZ",
      "Wohnort",
      "Geburtsdatum",
      "Telefon Geschäft",
      "Telefon privat",
      "E-Mail",
    ];
    expect(guessColumnMapping(titles)).toEqual({
      name: 0,
      salutation: 1,
      firstName: 2,
      lastName: 3,
      street: 4,
      houseNumber: 5,
      postalCode: 6,
      city: 7,
      birthday: 8,
      phone: 9,
      phoneSecondary: 10,
      email: 11,
    });
  });

  it("takes the business address of an Outlook export before the private one, whatever their order", () => {
    expect(guessColumnMapping(["Straße privat", "Ort privat", "Straße geschäftlich", "Ort geschäftlich"])).toEqual({
      street: 2,
      city: 3,
    });
  });

  it.each([
    [
      "German Outlook's empty Ort (a meeting place) gives way to the filled business town",
      ["Vorname", "Nachname", "Ort", "Ort geschäftlich", "Ort privat"],
      [
        ["Anna", "Muster", "", "Bern", ""],
        ["Beat", "Keller", "", "", "Thun"],
      ],
      { firstName: 0, lastName: 1, city: 3 },
    ],
    [
      "a business column empty on every line gives way to the home one",
      ["Firma", "Straße geschäftlich", "Straße privat", "Ort geschäftlich", "Ort privat"],
      [["", "", "Seeweg 1", "", "Spiez"]],
      { name: 0, street: 2, city: 4 },
    ],
    [
      "a placeholder of no date is no value: the first column stays",
      ["Firma", "Geburtstag", "Birthday"],
      [["Alpha AG", "0.0.00", "0/0/00"]],
      { name: 0, birthday: 1 },
    ],
    [
      "a filled column is taken over an empty one of an earlier title",
      ["E-Mail", "E-Mail-Adresse"],
      [["", "anna@muster.example"]],
      { email: 1 },
    ],
    [
      "the home phone is the other phone when the business one has no second",
      ["Telefon geschäftlich", "Telefon geschäftlich 2", "Telefon privat"],
      [["031 111 11 11", "", "033 222 22 22"]],
      { phone: 0, phoneSecondary: 2 },
    ],
  ])("%s", (_, titles, rows, mapping) => {
    expect(guessColumnMapping(titles, rows)).toEqual(mapping);
  });

  it.each([
    [
      "French Outlook",
      [
        "Titre",
        "Prénom",
        "Nom",
        "Société",
        "Rue (bureau)",
        "Ville (bureau)",
        "Code postal (bureau)",
        "Pays/Région (bureau)",
        "Téléphone (bureau)",
        "Tél. mobile",
        "Anniversaire",
        "Adresse de messagerie",
        "Adresse de messagerie 2",
        "Page Web",
      ],
      {
        title: 0,
        firstName: 1,
        lastName: 2,
        name: 3,
        street: 4,
        city: 5,
        postalCode: 6,
        country: 7,
        phone: 8,
        mobile: 9,
        birthday: 10,
        email: 11,
        emailSecondary: 12,
        website: 13,
      },
    ],
    [
      "Google Contacts",
      [
        "First Name",
        "Middle Name",
        "Last Name",
        "Organization Name",
        "Birthday",
        "Notes",
        "E-mail 1 - Label",
        "E-mail 1 - Value",
        "E-mail 2 - Value",
        "Phone 1 - Label",
        "Phone 1 - Value",
        "Phone 2 - Value",
        "Address 1 - Street",
        "Address 1 - City",
        "Address 1 - PO Box",
        "Address 1 - Postal Code",
        "Address 1 - Country",
        "Website 1 - Value",
      ],
      {
        firstName: 0,
        middleName: 1,
        lastName: 2,
        name: 3,
        birthday: 4,
        notes: 5,
        email: 7,
        emailSecondary: 8,
        phone: 10,
        phoneSecondary: 11,
        street: 12,
        city: 13,
        addressAddition: 14,
        postalCode: 15,
        country: 16,
        website: 17,
      },
    ],
    [
      "a vCard converter",
      [
        "First Name",
        "Last Name",
        "Organization",
        "E-mail (work)",
        "E-mail (home)",
        "Phone (work)",
        "Phone (mobile)",
        "Phone (home)",
        "Address (work): Street",
        "Address (work): City",
        "Address (work): Postal Code",
        "Address (work): Country",
        "Address (home): Street",
      ],
      {
        firstName: 0,
        lastName: 1,
        name: 2,
        email: 3,
        emailSecondary: 4,
        phone: 5,
        mobile: 6,
        phoneSecondary: 7,
        street: 8,
        city: 9,
        postalCode: 10,
        country: 11,
      },
    ],
    [
      "Swiss Excel with a first-name column",
      ["Name", "Vorname", "Strasse", "Nr.", "PLZ", "Ort"],
      { lastName: 0, firstName: 1, street: 2, houseNumber: 3, postalCode: 4, city: 5 },
    ],
    [
      "Swiss Excel without one",
      ["Name", "Strasse", "PLZ", "Ort", "Nr."],
      { name: 0, street: 1, postalCode: 2, city: 3 },
    ],
    [
      "French Excel",
      ["Société", "Adresse", "NPA", "Localité", "Courriel", "Téléphone"],
      { name: 0, street: 1, postalCode: 2, city: 3, email: 4, phone: 5 },
    ],
  ])("maps the titles of %s", (_, titles, mapping) => {
    expect(guessColumnMapping(titles)).toEqual(mapping);
  });

  it("maps a repeated name column only once, and other repeats not at all", () => {
    expect(guessColumnMapping(["Name 1", "Name 1", "Name 1", "Ort", "Ort"])).toEqual({ name: 0, name2: 1, city: 3 });
  });
});

describe("homeAddressColumns", () => {
  const titles = [
    "Firma",
    "Straße geschäftlich",
    "Ort geschäftlich",
    "Postleitzahl geschäftlich",
    "Land/Region geschäftlich",
    "Straße privat",
    "Ort privat",
    "Postleitzahl privat",
    "Land/Region privat",
  ];

  it("gives the home columns beside a business address", () => {
    expect(homeAddressColumns(titles, guessColumnMapping(titles))).toEqual({
      street: 5,
      city: 6,
      postalCode: 7,
      country: 8,
    });
  });

  it("gives none that a field takes already", () => {
    const rows = [["", "", "", "", "", "Seeweg 1", "Spiez", "3700", "CH"]];
    const mapping = guessColumnMapping(titles, rows);
    expect(mapping).toMatchObject({ street: 5, city: 6, postalCode: 7, country: 8 });
    expect(homeAddressColumns(titles, mapping)).toEqual({});
  });
});

describe("unusedColumns", () => {
  it("lists the columns that hold a value and no field takes, with their first value", () => {
    const titles = ["Firma", "Abteilung", "Ort", "Jahrestag", "Priorität", ""];
    const rows = [
      ["Alpha AG", "", "", "0.0.00", "Normal", ""],
      ["Beta AG", "Einkauf", " ", "0.0.00", "Hoch", "x"],
    ];
    expect(unusedColumns(titles, rows, [0])).toEqual([
      { column: 1, title: "Abteilung", example: "Einkauf" },
      { column: 4, title: "Priorität", example: "Normal" },
      { column: 5, title: "", example: "x" },
    ]);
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
    expect(distinctMappedValues(rows, { type: 0, groups: 1, city: 2 })).toEqual({
      type: ["Firma", "Privat"],
      groups: ["VIP", "Partner"],
    });
  });
});
