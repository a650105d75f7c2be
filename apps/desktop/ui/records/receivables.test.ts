import { describe, expect, it } from "vitest";
import type { Invoice, Payment } from "./types";
import { findInvoiceByReference, findPaymentByTransaction, openAmount, paidAmount, paymentState } from "./receivables";

const invoice = (changes: Partial<Invoice> = {}): Invoice => ({
  id: "inv-1",
  status: "issued",
  customerId: "c-1",
  lines: [],
  totals: { netTotal: 10000, vatTotal: 0, grossTotal: 10000, rounding: 0, vatByRate: [] },
  revision: 1,
  ...changes,
});

const payment = (changes: Partial<Payment>): Payment => ({
  id: "pay-1",
  invoiceId: "inv-1",
  date: "2025-03-01",
  amount: 1000,
  ...changes,
});

describe("paidAmount", () => {
  it("sums the invoice's payments that were not cancelled", () => {
    const payments = [
      payment({ amount: 3000 }),
      payment({ id: "pay-2", amount: 2000, deletedAt: "2025-03-02T10:00:00Z" }),
      payment({ id: "pay-3", amount: 500 }),
      payment({ id: "pay-4", invoiceId: "inv-2", amount: 9999 }),
    ];
    expect(paidAmount(payments, "inv-1")).toBe(3500);
  });

  it("is 0 without payments", () => {
    expect(paidAmount(undefined, "inv-1")).toBe(0);
    expect(paidAmount([], "inv-1")).toBe(0);
  });
});

describe("openAmount and paymentState", () => {
  it.each([
    ["nothing paid", {}, 0, 10000, "open"],
    ["part paid", {}, 4000, 6000, "partly"],
    ["paid in full", {}, 10000, 0, "paid"],
    ["paid after a credit note", { credited: 2500 }, 7500, 0, "paid"],
    ["credited in full, nothing paid", { credited: 10000 }, 0, 0, "credited"],
    ["paid twice its total", {}, 20000, -10000, "overpaid"],
  ] as const)("%s", (_case, changes, paid, open, state) => {
    expect(openAmount(invoice(changes), paid)).toBe(open);
    expect(paymentState(invoice(changes), paid)).toBe(state);
  });

  it("owes nothing on a draft or a credit note", () => {
    expect(openAmount(invoice({ status: "draft" }), 0)).toBe(0);
    expect(openAmount(invoice({ creditFor: "inv-0" }), 0)).toBe(0);
  });
});

describe("findInvoiceByReference", () => {
  const reference = "21 00000 00003 13947 14300 09017";
  const invoices = [
    invoice({ id: "draft", status: "draft", payment: { iban: "CH44", referenceType: "QRR", reference } }),
    invoice({
      id: "deleted",
      deletedAt: "2025-01-01T00:00:00Z",
      payment: { iban: "CH44", referenceType: "QRR", reference },
    }),
    invoice({ id: "none", payment: { iban: "CH44", referenceType: "NON" } }),
    invoice({ id: "wanted", payment: { iban: "CH44", referenceType: "SCOR", reference: "rf18 5390 0754 7034" } }),
    invoice({ id: "qrr", payment: { iban: "CH44", referenceType: "QRR", reference } }),
  ];

  it.each([
    ["written without blanks", "210000000003139471430009017", "qrr"],
    ["in other groups and case", "RF18539007547034", "wanted"],
    ["lower case with blanks", " rf 1853 9007 5470 34 ", "wanted"],
  ])("finds the issued invoice by a reference %s", (_case, given, id) => {
    expect(findInvoiceByReference(invoices, given)?.id).toBe(id);
  });

  it("finds nothing for an empty or an unknown reference", () => {
    expect(findInvoiceByReference(invoices, "  ")).toBeUndefined();
    expect(findInvoiceByReference(invoices, "RF00")).toBeUndefined();
    expect(findInvoiceByReference(undefined, reference)).toBeUndefined();
  });
});

describe("findPaymentByTransaction", () => {
  const bank = (iban: string, id: string) => ({ bankTransaction: { iban, id } });
  const payments = [
    payment({ id: "cancelled", ...bank("CH93", "tx-1"), deletedAt: "2025-03-02T10:00:00Z" }),
    payment({ id: "other-account", ...bank("CH44", "tx-1") }),
    payment({ id: "by-hand" }),
    payment({ id: "live", ...bank("CH93", "tx-1") }),
  ];

  it("finds the live payment of exactly that account and transaction", () => {
    expect(findPaymentByTransaction(payments, "CH93", "tx-1")?.id).toBe("live");
    expect(findPaymentByTransaction(payments, "CH93", "tx-2")).toBeUndefined();
    expect(findPaymentByTransaction(undefined, "CH93", "tx-1")).toBeUndefined();
  });
});
