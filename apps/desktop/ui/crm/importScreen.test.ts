import { describe, expect, it } from "vitest";
import { guessColumnMapping } from "./importFields";
import { buildImportRows, type ContactImportRow } from "./importRows";
import { entriesToCreate, isPicked, previewCell, previewFields, shownValueMappings } from "./importScreen";
import { NEW_ENTRY } from "./importValues";

const row = (line: number, fields: Partial<ContactImportRow> = {}): ContactImportRow => ({
  line,
  contact: { type: "company", name: `Firma ${line}` },
  problems: [],
  warnings: [],
  newEntries: [],
  ...fields,
});

describe("the lines of an import", () => {
  it.each([
    ["a line without mark goes in", row(2), undefined, undefined, true],
    ["a likely duplicate starts unticked", row(2, { duplicateOf: { number: 4 } }), undefined, undefined, false],
    ["ticking a duplicate takes it", row(2, { duplicateOf: { line: 3 } }), undefined, true, true],
    ["a line with a problem cannot be ticked", row(2, { problems: ["nameMissing"] }), undefined, true, false],
    ["an imported line is not sent again", row(2), { done: true as const, number: 9 }, true, false],
    ["a failed line can go again", row(2), { done: false as const, error: "x" }, undefined, true],
  ])("%s", (_, line, outcome, tick, picked) => {
    expect(isPicked(line, outcome, tick)).toBe(picked);
  });

  it("asks for each entry once, in the order first met", () => {
    const rows = [
      row(2, { newEntries: [{ target: "groups", name: "VIP" }] }),
      row(3, {
        newEntries: [
          { target: "industries", name: "VIP" },
          { target: "groups", name: "VIP" },
          { target: "groups", name: "Neu" },
        ],
      }),
    ];
    expect(entriesToCreate(rows)).toEqual([
      { target: "groups", name: "VIP" },
      { target: "industries", name: "VIP" },
      { target: "groups", name: "Neu" },
    ]);
  });

  it("lays the user's choices over the meanings found", () => {
    const lists = { salutations: [], titles: [], groups: [{ id: "gro-1", name: "VIP", revision: 1 }], industries: [] };
    expect(
      shownValueMappings({ groups: ["VIP", "Neu"], type: ["Firma"] }, lists, {
        groups: { Neu: "" },
        lead: { ja: "true" },
      }),
    ).toEqual({
      type: { Firma: "company" },
      groups: { VIP: "gro-1", Neu: "" },
    });
  });
});

describe("the preview", () => {
  const titles = ["Typ", "Name 1", "Name 2", "Vorname", "Strasse", "Gruppe", "Anrede", "Lead", "Bemerkungen"];
  const mapping = guessColumnMapping(titles);
  const [company, person] = buildImportRows(
    [
      [
        "Firma",
        "Muster AG",
        "Treuhand",
        "",
        "Hauptstrasse 5\nPostfach 12",
        "Kunden, VIP",
        "Herr",
        "ja",
        "Zeile 1 \n Zeile 2",
      ],
      ["Privat", "Muster", "Hans", "Anna", "", "", "Herr", "", ""],
    ],
    mapping,
    {
      type: { Firma: "company", Privat: "person" },
      groups: { Kunden: "gro-1", VIP: NEW_ENTRY },
      salutation: { Herr: "sal-1" },
      lead: { ja: "true" },
    },
    { defaultType: "guess" },
    [],
  );
  const nameOf = (id: string) => ({ "gro-1": "Kunden", "sal-1": "Herr" })[id];

  it.each([
    ["type", "Company", "Person"],
    ["name", "Muster AG", "Muster"],
    ["name2", "Treuhand", ""],
    ["firstName", "", "Anna"],
    ["street", "Hauptstrasse", ""],
    ["houseNumber", "5", ""],
    ["addressAddition", "Postfach 12", ""],
    ["groups", "Kunden, VIP *", ""],
    ["salutation", "", "Herr"],
    ["lead", "Yes", ""],
    ["notes", "Zeile 1 · Zeile 2", ""],
  ] as const)("shows %s of a company and of a person", (field, ofCompany, ofPerson) => {
    expect([previewCell(field, company, mapping, nameOf), previewCell(field, person, mapping, nameOf)]).toEqual([
      ofCompany,
      ofPerson,
    ]);
  });

  it("shows the person's last name under the name column only while no column gives the last name", () => {
    expect(previewCell("name", person, { ...mapping, lastName: 1 }, nameOf)).toBe("");
  });

  it("leaves out an id no list holds", () => {
    expect(previewCell("salutation", person, mapping, () => undefined)).toBe("");
  });

  it("shows the type, the mapped fields and the parts of a split street", () => {
    expect(previewFields([company, person], mapping)).toEqual([
      "type",
      "name",
      "name2",
      "firstName",
      "salutation",
      "street",
      "houseNumber",
      "addressAddition",
      "groups",
      "lead",
      "notes",
    ]);
    expect(previewFields([person], {})).toEqual(["type"]);
  });
});
