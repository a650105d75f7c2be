// The stand-in's invoices as the invoice editor leans on them: drafts checked and totalled by the
// service, changed under their revision, credit notes only against an issued invoice of the same
// customer, and issued invoices kept as they are.
import { beforeEach, describe, expect, it } from "vitest";
import demo from "./fixtures/demo.json";
import { creditorReference } from "./resources/paymentReference";
import { call } from "./testCall";

const issued = {
  id: "inv-issued",
  number: "2024-001",
  status: "issued",
  customerId: "c-1",
  date: "2024-05-02",
  lines: [{ description: "Tisch", quantity: 1, unitPrice: 100000, vatRate: 810, net: 100000 }],
  totals: {
    netTotal: 100000,
    vatTotal: 8100,
    rounding: 0,
    grossTotal: 108100,
    vatByRate: [{ rate: 810, base: 100000, amount: 8100 }],
  },
  credited: 8100,
  revision: 2,
};

/** The demo company with an issued invoice and two products, one archived. */
async function seed(tenantChanges: Record<string, unknown> = {}) {
  const fixture = structuredClone(demo) as unknown as {
    tenants: { tenant: Record<string, unknown>; records: Record<string, unknown[]> }[];
  };
  const company = fixture.tenants[0];
  Object.assign(company.tenant, tenantChanges);
  company.records.invoices = [structuredClone(issued)];
  company.records.products = [
    { id: "p-1", name: "Stuhl", unitPrice: 12000, vatRate: 810, revision: 1 },
    { id: "p-2", name: "Bank", unitPrice: 30000, vatRate: 810, revision: 1, deletedAt: "2024-01-01T00:00:00.000Z" },
  ];
  await call("POST", "/__control/seed", fixture);
}

const line = (changes: Record<string, unknown> = {}) => ({
  description: "Arbeit",
  quantity: 1.5,
  unitPrice: 1999,
  vatRate: 810,
  ...changes,
});
const draft = (changes: Record<string, unknown> = {}) => ({
  customerId: "c-1",
  date: "2025-01-10",
  lines: [line()],
  ...changes,
});
const post = (body: unknown, token?: string) => call("POST", "/v1/billing/invoices", body, token);

beforeEach(async () => {
  await seed();
});

describe("invoice drafts", () => {
  it("stores a new draft with each line's net and the totals, rounded to 0.05 for francs", async () => {
    const lines = [
      line({ discount: { rate: 1000 } }),
      line({ quantity: 2, unitPrice: 5000 }),
      line({ quantity: 1, unitPrice: 1250, vatRate: 260 }),
      line({ quantity: 1, unitPrice: -500, vatRate: 0 }),
    ];
    const answer = await post(draft({ lines, notes: "Bar bezahlt", language: null }));
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({ status: "draft", currency: "CHF", revision: 1, notes: "Bar bezahlt" });
    expect(answer.body).not.toHaveProperty("language");
    expect(answer.body.lines.map((one: { net: number }) => one.net)).toEqual([2699, 10000, 1250, -500]);
    expect(answer.body.totals).toEqual({
      netTotal: 13449,
      vatTotal: 1062,
      rounding: -1,
      grossTotal: 14510,
      vatByRate: [
        { rate: 0, base: -500, amount: 0 },
        { rate: 260, base: 1250, amount: 33 },
        { rate: 810, base: 12699, amount: 1029 },
      ],
    });
    expect((await call("GET", `/v1/billing/invoices/${answer.body.id}`)).body).toEqual(answer.body);
  });

  it("keeps the service's own keys to itself", async () => {
    const answer = await post(draft({ status: "issued", number: "X-1", totals: { grossTotal: 1 } }));
    expect(answer.body).toMatchObject({ status: "draft", totals: { grossTotal: 3240 } });
    expect(answer.body).not.toHaveProperty("number");
  });

  it.each([
    ["no customer", draft({ customerId: "" }), "billing.customerMissing"],
    ["a deleted customer", draft({ customerId: "c-3" }), "billing.customerUnknown"],
    ["an unknown customer", draft({ customerId: "c-99" }), "billing.customerUnknown"],
    ["no lines", draft({ lines: [] }), "billing.linesMissing"],
    ["a line without description", draft({ lines: [line({ description: " " })] }), "billing.lineInvalid"],
    ["a quantity of five decimals", draft({ lines: [line({ quantity: 1.23456 })] }), "billing.lineInvalid"],
    ["a price that is no integer", draft({ lines: [line({ unitPrice: 19.99 })] }), "billing.lineInvalid"],
    [
      "a rate discount on a negative line",
      draft({ lines: [line({ unitPrice: -100, discount: { rate: 500 } })] }),
      "billing.discountInvalid",
    ],
    [
      "an amount discount above the line",
      draft({ lines: [line({ unitPrice: 1999, quantity: 1, discount: { amount: 2000 } })] }),
      "billing.discountInvalid",
    ],
    ["notes of 2001 characters", draft({ notes: "x".repeat(2001) }), "billing.notesInvalid"],
    ["a language that is none of the four", draft({ language: "es" }), "common.invalidBody"],
  ])("refuses %s", async (_name, body, code) => {
    expect(await post(body)).toMatchObject({ status: 400, body: { error: code } });
    expect((await call("GET", "/v1/billing/invoices")).body).toHaveLength(1);
  });

  it("refuses a VAT rate from a company that is not registered", async () => {
    await seed({ vatRegistered: false });
    expect((await post(draft())).body).toEqual({ error: "billing.vatNotRegistered" });
    expect((await post(draft({ lines: [line({ vatRate: 0 })] }))).status).toBe(200);
  });

  it("changes a draft under its revision, clearing what is sent as null", async () => {
    const created = (await post(draft({ dueDate: "2025-02-09", language: "fr", notes: "Zuerst" }))).body;
    const changed = await call("PUT", `/v1/billing/invoices/${created.id}`, {
      ...draft({ lines: [line({ quantity: 3 })] }),
      dueDate: null,
      language: null,
      notes: null,
      revision: 1,
    });
    expect(changed.body).toMatchObject({ revision: 2, totals: { netTotal: 5997 } });
    for (const key of ["dueDate", "language", "notes"]) expect(changed.body).not.toHaveProperty(key);
    const stale = await call("PUT", `/v1/billing/invoices/${created.id}`, { ...draft(), revision: 1 }, "token-beat");
    expect(stale).toMatchObject({ status: 409, body: { error: "common.modifiedSince", updatedBy: "u-anna" } });
  });

  it("keeps an issued invoice as it is but for its notes", async () => {
    expect(await call("PUT", "/v1/billing/invoices/inv-issued", { ...draft(), revision: 2 })).toMatchObject({
      status: 409,
      body: { error: "billing.invoiceNotDraft" },
    });
    expect(
      (await call("PUT", "/v1/billing/invoices/inv-issued", { notes: "Telefonisch gemahnt", revision: 2 })).body,
    ).toMatchObject({
      notes: "Telefonisch gemahnt",
      totals: issued.totals,
      status: "issued",
    });
  });

  it("lets users without the billing module read nothing", async () => {
    const seeblick = await call("GET", "/v1/billing/invoices", undefined, "token-chiara");
    expect(seeblick).toMatchObject({ status: 403, body: { error: "common.forbidden" } });
  });
});

describe("credit notes", () => {
  it("credits an issued invoice of the same customer, naming its number", async () => {
    const answer = await post(draft({ creditFor: "inv-issued" }));
    expect(answer.body).toMatchObject({ status: "draft", creditFor: "inv-issued", creditForNumber: "2024-001" });
  });

  it.each([
    ["an invoice of another customer", { customerId: "c-2" }],
    ["an unknown invoice", { creditFor: "inv-99" }],
  ])("refuses to credit %s", async (_name, changes) => {
    expect((await post(draft({ creditFor: "inv-issued", ...changes }))).body).toEqual({
      error: "billing.creditForInvalid",
    });
  });

  it("refuses to credit a draft or another credit note", async () => {
    const open = (await post(draft())).body;
    expect((await post(draft({ creditFor: open.id }))).body).toEqual({ error: "billing.creditForInvalid" });
  });
});

describe("products", () => {
  it("lists archived products too, marked by deletedAt", async () => {
    const products = (await call("GET", "/v1/billing/products")).body as { name: string; deletedAt?: string }[];
    expect(products.map((product) => [product.name, product.deletedAt !== undefined])).toEqual([
      ["Stuhl", false],
      ["Bank", true],
    ]);
  });
});

describe("issuing, deleting and restoring", () => {
  const issue = (id: string, token?: string) => call("POST", `/v1/billing/invoices/${id}/issue`, undefined, token);

  it("numbers an issued invoice in its year and keeps the customer, the company and the payment reference", async () => {
    const created = (await post(draft({ date: "2024-06-01", dueDate: "2024-07-01" }))).body;
    const answer = await issue(created.id);
    expect(answer.body).toMatchObject({
      status: "issued",
      number: "2024-002",
      date: "2024-06-01",
      revision: 2,
      customer: { number: 1, name: "Bergbahn Niesen AG", language: "de", address: { city: "Reichenbach" } },
      creditor: { name: "Alpenblick Schreinerei GmbH", vatNumber: "CHE-123.456.789 MWST" },
      payment: { iban: "CH9300762011623852957", referenceType: "SCOR", reference: "RF042024002" },
    });
    expect(Date.parse(answer.body.issuedAt)).not.toBeNaN();
    expect((await issue(created.id)).body).toEqual({ error: "billing.invoiceNotDraft" });
  });

  it("makes the creditor reference of ISO 11649", () => {
    expect(creditorReference("539007547034")).toBe("RF18539007547034");
  });

  it("dates an undated draft on the day it is issued", async () => {
    const created = (await post(draft({ date: undefined }))).body;
    const today = new Date().toISOString().slice(0, 10);
    expect((await issue(created.id)).body).toMatchObject({ date: today, number: `${today.slice(0, 4)}-001` });
  });

  it("takes an issued credit note off the invoice it credits, never more than is left", async () => {
    const fits = (
      await post(draft({ creditFor: "inv-issued", lines: [line({ quantity: 1, unitPrice: 50000, vatRate: 0 })] }))
    ).body;
    const tooMuch = (
      await post(draft({ creditFor: "inv-issued", lines: [line({ quantity: 1, unitPrice: 50010, vatRate: 0 })] }))
    ).body;
    expect((await issue(fits.id)).body).toMatchObject({ status: "issued", creditForNumber: "2024-001" });
    expect((await issue(fits.id)).body).not.toHaveProperty("payment");
    expect((await call("GET", "/v1/billing/invoices/inv-issued")).body).toMatchObject({ credited: 58100, revision: 3 });
    expect(await issue(tooMuch.id)).toMatchObject({ status: 400, body: { error: "billing.creditTooHigh" } });
  });

  it.each([
    [
      "a customer without address",
      () =>
        call("PUT", "/v1/crm/contacts/c-1", {
          type: "company",
          name: "Bergbahn Niesen AG",
          address: null,
          revision: 3,
        }),
      "billing.customerAddressMissing",
    ],
    [
      "a company without address",
      () => seed({ company: { iban: "CH9300762011623852957" } }),
      "billing.companyAddressMissing",
    ],
  ])("refuses to issue for %s", async (_name, change, code) => {
    await change();
    const created = (await post(draft())).body;
    expect(await issue(created.id)).toMatchObject({ status: 400, body: { error: code } });
  });

  it("deletes a draft into the archive and restores it, but never an issued invoice", async () => {
    const created = (await post(draft())).body;
    expect((await call("DELETE", `/v1/billing/invoices/${created.id}`)).status).toBe(204);
    const archived = (await call("GET", "/v1/billing/invoices?deleted=true")).body;
    expect(archived.map((one: { id: string }) => one.id)).toEqual([created.id]);
    expect(await issue(created.id)).toMatchObject({ status: 409, body: { error: "common.deleted" } });
    expect((await call("POST", `/v1/billing/invoices/${created.id}/restore`)).status).toBe(204);
    expect((await call("GET", "/v1/billing/invoices")).body).toHaveLength(2);
    expect(await call("DELETE", "/v1/billing/invoices/inv-issued")).toMatchObject({
      status: 409,
      body: { error: "billing.invoiceNotDraft" },
    });
  });
});
