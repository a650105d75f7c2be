// The payment reference of an issued invoice: a QR reference for a QR-IBAN, a creditor reference
// otherwise, each checked by python-stdnum; the company's IBAN taken upper case without blanks.
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import demo from "./fixtures/demo.json";
import { mod10Recursive, qrReference } from "./resources/paymentReference";
import { call } from "./testCall";

function stdnumValid(kind: "esr" | "iso11649", reference: string): boolean {
  const module = kind === "esr" ? "stdnum.ch.esr" : "stdnum.iso11649";
  const script = `import sys, ${module} as m; print(m.is_valid(sys.argv[1]))`;
  return execFileSync("/usr/bin/python3", ["-c", script, reference], { encoding: "utf8" }).trim() === "True";
}

async function seedCompany(iban: string) {
  const fixture = structuredClone(demo) as unknown as { tenants: { tenant: { company: Record<string, unknown> } }[] };
  fixture.tenants[0].tenant.company.iban = iban;
  await call("POST", "/__control/seed", fixture);
}

async function issuedPayment() {
  const draft = {
    customerId: "c-1",
    date: "2025-03-04",
    lines: [{ description: "Arbeit", quantity: 1, unitPrice: 10000, vatRate: 810 }],
  };
  const created = (await call("POST", "/v1/billing/invoices", draft)).body;
  const issued = (await call("POST", `/v1/billing/invoices/${created.id}/issue`)).body;
  return {
    number: issued.number as string,
    payment: issued.payment as { iban: string; referenceType: string; reference: string },
  };
}

describe("QR reference", () => {
  it("makes the published example's check digit by modulo 10 recursive", () => {
    expect(mod10Recursive("21000000000313947143000901")).toBe(7);
    expect(qrReference("21000000000313947143000901")).toBe("210000000003139471430009017");
  });

  it("pads to 27 digits and refuses more than 26", () => {
    expect(qrReference("2025001")).toMatch(/^0{19}2025001\d$/);
    expect(() => qrReference("1".repeat(27))).toThrow(/at most 26 digits/);
  });
});

describe("issuing with the company's IBAN", () => {
  it.each([
    ["a QR-IBAN gives a QR reference", "CH44 3199 9123 0008 8901 2", "CH4431999123000889012", "QRR", "esr"],
    ["a QR-IBAN in lower case too", "ch4431999123000889012", "CH4431999123000889012", "QRR", "esr"],
    [
      "an ordinary IBAN gives a creditor reference",
      "CH93 0076 2011 6238 5295 7",
      "CH9300762011623852957",
      "SCOR",
      "iso11649",
    ],
    ["an ordinary IBAN typed in lower case", "ch93 0076 2011 6238 5295 7", "CH9300762011623852957", "SCOR", "iso11649"],
  ] as const)("%s", async (_name, typed, iban, referenceType, check) => {
    await seedCompany(typed);
    const { number, payment } = await issuedPayment();
    expect(payment).toMatchObject({ iban, referenceType });
    expect(stdnumValid(check, payment.reference)).toBe(true);
    // Made from the invoice's number, so that a payment tells which invoice it pays.
    expect(payment.reference).toContain(number.replace(/\D/g, ""));
  });
});
