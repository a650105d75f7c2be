import { describe, expect, it } from "vitest";
import { companyBody, companyFormChanged, companyToForm, ibanKind } from "./companyForm";

describe("ibanKind", () => {
  it.each([
    ["CH44 3199 9123 0008 8901 2", "qrr"],
    ["CH93 0076 2011 6238 5295 7", "scor"],
    ["DE89 3704 0044 0532 0130 00", "none"],
    ["", undefined],
    [" \t ", undefined],
    ["ch44\u00a03199 9123 0008 8901 2", "qrr"],
    ["LI21 3000 0000 0000 0000 0", "qrr"],
    ["CH56 3200 0000 0000 0000 0", "scor"],
    ["CH44 3199", "scor"],
    ["CH44 3199A 123", "scor"],
    ["CH", "scor"],
    ["FR", "none"],
  ])("reads %j as %j", (text, kind) => {
    expect(ibanKind(text)).toBe(kind);
  });
});

describe("companyToForm", () => {
  it("writes the IBAN in blocks of four and takes every other value as it is", () => {
    const company = {
      address: { street: "Bahnhofstrasse", houseNumber: "12", postalCode: "3600", city: "Thun", country: "LI" },
      vatNumber: "CHE-123.456.789 MWST",
      iban: "CH9300762011623852957",
      email: "buero@alpenblick.example",
      phone: "+41 33 000 00 00",
      website: "alpenblick.example",
    };
    expect(companyToForm(company, "CH")).toEqual({
      street: "Bahnhofstrasse",
      houseNumber: "12",
      postalCode: "3600",
      city: "Thun",
      country: "LI",
      vatNumber: "CHE-123.456.789 MWST",
      iban: "CH93 0076 2011 6238 5295 7",
      email: "buero@alpenblick.example",
      phone: "+41 33 000 00 00",
      website: "alpenblick.example",
    });
  });

  const blank = {
    street: "",
    houseNumber: "",
    postalCode: "",
    city: "",
    country: "",
    vatNumber: "",
    iban: "",
    email: "",
    phone: "",
    website: "",
  };

  it.each([
    ["no details", undefined],
    ["null details", null],
    ["details without values", { address: null, iban: null, email: null }],
    ["an address with an empty country", { address: { country: "" } }],
  ])("starts %s empty, with the tenant's country", (_name, company) => {
    expect(companyToForm(company, "CH")).toEqual({ ...blank, country: "CH" });
  });

  it("leaves the country empty when neither the address nor the tenant has one", () => {
    expect(companyToForm(undefined, undefined)).toEqual(blank);
  });

  it("rewrites an IBAN typed in uneven blocks", () => {
    expect(companyToForm({ iban: "CH44 31999123 0008 89012" }, "CH").iban).toBe("CH44 3199 9123 0008 8901 2");
  });
});

describe("companyFormChanged", () => {
  const tenant = { country: "CH", company: { address: { city: "Thun" }, iban: "CH9300762011623852957" } };

  it("is unchanged for the tenant's own details, the IBAN in blocks included", () => {
    expect(companyFormChanged(companyToForm(tenant.company, "CH"), tenant)).toBe(false);
  });

  it.each([
    ["city", "Bern"],
    ["country", "ch"],
    ["iban", "CH9300762011623852957"],
    ["website", " "],
  ] as const)("is changed when the %s differs", (field, value) => {
    expect(companyFormChanged({ ...companyToForm(tenant.company, "CH"), [field]: value }, tenant)).toBe(true);
  });
});

describe("companyBody", () => {
  it("sends the country trimmed and upper-cased, the IBAN upper case without blanks, everything else as typed", () => {
    const form = {
      ...companyToForm(undefined, ""),
      street: " Seestrasse ",
      city: "Spiez",
      country: " li ",
      iban: " ch44 3199 9123\t0008 8901 2",
      email: "",
    };
    expect(companyBody(form)).toEqual({
      company: {
        address: { street: " Seestrasse ", houseNumber: "", postalCode: "", city: "Spiez", country: "LI" },
        vatNumber: "",
        iban: "CH4431999123000889012",
        email: "",
        phone: "",
        website: "",
      },
    });
  });
});
