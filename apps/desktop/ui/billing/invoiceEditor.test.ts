import { describe, expect, it } from "vitest";
import type { Contact } from "../records/types";
import { emptyInvoiceLine, newInvoiceDraft, type InvoiceForm } from "./invoiceForm";
import { invoiceChange, invoiceDraftKey, withCustomer, withDate } from "./invoiceEditor";

const contact = (changes: Partial<Contact>): Contact => ({
  id: "c-7",
  number: 7,
  type: "company",
  name: "Muster AG",
  revision: 1,
  ...changes,
});

describe("invoiceDraftKey", () => {
  it.each([
    ["inv-3", null, null, "invoice:inv-3"],
    ["inv-3", "inv-1", null, "invoice:inv-3"],
    ["inv-3", null, "c-4", "invoice:inv-3"],
    [undefined, "inv-1", null, "invoice:new:credit:inv-1"],
    [undefined, "inv-1", "c-4", "invoice:new:credit:inv-1"],
    [undefined, null, "c-4", "invoice:new:customer:c-4"],
    [undefined, null, "", "invoice:new"],
    [undefined, null, null, "invoice:new"],
  ])("%s crediting %s for %s: %s", (id, creditFor, customer, key) => {
    expect(invoiceDraftKey(id, creditFor, customer)).toBe(key);
  });
});

describe("withDate", () => {
  const invoice = newInvoiceDraft("2025-01-10", "8.1");
  const credit: InvoiceForm = { ...invoice, dueDate: "", creditFor: "inv-1" };

  it.each([
    ["moves the due date of an untouched invoice", invoice, "2025-02-01", false, "2025-03-03"],
    ["leaves a due date set on purpose", invoice, "2025-02-01", true, "2025-02-09"],
    ["leaves it for an emptied date", invoice, "", false, "2025-02-09"],
    ["gives a credit note none", credit, "2025-02-01", false, ""],
  ])("%s", (_name, form, date, touched, dueDate) => {
    expect(withDate(form, date, touched)).toMatchObject({ date, dueDate });
  });
});

describe("withCustomer", () => {
  const form: InvoiceForm = {
    ...newInvoiceDraft("2025-01-10"),
    language: "it",
    lines: [emptyInvoiceLine(), { ...emptyInvoiceLine(), discount: "2" }],
  };

  it("takes the customer's language and gives its discount to lines without one", () => {
    const chosen = withCustomer(form, contact({ language: "fr", discount: 500 }), "de");
    expect(chosen).toMatchObject({ customerId: "c-7", language: "fr" });
    expect(chosen.lines.map((line) => line.discount)).toEqual(["5", "2"]);
  });

  it("gives the new customer's discount where a line holds the previous customer's", () => {
    const previous = contact({ id: "c-6", discount: 500 });
    const held = {
      ...form,
      customerId: "c-6",
      lines: [
        { ...emptyInvoiceLine(), discount: "5" },
        { ...emptyInvoiceLine(), discount: "2" },
      ],
    };
    const chosen = withCustomer(held, contact({ discount: 1000 }), "de", [previous]);
    expect(chosen.lines.map((line) => line.discount)).toEqual(["10", "2"]);
  });

  it("falls back to the company's language, else keeps the form's", () => {
    expect(withCustomer(form, contact({}), "de").language).toBe("de");
    expect(withCustomer(form, contact({}), "").language).toBe("it");
  });
});

describe("invoiceChange", () => {
  it("sends emptied optional fields as null, with the revision", () => {
    const body = { customerId: "c-7", date: "2025-01-10", lines: [] };
    expect(invoiceChange(body, 4)).toEqual({
      customerId: "c-7",
      date: "2025-01-10",
      dueDate: null,
      language: null,
      notes: null,
      lines: [],
      revision: 4,
    });
  });
});
