import { describe, expect, it } from "vitest";
import { dateOrderOf, parseImportDate, type DateOrder } from "./importDates";

describe("parseImportDate", () => {
  it.each<[string, DateOrder, string]>([
    ["5.3.1970", "dayFirst", "1970-03-05"],
    ["1970-3-5", "dayFirst", "1970-03-05"],
    ["05/03/1970", "dayFirst", "1970-03-05"],
    ["29.02.2024", "dayFirst", "2024-02-29"],
    ["29.02.2000", "dayFirst", "2000-02-29"],
    ["5/17/1980", "monthFirst", "1980-05-17"],
    ["3/5/1970", "monthFirst", "1970-03-05"],
    // The month comes first with slashes only: a dotted date is Swiss whatever the column says.
    ["5.3.1970", "monthFirst", "1970-03-05"],
    ["1970-3-5", "monthFirst", "1970-03-05"],
  ])("%s read %s is %s", (text, order, date) => {
    expect(parseImportDate(text, order)).toEqual({ kind: "date", date });
  });

  it.each([
    "05/03/70",
    "31.04.2024",
    "29.02.2023",
    "29.02.1900",
    "1970-13-01",
    "0.1.1970",
    "1970-03-05T00:00",
    "5/17/1980",
    "17. Mai 1980",
  ])("%s is invalid", (text) => {
    expect(parseImportDate(text)).toEqual({ kind: "invalid" });
  });

  it.each([
    ["nothing", ""],
    ["German Outlook's placeholder", "0.0.00"],
    ["French Outlook's and Outlook.com's placeholder", "0/0/00"],
    ["a spreadsheet's zero date", "00.00.0000"],
    ["an ISO zero date", "0000-00-00"],
    ["Google's birthday without a year", "--05-17"],
    ["a vCard's birthday without a year", "--0517"],
  ])("reads %s as empty", (_, text) => {
    expect(parseImportDate(text)).toEqual({ kind: "empty" });
    expect(parseImportDate(text, "monthFirst")).toEqual({ kind: "empty" });
  });
});

describe("dateOrderOf", () => {
  it.each<[string, string[], DateOrder]>([
    ["a second number above 12 and no first one: month first", ["0/0/00", "5/17/1980", "12/1/1975", ""], "monthFirst"],
    ["a first number above 12 somewhere: day first", ["5/17/1980", "17/5/1980"], "dayFirst"],
    ["no number above 12: day first, as in Switzerland", ["5/3/1970", "1/2/1980"], "dayFirst"],
    ["dots: day first", ["5.17.1980"], "dayFirst"],
    ["dots beside slashes: day first", ["5/17/1980", "1.2.1980"], "dayFirst"],
    ["only ISO dates and placeholders", ["1980-05-17", "0.0.00"], "dayFirst"],
  ])("%s", (_, values, order) => {
    expect(dateOrderOf(values)).toBe(order);
  });
});
