import { describe, expect, it } from "vitest";
import { issuedInvoice } from "../../../../tests/support/invoiceFixtures";
import type { Invoice, Payment } from "../records/types";
import { billingFigures, currencyLines, recurringDueCount } from "./billingFigures";

// The fixture invoice owes 100.00 and falls due on 2025-03-03.
const DAY = "2025-03-10";

const gross = (amount: number): Partial<Invoice> => ({
  totals: { netTotal: amount, vatTotal: 0, grossTotal: amount, rounding: 0, vatByRate: [] },
});
const payment = (invoiceId: string, amount: number, changes: Partial<Payment> = {}): Payment => ({
  id: `pay-${invoiceId}-${amount}`,
  invoiceId,
  date: "2025-03-01",
  amount,
  ...changes,
});

describe("billingFigures", () => {
  it.each<
    [
      string,
      Invoice[],
      Payment[],
      { open: Record<string, number>; openCount: number; late: Record<string, number>; drafts: number },
    ]
  >([
    ["nothing at all", [], [], { open: {}, openCount: 0, late: {}, drafts: 0 }],
    [
      "an overdue invoice",
      [issuedInvoice("a")],
      [],
      { open: { CHF: 10000 }, openCount: 1, late: { CHF: 10000 }, drafts: 0 },
    ],
    [
      "a part payment lowers what is owed",
      [issuedInvoice("a")],
      [payment("a", 4000)],
      { open: { CHF: 6000 }, openCount: 1, late: { CHF: 6000 }, drafts: 0 },
    ],
    [
      "a cancelled payment counts for nothing",
      [issuedInvoice("a")],
      [payment("a", 4000, { deletedAt: "2025-03-02T08:00:00Z" })],
      { open: { CHF: 10000 }, openCount: 1, late: { CHF: 10000 }, drafts: 0 },
    ],
    [
      "a paid invoice owes nothing",
      [issuedInvoice("a")],
      [payment("a", 10000)],
      { open: {}, openCount: 0, late: {}, drafts: 0 },
    ],
    [
      "an overpaid invoice is not counted",
      [issuedInvoice("a"), issuedInvoice("b")],
      [payment("a", 15000)],
      { open: { CHF: 10000 }, openCount: 1, late: { CHF: 10000 }, drafts: 0 },
    ],
    [
      "what was credited is not owed",
      [issuedInvoice("a", { credited: 2500 })],
      [],
      { open: { CHF: 7500 }, openCount: 1, late: { CHF: 7500 }, drafts: 0 },
    ],
    [
      "a credit note owes nothing",
      [issuedInvoice("cn", { creditFor: "a" })],
      [],
      { open: {}, openCount: 0, late: {}, drafts: 0 },
    ],
    [
      "a draft is only counted as one",
      [issuedInvoice("d", { status: "draft", dueDate: "2025-01-01" })],
      [],
      { open: {}, openCount: 0, late: {}, drafts: 1 },
    ],
    [
      "a deleted invoice or draft is passed over",
      [
        issuedInvoice("a", { deletedAt: "2025-03-01T08:00:00Z" }),
        issuedInvoice("d", { status: "draft", deletedAt: "2025-03-01T08:00:00Z" }),
      ],
      [],
      { open: {}, openCount: 0, late: {}, drafts: 0 },
    ],
    [
      "due today is not late",
      [issuedInvoice("a", { dueDate: DAY })],
      [],
      { open: { CHF: 10000 }, openCount: 1, late: {}, drafts: 0 },
    ],
    [
      "due yesterday is late",
      [issuedInvoice("a", { dueDate: "2025-03-09" })],
      [],
      { open: { CHF: 10000 }, openCount: 1, late: { CHF: 10000 }, drafts: 0 },
    ],
    [
      "without a due date it is never late",
      [issuedInvoice("a", { dueDate: null })],
      [],
      { open: { CHF: 10000 }, openCount: 1, late: {}, drafts: 0 },
    ],
    [
      "each currency apart, the company's for an invoice without one",
      [
        issuedInvoice("a", { currency: "EUR", ...gross(5000) }),
        issuedInvoice("b", { currency: null }),
        issuedInvoice("c", { currency: "EUR", dueDate: "2025-04-01" }),
      ],
      [],
      { open: { EUR: 15000, CHF: 10000 }, openCount: 3, late: { EUR: 5000, CHF: 10000 }, drafts: 0 },
    ],
  ])("%s", (_, invoices, payments, expected) => {
    const { lateInvoices: _late, ...figures } = billingFigures(invoices, payments, DAY, "CHF");
    expect(figures).toEqual(expected);
  });

  it("lists the late invoices by due date, one without a date never among them", () => {
    const invoices = [
      issuedInvoice("c", { dueDate: "2025-03-05" }),
      issuedInvoice("a", { dueDate: "2025-01-31" }),
      issuedInvoice("open", { dueDate: "2025-03-31" }),
      issuedInvoice("b", { dueDate: "2025-02-28" }),
    ];
    expect(billingFigures(invoices, [], DAY, "CHF").lateInvoices.map((invoice) => invoice.id)).toEqual(["a", "b", "c"]);
  });
});

describe("currencyLines", () => {
  it.each<[string, Record<string, number>, [string, number][]]>([
    ["no amount: a zero in the company's currency", {}, [["CHF", 0]]],
    [
      "the company's currency first, even when smaller",
      { EUR: 90000, CHF: 100 },
      [
        ["CHF", 100],
        ["EUR", 90000],
      ],
    ],
    [
      "the others by amount, largest first",
      { USD: 100, EUR: 5000, CHF: 10 },
      [
        ["CHF", 10],
        ["EUR", 5000],
        ["USD", 100],
      ],
    ],
    [
      "without the company's currency",
      { USD: 100, EUR: 5000 },
      [
        ["EUR", 5000],
        ["USD", 100],
      ],
    ],
  ])("%s", (_, amounts, expected) => {
    expect(currencyLines(amounts, "CHF")).toEqual(expected);
  });
});

describe("recurringDueCount", () => {
  it("counts every due date of every recurring invoice", () => {
    expect(recurringDueCount([])).toBe(0);
    expect(
      recurringDueCount([
        { id: "r-1", due: ["2025-01-01", "2025-02-01"] },
        { id: "r-2", due: ["2025-02-15"] },
        { id: "r-3", due: [] },
      ]),
    ).toBe(3);
  });
});
