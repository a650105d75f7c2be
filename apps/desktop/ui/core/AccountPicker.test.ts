import { describe, expect, it } from "vitest";
import type { Account } from "../records/types";
import { accountSuggestions } from "./AccountPicker";

const account = (number: string, name: string, group = false): Account => ({
  id: `a-${number}`,
  number,
  name,
  group,
  revision: 1,
});

const chart = [
  account("1", "Aktiven", true),
  account("1000", "Kasse"),
  account("1020", "Bank"),
  account("1100", "Forderungen"),
  account("2000", "Verbindlichkeiten"),
  account("6940", "Bankspesen"),
  account("9100", "Eröffnungsbilanz 1020"),
];

describe("accountSuggestions", () => {
  it.each([
    ["", ["1000", "1020", "1100", "2000", "6940", "9100"]],
    ["10", ["1000", "1020", "1100", "9100"]],
    ["  BANK ", ["1020", "6940"]],
    ["1020", ["1020", "9100"]],
    ["0 bank", ["1020", "6940"]],
    ["aktiven", []],
  ])("suggests for %j the accounts %j, no group", (query, numbers) => {
    expect(accountSuggestions(chart, query).map((a) => a.number)).toEqual(numbers);
  });

  it("suggests at most 12", () => {
    const many = Array.from({ length: 20 }, (_, index) => account(String(3000 + index), "Ertrag"));
    expect(accountSuggestions(many, "")).toHaveLength(12);
    expect(accountSuggestions(many, "ertrag")).toHaveLength(12);
  });
});
