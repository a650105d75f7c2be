import { describe, expect, it } from "vitest";
import type { Payment } from "../records/types";
import { issuedInvoice as invoice } from "../../../../tests/support/invoiceFixtures";
import { compareInvoices, filterOf, selectInvoices, type InvoiceFilter } from "./invoiceList";

const today = "2025-03-10";

const payment = (invoiceId: string, amount: number, changes: Partial<Payment> = {}): Payment => ({
  id: `p-${invoiceId}-${amount}`,
  invoiceId,
  date: "2025-03-01",
  amount,
  ...changes,
});

describe("selectInvoices", () => {
  const draft = invoice("d", {
    status: "draft",
    number: undefined,
    date: undefined,
    createdAt: "2025-03-09T08:00:00Z",
  });
  const open = invoice("open", { dueDate: "2025-04-01" });
  const overdue = invoice("late");
  const partly = invoice("partly", { dueDate: "2025-04-01" });
  const paid = invoice("paid");
  const credited = invoice("credited", { credited: 10000 });
  const credit = invoice("credit", { creditFor: "credited", dueDate: "2025-01-01" });
  const all = [draft, open, overdue, partly, paid, credited, credit];
  const payments = [
    payment("partly", 3000),
    payment("paid", 10000),
    payment("late", 10000, { deletedAt: "2025-03-02T00:00:00Z" }),
  ];
  const ids = (filter: InvoiceFilter, list: Payment[] | undefined) =>
    selectInvoices(all, filter, list, today)
      .map((one) => one.id)
      .sort();

  it.each<[InvoiceFilter, string[]]>([
    ["draft", ["d"]],
    ["unpaid", ["late", "open", "partly"]],
    ["overdue", ["late"]],
    ["remind", ["late"]],
    ["paid", ["credited", "paid"]],
  ])("keeps under %s only those it names, never a credit note", (filter, expected) => {
    expect(ids(filter, payments)).toEqual(expected);
  });

  it("keeps everything loaded under all and the archive", () => {
    expect(ids("all", payments)).toHaveLength(all.length);
    expect(ids("archived", payments)).toHaveLength(all.length);
  });

  it("counts a missing payment list as no payments", () => {
    expect(ids("paid", undefined)).toEqual(["credited"]);
  });
});

describe("the list's order", () => {
  it("puts drafts first by creation time, then the newest date, then the highest number", () => {
    const older = invoice("a", {
      status: "draft",
      number: undefined,
      date: undefined,
      createdAt: "2025-03-01T08:00:00Z",
    });
    const newer = invoice("b", {
      status: "draft",
      number: undefined,
      date: undefined,
      createdAt: "2025-03-02T08:00:00Z",
    });
    const sameDay = [
      invoice("c", { number: "2025-009", date: "2025-03-05" }),
      invoice("d", { number: "2025-010", date: "2025-03-05" }),
    ];
    const earlier = invoice("e", { date: "2025-01-05" });
    const sorted = [earlier, ...sameDay, older, newer].sort(compareInvoices).map((one) => one.id);
    expect(sorted).toEqual(["b", "a", "d", "c", "e"]);
  });
});

describe("filterOf", () => {
  it.each([
    ["remind", "remind"],
    ["archived", "archived"],
    ["later", "all"],
    [null, "all"],
  ])("starts the query %s on %s", (query, filter) => {
    expect(filterOf(query)).toBe(filter);
  });
});
