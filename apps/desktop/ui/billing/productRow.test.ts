import { describe, expect, it } from "vitest";
import type { Product } from "../records/types";
import {
  newProductRow,
  productChange,
  productRefusalStands,
  productToRow,
  shownProducts,
  validateProductRow,
} from "./productRow";

const registered = { scale: 2, vatRegistered: true };

describe("a product row", () => {
  it.each([
    ["an empty VAT text as rate 0", { vatRate: "" }, registered, { name: "Stuhl", unitPrice: 12000, vatRate: 0 }],
    ["7.7 as 770", { vatRate: "7.7" }, registered, { name: "Stuhl", unitPrice: 12000, vatRate: 770 }],
    [
      "a trimmed name, a negative price and the account's number",
      { name: " Rabatt ", unitPrice: "-5", account: "3400 Dienstleistungserlöse" },
      registered,
      { name: "Rabatt", unitPrice: -500, vatRate: 810, account: "3400" },
    ],
    [
      "no VAT for a company that is not registered",
      { vatRate: "abc" },
      { scale: 2, vatRegistered: false },
      { name: "Stuhl", unitPrice: 12000, vatRate: 0 },
    ],
  ])("takes %s", (_case, changes, settings, body) => {
    expect(
      validateProductRow({ ...newProductRow("8.1"), name: "Stuhl", unitPrice: "120", ...changes }, settings),
    ).toEqual({ body });
  });

  it.each([
    ["a blank name", { name: "  " }, "billing.productInvalid"],
    ["an unreadable price", { unitPrice: "12O" }, "billing.productInvalid"],
    ["no price", { unitPrice: "" }, "billing.productInvalid"],
    ["an unreadable VAT rate", { vatRate: "8,1 %" }, "billing.vatInvalid"],
  ])("refuses %s", (_case, changes, error) => {
    expect(
      validateProductRow({ ...newProductRow("8.1"), name: "Stuhl", unitPrice: "120", ...changes }, registered),
    ).toEqual({ error });
  });

  it.each([
    ["the missing name while the name is blank", "billing.productInvalid", { name: " " }, true],
    [
      "the missing name once it is typed, though the VAT rate no longer reads",
      "billing.productInvalid",
      { vatRate: "8,1 %" },
      false,
    ],
    ["the unreadable VAT rate while it stays so", "billing.vatInvalid", { vatRate: "8,1 %" }, true],
    ["the unreadable VAT rate once it reads", "billing.vatInvalid", { vatRate: "8.1" }, false],
  ])("%s stands: %s", (_case, refusal, changes, stands) => {
    expect(
      productRefusalStands(
        { ...newProductRow("8.1"), name: "Stuhl", unitPrice: "120", ...changes },
        refusal,
        registered,
      ),
    ).toBe(stands);
  });

  it("opens a product with its price and rate as form text, and sends an emptied account as null", () => {
    const product: Product = { id: "p-1", name: "Stuhl", unitPrice: 12050, vatRate: 260, revision: 2 };
    expect(productToRow(product, 2)).toEqual({ name: "Stuhl", unitPrice: "120.50", vatRate: "2.6", account: "" });
    expect(productChange({ name: "Stuhl", unitPrice: 1, vatRate: 0 }, 2)).toEqual({
      name: "Stuhl",
      unitPrice: 1,
      vatRate: 0,
      account: null,
      revision: 2,
    });
  });
});

describe("the products shown", () => {
  const products = [
    { id: "1", name: "Zarge", unitPrice: 1, vatRate: 0, revision: 1 },
    { id: "2", name: "Öl", unitPrice: 1, vatRate: 0, revision: 1 },
    { id: "3", name: "Bank", unitPrice: 1, vatRate: 0, revision: 1, deletedAt: "2026-01-01T00:00:00Z" },
  ];
  it.each([
    [false, ["Öl", "Zarge"]],
    [true, ["Bank", "Öl", "Zarge"]],
  ])("with archived ones %s: %j", (showDeleted, names) => {
    expect(shownProducts(products, showDeleted, "de-CH").map((product) => product.name)).toEqual(names);
  });
});
