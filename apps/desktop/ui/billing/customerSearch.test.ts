import { describe, expect, it } from "vitest";
import type { Contact } from "../records/types";
import { customerHits } from "./customerSearch";

const company = (number: number, name: string, city?: string, email?: string): Contact =>
  ({
    id: `c-${number}`,
    number,
    type: "company",
    name,
    address: city ? { city } : undefined,
    email,
    revision: 1,
  }) as Contact;

const contacts = [
  company(1, "Bergbahn Niesen AG", "Reichenbach", "info@niesen.example"),
  company(2, "Alpenhof Thun", "Thun"),
  company(12, "Zimmerei Moser", "Thun", "moser@holz.example"),
];

const names = (text: string, list = contacts) => customerHits(list, text).map((contact) => contact.name);

describe("customerHits", () => {
  it.each([
    ["nothing for no word", "   ", []],
    ["every word in any of the fields", "thun MOSER", ["Zimmerei Moser"]],
    ["by number", "12", ["Zimmerei Moser"]],
    ["by e-mail", "niesen.example", ["Bergbahn Niesen AG"]],
    ["sorted by name", "thun", ["Alpenhof Thun", "Zimmerei Moser"]],
    ["nothing when one word is missing", "thun bern", []],
  ])("finds %s", (_name, text, expected) => {
    expect(names(text)).toEqual(expected);
  });

  it("keeps the first ten", () => {
    const many = Array.from({ length: 12 }, (_, index) =>
      company(100 + index, `Kunde ${String(index).padStart(2, "0")}`),
    );
    expect(names("kunde", many)).toEqual(
      Array.from({ length: 10 }, (_, index) => `Kunde ${String(index).padStart(2, "0")}`),
    );
  });
});
