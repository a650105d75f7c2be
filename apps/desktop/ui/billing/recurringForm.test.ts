import { describe, expect, it } from "vitest";
import type { RecurringInvoice } from "../records/types";
import { emptyInvoiceLine } from "./invoiceForm";
import {
  firstOfNextMonth,
  newRecurringDraft,
  nextDraft,
  periodLabel,
  recurringChange,
  recurringRefusalStands,
  recurringToDraft,
  validateRecurringDraft,
  type RecurringForm,
} from "./recurringForm";

const settings = { scale: 2, vatRegistered: true };

const form = (changes: Partial<RecurringForm> = {}): RecurringForm => ({
  ...newRecurringDraft("2026-12-15", "8.1"),
  customerId: "c-1",
  lines: [{ ...emptyInvoiceLine("8.1"), description: "Rent {period}", unitPrice: "1500" }],
  ...changes,
});

describe("a new recurring invoice", () => {
  it("made on 15 December 2026 starts on 1 January 2027, every month, 30 days to pay", () => {
    expect(newRecurringDraft("2026-12-15", "8.1")).toMatchObject({
      startDate: "2027-01-01",
      every: 1,
      paymentDays: "30",
      endDate: "",
    });
  });

  it.each([
    ["2026-01-31", "2026-02-01"],
    ["2026-02-01", "2026-03-01"],
    ["2026-12-01", "2027-01-01"],
  ])("after %s comes %s", (date, first) => {
    expect(firstOfNextMonth(date)).toBe(first);
  });
});

describe("checking a recurring invoice", () => {
  it.each([
    ["030", 30],
    ["0", 0],
    [" 365 ", 365],
  ])("takes %j days to pay as %i", (paymentDays, days) => {
    const check = validateRecurringDraft(form({ paymentDays }), settings);
    expect("body" in check && check.body.paymentDays).toBe(days);
  });

  it.each(["366", "-1", "1.5", "", "1000"])("refuses %j days to pay", (paymentDays) => {
    expect(validateRecurringDraft(form({ paymentDays }), settings)).toEqual({ error: "billing.paymentDaysInvalid" });
  });

  it.each([
    ["an end on the start", { startDate: "2027-01-01", endDate: "2027-01-01" }, undefined],
    [
      "an end a day before the start",
      { startDate: "2027-01-01", endDate: "2026-12-31" },
      "billing.recurringEndBeforeStart",
    ],
    ["no start", { startDate: "" }, "billing.recurringStartMissing"],
    ["no customer, before the schedule", { customerId: "", startDate: "" }, "billing.customerMissing"],
  ])("%s", (_case, changes, error) => {
    const check = validateRecurringDraft(form(changes), settings);
    expect("error" in check ? check.error : undefined).toBe(error);
  });

  it("reports a line's problem with its number", () => {
    const lines = [form().lines[0], { ...emptyInvoiceLine(), description: "Charges", unitPrice: "x" }];
    expect(validateRecurringDraft(form({ lines }), settings)).toEqual({ error: "billing.linePrice", line: 2 });
  });

  it("refuses lines whose total is below zero, as an invoice's", () => {
    const lines = [form().lines[0], { ...emptyInvoiceLine(), description: "Mietzinsreduktion", unitPrice: "-1700" }];
    expect(validateRecurringDraft(form({ lines }), settings)).toEqual({ error: "billing.totalNegative" });
  });

  it("builds the body without dates of an invoice, the name trimmed, an empty end left out", () => {
    const check = validateRecurringDraft(form({ name: "  Flat 3 ", language: "fr" }), settings);
    expect(check).toEqual({
      body: {
        customerId: "c-1",
        language: "fr",
        lines: [{ description: "Rent {period}", quantity: 1, unitPrice: 150000, vatRate: 810 }],
        name: "Flat 3",
        startDate: "2027-01-01",
        every: 1,
        paymentDays: 30,
      },
    });
    if (!("body" in check)) return;
    expect(recurringChange(check.body, 4)).toMatchObject({ endDate: null, notes: null, language: "fr", revision: 4 });
  });
});

describe("a refusal of a recurring invoice after the form changed", () => {
  it.each<[string, Partial<RecurringForm>, Partial<RecurringForm>, boolean]>([
    ["days to pay of 366, once 30", { paymentDays: "366" }, { paymentDays: "30" }, false],
    ["days to pay of 366, written 3 66", { paymentDays: "366" }, { paymentDays: "3 66" }, true],
    ["no start, once it has one", { startDate: "" }, { startDate: "2027-01-01" }, false],
    [
      "an end before the start, once they are the same day",
      { startDate: "2027-02-01", endDate: "2027-01-01" },
      { startDate: "2027-02-01", endDate: "2027-02-01" },
      false,
    ],
    [
      "an end before the start, once the end is emptied",
      { startDate: "2027-02-01", endDate: "2027-01-01" },
      { startDate: "2027-02-01", endDate: "" },
      false,
    ],
    [
      "an end before the start, while only the days to pay changed",
      { startDate: "2027-02-01", endDate: "2027-01-01" },
      { startDate: "2027-02-01", endDate: "2027-01-01", paymentDays: "10" },
      true,
    ],
    ["no customer, once one is chosen", { customerId: "" }, { customerId: "c-2" }, false],
    [
      "a line without description, once it has one",
      { lines: [{ ...emptyInvoiceLine(), unitPrice: "1500" }] },
      { lines: [{ ...emptyInvoiceLine(), description: "Rent", unitPrice: "1500" }] },
      false,
    ],
  ])("of %s", (_case, refused, changed, stands) => {
    const check = validateRecurringDraft(form(refused), settings);
    if (!("error" in check)) throw new Error("the form passed the check");
    expect(recurringRefusalStands(form(changed), check, settings)).toBe(stands);
  });
});

describe("a stored recurring invoice in the editor", () => {
  it("keeps its schedule and its lines as typed text; no days to pay counts as 30", () => {
    const stored = {
      id: "rec-1",
      customerId: "c-1",
      name: "Flat 3",
      startDate: "2026-01-31",
      every: 2,
      lines: [{ description: "Rent", quantity: 1.5, unitPrice: -5, vatRate: 0, discount: { rate: 1000 } }],
      revision: 3,
    } as unknown as RecurringInvoice;
    expect(recurringToDraft(stored, 2)).toEqual({
      customerId: "c-1",
      name: "Flat 3",
      startDate: "2026-01-31",
      every: 2,
      endDate: "",
      paymentDays: "30",
      language: "",
      notes: "",
      lines: [
        {
          description: "Rent",
          quantity: "1.5",
          unitPrice: "-0.05",
          vatRate: "0",
          account: "",
          discount: "10",
          discountKind: "rate",
        },
      ],
    });
  });
});

describe("the months of a period", () => {
  it.each([
    [1, "2026-12-01", "12.2026"],
    [0, "2026-05-20", "05.2026"],
    [3, "2026-10-01", "10.2026–12.2026"],
    [12, "2026-01-15", "01.2026–12.2026"],
    [3, "2026-11-01", "11.2026–01.2027"],
  ])("every %i from %s: %s", (every, date, label) => {
    expect(periodLabel(every, date)).toBe(label);
  });
});

describe("the next draft's preview", () => {
  it("fills the first described line's period and dates the due after the days to pay", () => {
    const lines = [
      { ...emptyInvoiceLine(), description: "  " },
      { ...emptyInvoiceLine(), description: "Rent {period}" },
    ];
    expect(nextDraft(form({ every: 3, lines, paymentDays: "10" }), "2026-10-01")).toEqual({
      date: "2026-10-01",
      due: "2026-10-11",
      line: "Rent 10.2026–12.2026",
    });
  });

  it.each([
    ["", "2026-10-01"],
    ["abc", undefined],
    ["99999999999", undefined],
  ])("days to pay %j give the due date %s", (paymentDays, due) => {
    expect(nextDraft(form({ paymentDays }), "2026-10-01").due).toBe(due);
  });

  it("shows no line when the first description has no period", () => {
    expect(
      nextDraft(form({ lines: [{ ...emptyInvoiceLine(), description: "Rent" }] }), "2026-10-01"),
    ).not.toHaveProperty("line");
  });
});
