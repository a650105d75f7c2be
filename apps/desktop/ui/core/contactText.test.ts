import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "../i18n";
import type { Contact } from "../records/types";
import { addressLines, contactDisplayName } from "./contactText";

const contact = (fields: Partial<Contact>): Contact => ({
  id: "c1",
  number: 1,
  type: "company",
  revision: 1,
  ...fields,
});

afterEach(() => i18n.changeLanguage("en"));

describe("contactDisplayName", () => {
  it.each([
    [
      "a person by first and last name only",
      contact({ type: "person", firstName: "Anna", middleName: "B.", lastName: "Muster" }),
      "Anna Muster",
    ],
    ["a person with only a last name", contact({ type: "person", lastName: " Muster " }), "Muster"],
    ["a company, trimmed", contact({ name: " Acme AG " }), "Acme AG"],
    ["a company without a name", contact({ name: null }), ""],
    ["a person's name fields ignored on a company", contact({ firstName: "Anna" }), ""],
    [
      "an erased contact by its number",
      contact({ number: 17, name: "Acme AG", erasedAt: "2026-01-01T00:00:00Z" }),
      "Erased contact #17",
    ],
  ])("names %s", (_case, record, expected) => {
    expect(contactDisplayName(record)).toBe(expected);
  });

  it("names an erased contact in the interface language", async () => {
    await i18n.changeLanguage("de");
    expect(contactDisplayName(contact({ number: 17, erasedAt: "2026-01-01T00:00:00Z" }))).toBe(
      "Endgültig gelöschter Kontakt Nr. 17",
    );
  });
});

describe("addressLines", () => {
  const address = {
    street: "Bahnhofstrasse",
    houseNumber: "1",
    addition: "c/o Muster",
    postalCode: "8001",
    city: "Zürich",
    country: "CH",
  };
  it.each([
    ["a home-country address without its country", address, "CH", ["Bahnhofstrasse 1", "c/o Muster", "8001 Zürich"]],
    ["a foreign address with its country", address, "LI", ["Bahnhofstrasse 1", "c/o Muster", "8001 Zürich", "CH"]],
    [
      "an address without number or addition",
      { street: "Hauptgasse", city: "Bern", postalCode: " " },
      "CH",
      ["Hauptgasse", "Bern"],
    ],
    ["an address without a country", { city: "Vaduz", postalCode: "9490", country: null }, "CH", ["9490 Vaduz"]],
    ["no address", null, "CH", []],
  ])("writes %s", (_case, given, home, expected) => {
    expect(addressLines(given, home)).toEqual(expected);
  });
});
