import { beforeEach, describe, expect, it, vi } from "vitest";
import { assistantGet } from "./assistantGet";
import { contactTool, searchContactsTool } from "./contactTools";
import { asSent, books, readFrom } from "../../../../tests/support/toolFixture";

vi.mock("./assistantGet", () => ({ assistantGet: vi.fn() }));

beforeEach(() => {
  vi.mocked(assistantGet).mockImplementation(readFrom(books));
});

describe("search_contacts", () => {
  it.each([
    ["a name in capitals", { text: "MÜLLER" }, ["c-2", "c-3"]],
    ["every word: a name and a city", { text: "müller  thun" }, ["c-3"]],
    ["the business number", { text: "che-111" }, ["c-1"]],
    ["a mobile number's part", { text: "79 000" }, ["c-1"]],
    ["an email address", { text: "maria@" }, ["c-2"]],
    ["no text", {}, ["c-1", "c-2", "c-3"]],
  ])("finds by %s, in the service's order", async (_case, args, ids) => {
    const result = await searchContactsTool(args);
    expect(result.contacts.map((contact) => contact.id)).toEqual(ids);
  });

  // A name composed (NFC: "ä" one code point) or decomposed (NFD: "a" and U+0308), on either side.
  it.each([
    ["NFC", "Sägerei Küng AG", "sägerei", ["c-9"]],
    ["NFC", "Sägerei Küng AG", "sägerei".normalize("NFD"), ["c-9"]],
    ["NFD", "Sägerei Küng AG".normalize("NFD"), "KÜNG", ["c-9"]],
    ["NFD", "Sägerei Küng AG".normalize("NFD"), "küng".normalize("NFD"), ["c-9"]],
    ["NFC", "Sägerei Küng AG", "sagerei", []],
    ["NFD", "Sägerei Küng AG".normalize("NFD"), "kung", []],
  ])("finds a name in %s by %j: %j", async (_form, name, text, ids) => {
    vi.mocked(assistantGet).mockImplementation(
      readFrom({ ...books, "/crm/contacts": [{ id: "c-9", number: 9, type: "company", name, revision: 1 }] }),
    );
    const result = await searchContactsTool({ text });
    expect(result.contacts.map((contact) => contact.id)).toEqual(ids);
  });

  it("counts all it found, shows the limit's worth, with the mobile where the phone is empty", async () => {
    expect(asSent(await searchContactsTool({ text: "thun", limit: 1 }))).toEqual({
      found: 2,
      shown: 1,
      contacts: [
        {
          id: "c-1",
          number: 1,
          type: "company",
          name: "Bergbahnen Thun AG",
          email: "info@bergbahnen.example",
          phone: "+41 79 000 00 01",
          city: "Thun",
        },
      ],
    });
  });
});

describe("contact", () => {
  it("answers a person's record without its revision and change marks, the name built at the end", async () => {
    const record = asSent(await contactTool({ id: "c-2" }));
    expect(record).toEqual({
      id: "c-2",
      number: 2,
      type: "person",
      firstName: "Maria",
      lastName: "Müller",
      email: "maria@example.ch",
      phone: "+41 33 111 11 11",
      address: { city: "Spiez" },
      name: "Maria Müller",
    });
    expect(Object.keys(record).at(-1)).toBe("name");
  });
});
