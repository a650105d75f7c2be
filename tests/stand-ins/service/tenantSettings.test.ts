// The stand-in's company settings that the settings screen leans on: each change is checked,
// applied and answered with the whole tenant.
import { beforeEach, describe, expect, it } from "vitest";
import { call } from "./testCall";

const putSettings = (body: unknown, token?: string) => call("PUT", "/v1/core/tenant/settings", body, token);

beforeEach(async () => {
  await call("POST", "/__control/reset");
});

describe("the company settings", () => {
  it("switches the VAT registration and answers the whole tenant", async () => {
    const answer = await putSettings({ vatRegistered: false });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({
      name: "Alpenblick Schreinerei GmbH",
      vatRegistered: false,
      modules: ["crm", "billing", "accounting"],
      company: { iban: "CH93 0076 2011 6238 5295 7" },
    });
    expect((await call("GET", "/v1/core/me")).body.tenant).toEqual(answer.body);
  });

  it("replaces the company details whole", async () => {
    const company = {
      address: { street: "Seestrasse", houseNumber: "", postalCode: "3700", city: "Spiez", country: "CH" },
      vatNumber: "",
      iban: "CH44 3199 9123 0008 8901 2",
      email: "",
      phone: "",
      website: "",
    };
    const answer = await putSettings({ company });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ name: "Alpenblick Schreinerei GmbH", vatRegistered: true, company });
    expect(answer.body.company).toEqual(company);
  });

  it.each([
    ["a VAT registration that is no yes or no", { vatRegistered: "yes" }, "core.invalidSetting.vatRegistered"],
    ["company details that are no object", { company: "Alpenblick" }, "core.invalidSetting.company"],
    ["a country that is no code", { company: { address: { country: "Schweiz" } } }, "core.invalidSetting.address"],
    ["a lower-case country", { company: { address: { country: "ch" } } }, "core.invalidSetting.address"],
    [
      "an IBAN with a wrong check digit",
      { company: { iban: "CH94 0076 2011 6238 5295 7" } },
      "core.invalidSetting.iban",
    ],
    ["an IBAN that is no IBAN", { company: { iban: "12345" } }, "core.invalidSetting.iban"],
  ])("refuses %s and keeps the tenant", async (_name, body, code) => {
    expect(await putSettings(body)).toMatchObject({ status: 400, body: { error: code } });
    expect((await call("GET", "/v1/core/me")).body.tenant).toMatchObject({
      vatRegistered: true,
      company: { iban: "CH93 0076 2011 6238 5295 7", address: { country: "CH" } },
    });
  });

  it("takes foreign IBANs and empty values", async () => {
    const answer = await putSettings({ company: { address: { country: "" }, iban: "DE89 3704 0044 0532 0130 00" } });
    expect(answer.status).toBe(200);
  });

  it("lets administrators only change them", async () => {
    expect(await putSettings({ vatRegistered: false }, "token-beat")).toMatchObject({
      status: 403,
      body: { error: "common.forbidden" },
    });
  });
});
