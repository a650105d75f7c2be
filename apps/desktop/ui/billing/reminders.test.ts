import { describe, expect, it } from "vitest";
import type { Invoice, Reminder } from "../records/types";
import { currentDeadline, isValidReminder, lastReminderPassed, newReminderForm, nextReminderLevel } from "./reminders";

const invoice = (changes: Partial<Invoice> = {}): Invoice => ({
  id: "inv-1",
  status: "issued",
  customerId: "c-1",
  dueDate: "2025-03-31",
  lines: [],
  totals: { netTotal: 10000, vatTotal: 0, grossTotal: 10000, rounding: 0, vatByRate: [] },
  revision: 1,
  ...changes,
});

const reminder = (level: 1 | 2 | 3, date: string, dueDate: string): Reminder => ({ level, date, dueDate });
const first = reminder(1, "2025-04-01", "2025-04-11");
const three = [first, reminder(2, "2025-04-12", "2025-04-22"), reminder(3, "2025-04-23", "2025-05-03")];

describe("currentDeadline", () => {
  it("is the last reminder's deadline, else the due date", () => {
    expect(currentDeadline(invoice())).toBe("2025-03-31");
    expect(currentDeadline(invoice({ reminders: three }))).toBe("2025-05-03");
    expect(currentDeadline(invoice({ dueDate: null }))).toBeUndefined();
  });
});

describe("nextReminderLevel", () => {
  it.each([
    ["due yesterday, nothing paid", {}, "2025-04-01", 0, 1],
    ["due today", {}, "2025-03-31", 0, undefined],
    ["reminder 1 before its deadline", { reminders: [first] }, "2025-04-11", 0, undefined],
    ["the day after reminder 1's deadline", { reminders: [first] }, "2025-04-12", 0, 2],
    ["three reminders, the last deadline passed", { reminders: three }, "2025-06-01", 0, undefined],
    ["paid in part", {}, "2025-04-01", 9995, 1],
    ["paid in full", {}, "2025-04-01", 10000, undefined],
    ["credited in full", { credited: 10000 }, "2025-04-01", 0, undefined],
    ["without a due date", { dueDate: null }, "2025-04-01", 0, undefined],
    ["a draft", { status: "draft" }, "2025-04-01", 0, undefined],
    ["a credit note", { creditFor: "inv-0" }, "2025-04-01", 0, undefined],
    ["archived", { deletedAt: "2025-03-01T00:00:00Z" }, "2025-04-01", 0, undefined],
  ] as const)("%s", (_case, changes, today, paid, level) => {
    expect(nextReminderLevel(invoice(changes as Partial<Invoice>), today, paid)).toBe(level);
  });
});

describe("lastReminderPassed", () => {
  it.each([
    ["the third deadline passed with something open", three, "2025-05-04", 0, true],
    ["on the third deadline's day", three, "2025-05-03", 0, false],
    ["once the open amount is paid", three, "2025-05-04", 10000, false],
    ["with two reminders", three.slice(0, 2), "2025-06-01", 0, false],
  ] as const)("%s: %s", (_case, reminders, today, paid, passed) => {
    expect(lastReminderPassed(invoice({ reminders: [...reminders] }), today, paid)).toBe(passed);
  });
});

describe("newReminderForm", () => {
  it("is dated today with a deadline ten days later", () => {
    expect(newReminderForm("2025-12-26")).toEqual({ date: "2025-12-26", dueDate: "2026-01-05" });
  });
});

describe("isValidReminder", () => {
  const today = "2025-04-05";
  it.each([
    ["dated today, deadline in ten days", "2025-04-05", "2025-04-15", true],
    ["dated tomorrow", "2025-04-06", "2025-04-16", false],
    ["dated on the previous deadline", "2025-03-31", "2025-04-10", false],
    ["deadline 60 days after its date", "2025-04-05", "2025-06-04", true],
    ["deadline 61 days after its date", "2025-04-05", "2025-06-05", false],
    ["deadline on its own date", "2025-04-05", "2025-04-05", true],
    ["deadline before its date", "2025-04-05", "2025-04-04", false],
    ["without a date", "", "2025-04-15", false],
    ["without a deadline", "2025-04-05", "", false],
  ])("%s: %s", (_case, date, dueDate, valid) => {
    expect(isValidReminder(invoice(), today, date, dueDate)).toBe(valid);
  });

  it("follows the last reminder's deadline, and any date when there is none", () => {
    expect(isValidReminder(invoice({ reminders: [first] }), "2025-04-20", "2025-04-11", "2025-04-21")).toBe(false);
    expect(isValidReminder(invoice({ reminders: [first] }), "2025-04-20", "2025-04-12", "2025-04-22")).toBe(true);
    expect(isValidReminder(invoice({ dueDate: null }), today, "2025-01-01", "2025-01-11")).toBe(true);
  });
});
