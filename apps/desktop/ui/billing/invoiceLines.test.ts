import { describe, expect, it } from "vitest";
import type { Product } from "../records/types";
import { emptyInvoiceLine, type InvoiceLineForm } from "./invoiceForm";
import { discountInvalid, productChoices, shownLineNet, vatChoice, withProductLine } from "./invoiceLines";

const line = (changes: Partial<InvoiceLineForm>): InvoiceLineForm => ({ ...emptyInvoiceLine("8.1"), ...changes });
const product = (name: string, changes: Partial<Product> = {}): Product => ({
  id: name,
  name,
  unitPrice: 12000,
  vatRate: 810,
  revision: 1,
  ...changes,
});

describe("vatChoice", () => {
  it.each([
    ["", "CH", "0"],
    ["8.1", "CH", "8.1"],
    ["8.10", "CH", "8.1"],
    ["2,6", "CH", "2.6"],
    ["0", "CH", "0"],
    ["7.7", "CH", undefined],
    ["eight", "CH", undefined],
    ["8.1", "LI", "8.1"],
    ["7.7", "LI", undefined],
    ["8.1", "DE", undefined],
  ])("%s in %s: %s", (text, country, expected) => {
    expect(vatChoice(text, country)).toBe(expected);
  });
});

describe("shownLineNet and discountInvalid", () => {
  it.each([
    ["quantity times price", { quantity: "1.5", unitPrice: "19.99" }, 2999, false],
    ["less a 10 % discount", { quantity: "1.5", unitPrice: "19.99", discount: "10" }, 2699, false],
    ["less an amount", { unitPrice: "50", discount: "5.50", discountKind: "amount" as const }, 4450, false],
    [
      "with an amount above the line's, counted as none",
      { unitPrice: "19.99", discount: "20", discountKind: "amount" as const },
      1999,
      true,
    ],
    ["with an unreadable discount, counted as none", { unitPrice: "10", discount: "ten" }, 1000, true],
    ["a negative line with a rate discount, counted as none", { unitPrice: "-10", discount: "5" }, -1000, true],
    ["nothing without a price", { unitPrice: "" }, undefined, false],
    ["nothing for a quantity of 0", { quantity: "0", unitPrice: "10" }, undefined, false],
  ])("%s", (_name, changes, net, invalid) => {
    expect(shownLineNet(line(changes), 2)).toBe(net);
    expect(discountInvalid(line(changes), 2)).toBe(invalid);
  });
});

describe("withProductLine", () => {
  const chair = product("Chair");

  it("replaces a blank last line", () => {
    const lines = withProductLine([line({ description: "Table", unitPrice: "300" }), line({})], chair, 2, "5");
    expect(lines.map((one) => [one.description, one.unitPrice, one.vatRate, one.discount])).toEqual([
      ["Table", "300", "8.1", ""],
      ["Chair", "120.00", "8.1", "5"],
    ]);
  });

  it("appends after a last line with a description or a price", () => {
    expect(withProductLine([line({ description: "Table" })], chair, 2, "")).toHaveLength(2);
    expect(withProductLine([line({ unitPrice: "5" })], chair, 2, "")).toHaveLength(2);
  });
});

describe("productChoices", () => {
  it("offers the live products by name", () => {
    const choices = productChoices([
      product("Tisch"),
      product("Bank", { deletedAt: "2024-01-01T00:00:00Z" }),
      product("Stuhl"),
    ]);
    expect(choices.map((one) => one.name)).toEqual(["Stuhl", "Tisch"]);
  });
});
