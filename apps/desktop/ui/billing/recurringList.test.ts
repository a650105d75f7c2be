import { describe, expect, it } from "vitest";
import type { RecurringInvoice } from "../records/types";
import { dueCounts, sortedTemplates } from "./recurringList";

const template = (id: string, name: string, startDate: string) =>
  ({ id, name, startDate, every: 1, customerId: "c-1", paymentDays: 30, lines: [], revision: 1 }) as RecurringInvoice;

describe("the recurring list", () => {
  const templates = [
    template("a", "Miete", "2026-03-01"),
    template("b", "", "2026-01-01"),
    template("c", "Miete", "2026-01-01"),
    template("d", "Abo", "2027-01-01"),
  ];

  it("orders by name, unnamed first, then by the first date", () => {
    expect(sortedTemplates(templates, "de-CH").map((one) => one.id)).toEqual(["b", "d", "c", "a"]);
  });

  it("counts the due dates of each template, none in the archive", () => {
    const due = [
      { id: "a", due: ["2026-03-01", "2026-04-01"], next: "2026-05-01" },
      { id: "c", due: [] },
    ];
    expect([...dueCounts(templates, due, false)]).toEqual([["a", 2]]);
    expect(dueCounts(templates, due, true).size).toBe(0);
  });
});
