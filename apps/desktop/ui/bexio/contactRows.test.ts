import { describe, expect, it } from "vitest";
import { buildImportRows } from "../crm/importRows";
import { shownValueMappings } from "../crm/importScreen";
import { distinctMappedValues } from "../crm/importFields";
import { bexioContactColumns, bexioContactRows, type BexioContactLookups } from "./contactRows";

const lookups: BexioContactLookups = {
  salutations: [{ id: 1, name: "Herr" }],
  titles: [{ id: 4, name: " Dr. " }],
  groups: [
    { id: 2, name: "VIP; Gold" },
    { id: 3, name: "Partner" },
    { id: 5, name: " ; " },
  ],
  countries: [{ id: 1, iso_3166_alpha2: "CH" }],
  languages: [{ id: 2, iso_639_1: "de" }],
};

/** The named cells of the single row bexio's contact gives. */
function cellsOf(contact: Record<string, unknown>): Record<string, string> {
  const [row] = bexioContactRows([contact], lookups);
  return Object.fromEntries(Object.entries(bexioContactColumns).map(([field, column]) => [field, row[column!]]));
}

describe("bexioContactRows", () => {
  it("gives 24 cells per contact, all empty but type and lead for an empty person", () => {
    const [row] = bexioContactRows([{}], lookups);
    expect(row).toHaveLength(24);
    expect(row.filter((cell) => cell !== "")).toEqual(["person", "false"]);
  });

  it.each([
    [
      "a company's two name lines",
      { contact_type_id: 1, name_1: " Alpha AG ", name_2: "Zweigstelle", salutation_id: 1 },
      { type: "company", name: "Alpha AG", nameAddition: "Zweigstelle", salutation: "", lastName: "" },
    ],
    [
      "a person's names, salutation and title",
      { contact_type_id: 2, name_1: "Muster", name_2: "Hans", salutation_id: 1, title_id: 4 },
      { type: "person", lastName: "Muster", firstName: "Hans", salutation: "Herr", title: "Dr." },
    ],
    [
      "an unknown salutation and title",
      { contact_type_id: 2, salutation_id: 9, title_id: null },
      { salutation: "", title: "" },
    ],
    [
      "the street in its own fields",
      { street_name: "Hauptgasse", house_number: "3", address_addition: "Postfach", address: "Old 1" },
      { street: "Hauptgasse", houseNumber: "3", addressAddition: "Postfach" },
    ],
    [
      "a split address line before the addition",
      { address: "Bahnhofstrasse 12a\nHinterhaus", address_addition: "Postfach" },
      { street: "Bahnhofstrasse", houseNumber: "12a", addressAddition: "Hinterhaus, Postfach" },
    ],
    [
      "an address line without number",
      { address: "Dorfplatz" },
      { street: "Dorfplatz", houseNumber: "", addressAddition: "" },
    ],
    [
      "country and language by id, unknown ones empty",
      { country_id: 1, language_id: 7 },
      { country: "CH", language: "" },
    ],
    [
      "groups by id with their separators blanked",
      { contact_group_ids: "2, 3,x,9,5" },
      { groups: "VIP  Gold, Partner" },
    ],
    ["a lead", { is_lead: true, remarks: " note " }, { lead: "true", notes: "note" }],
    [
      "numbers as bexio may send them",
      { postcode: 3600, city: "Thun", mail: "a@b.ch" },
      { postalCode: "3600", city: "Thun", email: "a@b.ch" },
    ],
  ])("maps %s", (_case, contact, expected) => {
    expect(cellsOf(contact)).toMatchObject(expected);
  });

  it("builds bodies through the contact import, its duplicate rule included", () => {
    const rows = bexioContactRows(
      [
        {
          contact_type_id: 1,
          name_1: "Alpha AG",
          postcode: "3600",
          country_id: 1,
          contact_group_ids: "3",
          is_lead: true,
        },
        { contact_type_id: 2, name_1: "Muster", name_2: "Hans", mail: "hans@muster.ch", language_id: 2 },
      ],
      lookups,
    );
    const lists = {
      salutations: [],
      titles: [],
      industries: [],
      groups: [{ id: "g-1", name: "Partner", revision: 1 }],
    };
    const values = shownValueMappings(distinctMappedValues(rows, bexioContactColumns), lists, {});
    const existing = [
      { id: "c-9", number: 9, type: "person", firstName: "H", lastName: "M", email: "HANS@muster.ch", revision: 1 },
    ] as never[];
    const built = buildImportRows(rows, bexioContactColumns, values, { defaultType: "guess" }, existing);
    expect(built[0]).toMatchObject({
      contact: {
        type: "company",
        name: "Alpha AG",
        groupIds: ["g-1"],
        lead: true,
        address: { postalCode: "3600", country: "CH" },
      },
      problems: [],
    });
    expect(built[0].duplicateOf).toBeUndefined();
    expect(built[1]).toMatchObject({ contact: { type: "person", language: "de" }, duplicateOf: { number: 9 } });
  });

  it("keeps two people of one name and postal code with e-mails of their own apart, as the contact import does", () => {
    const people = [
      { contact_type_id: 2, name_1: "Meier", name_2: "Hans", postcode: "8000", mail: "hans.meier@a.example" },
      { contact_type_id: 2, name_1: "Meier", name_2: "Hans", postcode: "8000", mail: "h.meier@b.example" },
      { contact_type_id: 2, name_1: "Meier", name_2: "Hans", postcode: "8000" },
    ];
    const rows = bexioContactRows(people, lookups);
    const values = shownValueMappings(
      distinctMappedValues(rows, bexioContactColumns),
      { salutations: [], titles: [], industries: [], groups: [] },
      {},
    );
    const built = buildImportRows(rows, bexioContactColumns, values, { defaultType: "guess" }, []);
    expect(built.map((row) => row.duplicateOf)).toEqual([undefined, undefined, { line: 2 }]);
  });
});
