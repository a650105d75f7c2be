import { describe, expect, it } from "vitest";
import type { Invoice } from "../records/types";
import { issuedInvoice as invoice } from "../../../../tests/support/invoiceFixtures";
import { invoiceStatus } from "./invoiceStatus";

const today = "2025-03-10";

describe("invoiceStatus", () => {
  it.each<[string, Invoice, number, string, string]>([
    [
      "an archived draft",
      invoice("1", { status: "draft", deletedAt: "2025-03-01T10:00:00Z" }),
      0,
      "billing.statuses.archived",
      "gray",
    ],
    ["a draft", invoice("1", { status: "draft", number: undefined }), 0, "billing.statuses.draft", "amber"],
    [
      "a credit note past any date",
      invoice("1", { creditFor: "inv-9", dueDate: "2025-01-01" }),
      0,
      "billing.credit.badge",
      "gray",
    ],
    ["a paid invoice", invoice("1"), 10000, "billing.paidStates.paid", "green"],
    ["an invoice fully credited", invoice("1", { credited: 10000 }), 0, "billing.paidStates.credited", "green"],
    ["an invoice paid twice", invoice("1"), 20000, "billing.paidStates.overpaid", "amber"],
    ["an overdue invoice partly paid", invoice("1"), 4000, "billing.overdue", "red"],
    ["a partly paid invoice not due", invoice("1", { dueDate: today }), 4000, "billing.paidStates.partly", "gray"],
    ["an open invoice not due", invoice("1", { dueDate: today }), 0, "billing.statuses.issued", "gray"],
  ])("shows %s", (_name, inv, paid, key, tone) => {
    expect(invoiceStatus(inv, paid, today)).toEqual({ key, tone });
  });

  it("names the reminders sent after the overdue status", () => {
    const reminded = invoice("1", {
      dueDate: "2025-03-08",
      reminders: [{ level: 1, date: "2025-02-20", dueDate: "2025-03-08" }],
    });
    expect(invoiceStatus(reminded, 0, today)).toEqual({ key: "billing.overdue", tone: "red", reminders: 1 });
  });
});
