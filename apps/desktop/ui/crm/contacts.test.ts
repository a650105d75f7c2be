import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "../i18n";
import type { Contact } from "../records/types";
import {
  buildContactBody,
  contactMatchesSearch,
  contactToDraft,
  findPossibleDuplicates,
  mailtoHref,
  newContactDraft,
  normalizeForMatch,
  type ContactBody,
  type ContactFormData,
} from "./contacts";

const contact = (fields: Partial<Contact>): Contact => ({
  id: "c1",
  number: 1,
  type: "company",
  revision: 1,
  ...fields,
});

const companyDraft = (fields: Partial<ContactFormData> = {}): ContactFormData => ({
  ...newContactDraft("company", "CH"),
  ...fields,
});

function bodyOf(draft: ContactFormData): ContactBody {
  const result = buildContactBody(draft);
  if ("error" in result) throw new Error(`refused: ${result.error}`);
  return result.body;
}

afterEach(() => i18n.changeLanguage("en"));

describe("normalizeForMatch", () => {
  it.each([
    ["Zürich  AG", "zurich ag"],
    ["  Genève\t\nSA ", "geneve sa"],
    ["Crème Brûlée", "creme brulee"],
    ["ÀÉÎÕÜ", "aeiou"],
    ["", ""],
  ])("%j reads as %j", (text, expected) => {
    expect(normalizeForMatch(text)).toBe(expected);
  });
});

describe("contactMatchesSearch", () => {
  const zurich = contact({
    number: 42,
    name: "Acme AG",
    phone: "079 123 45 67",
    email: "info@acme.ch",
    address: { city: "Zürich", postalCode: "8001" },
  });
  it.each([
    ["zurich", true],
    ["079123", true],
    ["0791234567", true],
    ["acme zur", true],
    ["acme bern", false],
    ["42", true],
    ["8001", true],
    ["INFO@ACME", true],
    ["", true],
    ["   ", true],
    ["nobody", false],
  ])("the search %j finds it: %s", (query, expected) => {
    expect(contactMatchesSearch(zurich, query)).toBe(expected);
  });
});

describe("findPossibleDuplicates", () => {
  const existing = [
    contact({ id: "a", number: 1, name: "muller ag" }),
    contact({ id: "b", number: 2, type: "person", firstName: "Anna", lastName: "Muster", email: "anna@example.ch" }),
    contact({ id: "c", number: 3, name: "Other AG", email: "shared@example.ch", deletedAt: "2026-01-01T00:00:00Z" }),
    contact({ id: "d", number: 4, name: "Fourth AG", emailSecondary: "Second@Example.ch" }),
    contact({ id: "e", number: 5, name: "" }),
  ];
  const ids = (draft: ContactFormData, ownId?: string) =>
    findPossibleDuplicates(draft, existing, ownId).map((found) => found.id);

  it.each<[string, ContactFormData, string | undefined, string[]]>([
    ["a company of the same name, accents and case aside", companyDraft({ name: "Müller AG" }), undefined, ["a"]],
    [
      "a person of the same first and last name",
      { ...newContactDraft("person", "CH"), firstName: "anna", lastName: "muster" },
      undefined,
      ["b"],
    ],
    [
      "the same e-mail, also as the other e-mail",
      companyDraft({ email: "anna@example.ch", emailSecondary: "second@example.ch" }),
      undefined,
      ["b", "d"],
    ],
    ["not a deleted contact of the same e-mail", companyDraft({ email: "shared@example.ch" }), undefined, []],
    ["never the edited contact itself", companyDraft({ name: "Muller AG" }), "a", []],
    ["nothing by an empty name", companyDraft({ name: "  " }), undefined, []],
    [
      "nothing by a person's name on a company draft",
      companyDraft({ firstName: "Anna", lastName: "Muster" }),
      undefined,
      [],
    ],
  ])("finds %s", (_case, draft, ownId, expected) => {
    expect(ids(draft, ownId)).toEqual(expected);
  });
});

describe("contactToDraft", () => {
  it.each<[string, Partial<Contact>, string]>([
    ["no address: the tenant's country", {}, "CH"],
    ["an address without a country: none", { address: { city: "Vaduz" } }, ""],
    ["an address with its country: that one", { address: { city: "Lyon", country: "FR" } }, "FR"],
  ])("presets the main address's country for %s", (_case, fields, expected) => {
    expect(contactToDraft(contact(fields), "CH", "de-CH").address.country).toBe(expected);
  });

  it.each([
    ["de-CH", 250, "2.5"],
    ["fr-CH", 250, "2.5"],
    ["de-CH", 10000, "100"],
  ])("in %s shows the discount %d as %j", (locale, discount, expected) => {
    expect(contactToDraft(contact({ discount }), "CH", locale).discount).toBe(expected);
  });

  it("turns absent values into empty texts and false", () => {
    const draft = contactToDraft(
      contact({ type: "person", firstName: "Anna", email: null, addresses: [{ label: "Billing", city: "Bern" }] }),
      "CH",
      "de-CH",
    );
    expect(draft).toMatchObject({
      type: "person",
      firstName: "Anna",
      email: "",
      lead: false,
      mailHold: false,
      discount: "",
    });
    expect(draft.addresses).toEqual([
      {
        street: "",
        houseNumber: "",
        addition: "",
        postalCode: "",
        city: "Bern",
        country: "",
        label: "Billing",
        recipient: "",
      },
    ]);
  });
});

describe("buildContactBody", () => {
  describe("the country", () => {
    const address = (country: string) => ({ ...newContactDraft("company", "CH").address, city: "Thun", country });
    const further = (country: string) => ({ ...address(country), label: "Lager", recipient: "" });
    it.each<[string, Partial<ContactFormData>, string | undefined]>([
      ["a known code", { address: address("de") }, undefined],
      ["Kosovo", { address: address("XK") }, undefined],
      ["none", { address: address("") }, undefined],
      ["a withdrawn code", { address: address("uk") }, "UK"],
      ["a language's code", { address: address("EL") }, "EL"],
      ["a vehicle sign", { address: address("D") }, "D"],
      ["a name", { address: address("Schweiz") }, "SCHWEIZ"],
      ["a further address's", { addresses: [further("FX")] }, "FX"],
    ])("%s: refused when unknown, naming what is stored", (_case, fields, refused) => {
      const built = buildContactBody(companyDraft(fields));
      if (refused === undefined) expect("body" in built).toBe(true);
      else expect(built).toEqual({ error: "crm.countryInvalid", country: refused });
    });
  });

  describe("the discount", () => {
    it.each([
      ["2,5", 250],
      ["2.5", 250],
      ["100", 10000],
      ["0", 0],
      [" 7 ", 700],
      ["", null],
      // as an invoice line's discount is typed
      ["5%", 500],
      ["5 %", 500],
      ["0.5 %", 50],
    ])("%j sends %j", (typed, expected) => {
      expect(bodyOf(companyDraft({ discount: typed })).discount).toBe(expected);
    });

    it.each(["100.01", "1.234", "-1", "abc", "5%%", "% 5"])("%j is refused and nothing is built", (typed) => {
      expect(buildContactBody(companyDraft({ discount: typed }))).toEqual({ error: "crm.discountInvalid" });
    });
  });

  it("sends a person without any company key", () => {
    const body = bodyOf({
      ...newContactDraft("person", "CH"),
      name: "Kept AG",
      uid: "CHE-1",
      firstName: " Anna ",
      lastName: "Muster",
    });
    for (const key of ["name", "nameAddition", "uid", "vatNumber"]) expect(body).not.toHaveProperty(key);
    expect(body).toMatchObject({
      type: "person",
      firstName: "Anna",
      middleName: null,
      lastName: "Muster",
      salutationId: null,
    });
  });

  it("sends a company without any person key", () => {
    const body = bodyOf(companyDraft({ name: "Acme AG", firstName: "Anna" }));
    for (const key of ["salutationId", "titleId", "firstName", "middleName", "lastName"])
      expect(body).not.toHaveProperty(key);
    expect(body).toMatchObject({ type: "company", name: "Acme AG", uid: null });
  });

  it("sends null for every emptied optional value, so an update clears it", () => {
    expect(bodyOf(companyDraft({ name: "Acme AG", email: "   " }))).toEqual({
      type: "company",
      name: "Acme AG",
      nameAddition: null,
      uid: null,
      vatNumber: null,
      birthday: null,
      email: null,
      emailSecondary: null,
      phone: null,
      phoneSecondary: null,
      mobile: null,
      website: null,
      language: null,
      ownerId: null,
      notes: null,
      address: null,
      addresses: null,
      mailAddress: null,
      billingAddress: null,
      groupIds: null,
      industryIds: null,
      lead: null,
      mailHold: null,
      discount: null,
    });
  });

  it.each<[string, ContactFormData["address"], ContactBody["address"]]>([
    [
      "only a country: no address",
      { street: " ", houseNumber: "", addition: "", postalCode: "", city: "", country: "CH" },
      null,
    ],
    [
      "the non-blank fields, trimmed, the country in capitals",
      {
        street: " Bahnhofstrasse ",
        houseNumber: "1",
        addition: "",
        postalCode: "8001",
        city: "Zürich",
        country: " ch ",
      },
      { street: "Bahnhofstrasse", houseNumber: "1", postalCode: "8001", city: "Zürich", country: "CH" },
    ],
    [
      "only an addition, without a country",
      { street: "", houseNumber: "", addition: "c/o Muster", postalCode: "", city: "", country: "" },
      { addition: "c/o Muster" },
    ],
  ])("sends the main address with %s", (_case, address, expected) => {
    expect(bodyOf(companyDraft({ address })).address).toEqual(expected);
  });

  describe("further addresses and the letter and invoice choices", () => {
    const further = (fields: Partial<ContactFormData["addresses"][number]>) => ({
      ...{
        street: "",
        houseNumber: "",
        addition: "",
        postalCode: "",
        city: "",
        country: "CH",
        label: "",
        recipient: "",
      },
      ...fields,
    });
    const draft = companyDraft({
      addresses: [
        further({ label: " Billing " }),
        further({}),
        further({ label: "Delivery", city: "Bern", country: "ch" }),
        further({ recipient: "Anna" }),
      ],
      mailAddress: "Billing",
      billingAddress: "Removed",
    });

    it("keeps one with only a label or a recipient and drops an empty one", () => {
      expect(bodyOf(draft).addresses).toEqual([
        { label: "Billing", country: "CH" },
        { label: "Delivery", city: "Bern", country: "CH" },
        { recipient: "Anna", country: "CH" },
      ]);
    });

    it.each([
      ["main", "main"],
      ["Billing", "Billing"],
      [" Delivery ", "Delivery"],
      ["Removed", null],
      ["", null],
    ])("sends the choice %j as %j", (choice, expected) => {
      const body = bodyOf({ ...draft, mailAddress: choice, billingAddress: choice });
      expect([body.mailAddress, body.billingAddress]).toEqual([expected, expected]);
    });

    it("sends no further addresses as null", () => {
      expect(bodyOf(companyDraft({ addresses: [further({})] })).addresses).toBeNull();
    });
  });

  it("sends chosen lists and set flags, and true only", () => {
    const body = bodyOf(companyDraft({ groupIds: ["g1"], industryIds: [], lead: true, mailHold: false }));
    expect(body).toMatchObject({ groupIds: ["g1"], industryIds: null, lead: true, mailHold: null });
  });
});

describe("mailtoHref", () => {
  // The URL parser of the platform reads the link as the mail program gets it.
  it.each([
    "buchhaltung#2?x@brunner.example",
    "a%20b@example.ch",
    "info@müller.example",
    "plain@example.ch",
    "no-at-sign",
  ])("hands %s to the mail program whole, with no fragment or query", (email) => {
    const url = new URL(mailtoHref(email));
    expect(url.protocol).toBe("mailto:");
    expect(url.hash).toBe("");
    expect(url.search).toBe("");
    expect(decodeURIComponent(url.pathname)).toBe(email);
  });
});
