import { describe, expect, it } from "vitest";
import type { Invoice, Product } from "../records/types";
import { computeInvoiceTotals, type CalcLine } from "./calc";
import {
  applyCustomerDiscount,
  creditNoteDraft,
  customerDiscountText,
  customerLanguage,
  discountToForm,
  draftTotals,
  emptyInvoiceLine,
  invoiceToDraft,
  linesToForm,
  newInvoiceDraft,
  parseDiscount,
  parseQuantity,
  parseSignedAmount,
  productToLine,
  refusalStands,
  validateInvoiceDraft,
  type InvoiceForm,
  type InvoiceLineForm,
} from "./invoiceForm";

const line = (change: Partial<InvoiceLineForm> = {}): InvoiceLineForm => ({
  ...emptyInvoiceLine(),
  description: "Consulting",
  unitPrice: "120.50",
  ...change,
});

const form = (lines: InvoiceLineForm[], change: Partial<InvoiceForm> = {}): InvoiceForm => ({
  customerId: "c1",
  date: "2024-05-01",
  dueDate: "2024-05-31",
  language: "",
  lines,
  notes: "",
  ...change,
});

const registered = { scale: 2, vatRegistered: true };

describe("reading typed numbers", () => {
  it.each([
    ["1'000,5", 1000.5],
    ["1\u2019000.25", 1000.25],
    [" 2 ", 2],
    ["1\u202f000", 1000],
    ["12\t5", undefined],
    ["0.0001", 0.0001],
    ["0", undefined],
    ["0.00", undefined],
    ["1.23456", undefined],
    ["-1", undefined],
    ["1e3", undefined],
    ["", undefined],
    // A JSON number cannot carry these digits exactly: refused, not rounded on the way.
    ["9007199254740993", undefined],
    ["123456789012345678.5", undefined],
    ["9007199254740992", 9007199254740992],
    ["9".repeat(400), undefined],
  ])("parseQuantity(%j) is %s", (text, value) => {
    expect(parseQuantity(text)).toBe(value);
  });

  it.each([
    ["-12.50", -1250],
    ["12.5", 1250],
    ["1'250,50", 125050],
    ["12.", 1200],
    ["-0", 0],
    ["+5", undefined],
    ["--5", undefined],
    ["1.234", undefined],
    ["", undefined],
    ["99999999999999999", undefined],
  ])("parseSignedAmount(%j, 2) is %s", (text, value) => {
    expect(parseSignedAmount(text, 2)).toBe(value);
  });

  it.each<[string, string, "rate" | "amount", number | undefined, unknown]>([
    ["blank", " ", "rate", 1999, null],
    ["a rate", "10", "rate", 1999, { rate: 1000 }],
    ["a rate with %", "12,5 %", "rate", 1999, { rate: 1250 }],
    ["a lone %", "%", "rate", 1999, "invalid"],
    ["above 100 %", "101", "rate", 1999, "invalid"],
    ["0 %", "0", "rate", 1999, null],
    ["a rate on a negative line", "10", "rate", -1999, "invalid"],
    ["a rate on a line of 0", "10", "rate", 0, { rate: 1000 }],
    ["a rate, net unknown", "10", "rate", undefined, { rate: 1000 }],
    ["an amount", "5.00", "amount", 1999, { amount: 500 }],
    ["the whole line", "19.99", "amount", 1999, { amount: 1999 }],
    ["more than the line", "20.00", "amount", 1999, "invalid"],
    ["an amount on a negative line", "1", "amount", -1999, "invalid"],
    ["an amount on a line of 0", "1", "amount", 0, "invalid"],
    ["a signed amount", "-1", "amount", 1999, "invalid"],
    ["an amount of 0", "0.00", "amount", 1999, null],
  ])("parseDiscount: %s", (_name, discount, discountKind, net, expected) => {
    expect(parseDiscount({ discount, discountKind }, net, 2)).toEqual(expected);
  });
});

describe("validateInvoiceDraft", () => {
  it.each<[string, InvoiceForm, { scale: number; vatRegistered: boolean }, { error: string; line?: number }]>([
    ["no customer", form([line()], { customerId: "" }), registered, { error: "billing.customerMissing" }],
    [
      "no customer comes before line errors",
      form([line({ quantity: "x" })], { customerId: "" }),
      registered,
      { error: "billing.customerMissing" },
    ],
    [
      "a line without description",
      form([line({ description: " " })]),
      registered,
      { error: "billing.lineDescription", line: 1 },
    ],
    [
      "a blank first line, no quantity on the second",
      form([line({ description: "", unitPrice: "" }), line({ quantity: "" })]),
      registered,
      { error: "billing.lineQuantity", line: 2 },
    ],
    ["an unreadable price", form([line({ unitPrice: "12.345" })]), registered, { error: "billing.linePrice", line: 1 }],
    ["an unreadable VAT rate", form([line({ vatRate: "8.125" })]), registered, { error: "billing.lineVat", line: 1 }],
    [
      "quantity is checked before price",
      form([line({ quantity: "0", unitPrice: "x" })]),
      registered,
      { error: "billing.lineQuantity", line: 1 },
    ],
    [
      "price before VAT",
      form([line({ unitPrice: "x", vatRate: "x" })]),
      registered,
      { error: "billing.linePrice", line: 1 },
    ],
    [
      "VAT before discount",
      form([line({ vatRate: "x", discount: "x" })]),
      registered,
      { error: "billing.lineVat", line: 1 },
    ],
    [
      "an amount discount above the line",
      form([line({ unitPrice: "19.99", discount: "20", discountKind: "amount" })]),
      registered,
      { error: "billing.lineDiscount", line: 1 },
    ],
    [
      "only blank lines",
      form([line({ description: "", unitPrice: "" }), line({ description: " ", unitPrice: " " })]),
      registered,
      { error: "billing.linesMissing" },
    ],
    [
      "line errors before notes",
      form([line({ description: "", unitPrice: "1" })], { notes: "x".repeat(2001) }),
      registered,
      { error: "billing.lineDescription", line: 1 },
    ],
    [
      "notes of 2001 characters",
      form([line()], { notes: ` ${"x".repeat(2001)} ` }),
      registered,
      { error: "billing.notesInvalid" },
    ],
    // 90,000,000,000 x 1,000.00 is a net a number holds; with 8.1 % VAT the gross is not.
    [
      "a line whose total no number holds",
      form([line({ quantity: "90'000'000'000", unitPrice: "1000.00", vatRate: "8.1" })]),
      registered,
      { error: "billing.lineTooLarge", line: 1 },
    ],
    [
      "the line that takes the total past it",
      form([
        line({ quantity: "50'000'000'000", unitPrice: "1000" }),
        line(),
        line({ quantity: "50'000'000'000", unitPrice: "1000" }),
      ]),
      registered,
      { error: "billing.lineTooLarge", line: 3 },
    ],
  ])("%s", (_name, draft, settings, expected) => {
    expect(validateInvoiceDraft(draft, settings)).toEqual(expected);
  });

  describe("a total below zero", () => {
    const repair = line({ description: "Stuhl Eiche, Reparatur", unitPrice: "180.00", vatRate: "8.1" });
    const takenBack = (price: string) =>
      line({ description: "Rücknahme Tisch Eiche", unitPrice: price, vatRate: "8.1" });
    it.each<[string, InvoiceForm, "refused" | "taken"]>([
      ["an invoice whose lines cancel below zero", form([repair, takenBack("-450.00")]), "refused"],
      ["an invoice of one negative line", form([takenBack("-0.05")]), "refused"],
      ["an invoice whose lines cancel to zero", form([repair, takenBack("-180.00")]), "taken"],
      ["an invoice with a negative line and a positive total", form([repair, takenBack("-179.95")]), "taken"],
      [
        "a credit note's draft keeps its own rules",
        form([repair, takenBack("-450.00")], { creditFor: "inv-1" }),
        "taken",
      ],
    ])("%s", (_name, draft, outcome) => {
      const check = validateInvoiceDraft(draft, registered);
      if (outcome === "refused") expect(check).toEqual({ error: "billing.totalNegative" });
      else expect("body" in check).toBe(true);
    });
  });

  it("builds the body in key order, trimmed, leaving out what is empty", () => {
    const check = validateInvoiceDraft(
      form(
        [
          line({
            description: " Consulting ",
            quantity: "1,5",
            unitPrice: "-19.99",
            vatRate: "8.1",
            account: " 3200 Sales ",
            discount: "",
          }),
          line({ description: "", unitPrice: "" }),
          line({ description: "Travel", vatRate: "", discount: "10 %" }),
        ],
        { language: "", dueDate: "", notes: `  ${"n".repeat(2000)}  `, creditFor: "i9" },
      ),
      registered,
    );
    expect("body" in check).toBe(true);
    if (!("body" in check)) return;
    expect(Object.keys(check.body)).toEqual(["customerId", "date", "lines", "notes", "creditFor"]);
    expect(check.body.notes).toHaveLength(2000);
    expect(check.body.lines).toEqual([
      { description: "Consulting", quantity: 1.5, unitPrice: -1999, vatRate: 810, account: "3200" },
      { description: "Travel", quantity: 1, unitPrice: 12050, vatRate: 0, discount: { rate: 1000 } },
    ]);
    expect(Object.keys(check.body.lines[0])).toEqual(["description", "quantity", "unitPrice", "vatRate", "account"]);
  });

  it("puts every line at rate 0 for a tenant not registered for VAT, whatever the field holds", () => {
    const check = validateInvoiceDraft(form([line({ vatRate: "8.1" }), line({ vatRate: "nonsense" })]), {
      scale: 2,
      vatRegistered: false,
    });
    expect("body" in check && check.body.lines.map((l) => l.vatRate)).toEqual([0, 0]);
  });
});

describe("a refusal after the form changed", () => {
  const broken = line({ quantity: "0" });
  // Each form is refused as it stands, then changed as the user goes on typing.
  it.each<[string, InvoiceForm, (refused: InvoiceForm) => InvoiceForm, boolean]>([
    ["no customer, once one is chosen", form([line()], { customerId: "" }), (f) => ({ ...f, customerId: "c2" }), false],
    [
      "no customer, while a line broke meanwhile",
      form([line()], { customerId: "" }),
      (f) => ({ ...f, lines: [broken] }),
      true,
    ],
    [
      "a quantity of 0, once it reads",
      form([line(), broken]),
      (f) => ({ ...f, lines: [line(), line({ quantity: "1" })] }),
      false,
    ],
    [
      "a quantity of 0, written 0.00",
      form([line(), broken]),
      (f) => ({ ...f, lines: [line(), line({ quantity: "0.00" })] }),
      true,
    ],
    [
      "a quantity, once it reads though the price of its line no longer does",
      form([broken]),
      (f) => ({ ...f, lines: [line({ unitPrice: "x" })] }),
      false,
    ],
    [
      "a quantity, while only another line was corrected",
      form([broken, line({ unitPrice: "x" })]),
      (f) => ({ ...f, lines: [broken, line()] }),
      true,
    ],
    ["a quantity, once its line is removed", form([broken, line()]), (f) => ({ ...f, lines: [line()] }), false],
    [
      "a discount above its line, once the price covers it",
      form([line({ unitPrice: "19.99", discount: "20", discountKind: "amount" })]),
      (f) => ({ ...f, lines: [{ ...f.lines[0], unitPrice: "30" }] }),
      false,
    ],
    [
      "an unreadable VAT rate, once it reads",
      form([line({ vatRate: "8.125" })]),
      (f) => ({ ...f, lines: [line({ vatRate: "8.1" })] }),
      false,
    ],
    [
      "only blank lines, once one is filled",
      form([line({ description: "", unitPrice: "" })]),
      (f) => ({ ...f, lines: [line()] }),
      false,
    ],
    [
      "notes too long, once cut to 2000",
      form([line()], { notes: "x".repeat(2001) }),
      (f) => ({ ...f, notes: "x".repeat(2000) }),
      false,
    ],
    [
      "notes too long, while the customer was emptied",
      form([line()], { notes: "x".repeat(2001) }),
      (f) => ({ ...f, customerId: "" }),
      true,
    ],
    [
      "a line no number holds, once its quantity is smaller",
      form([line({ quantity: "90'000'000'000", unitPrice: "1000.00", vatRate: "8.1" })]),
      (f) => ({ ...f, lines: [line({ unitPrice: "1000.00" })] }),
      false,
    ],
  ])("of %s", (_case, refused, change, stands) => {
    const check = validateInvoiceDraft(refused, registered);
    if (!("error" in check)) throw new Error("the form passed the check");
    expect(refusalStands(change(refused), check, registered)).toBe(stands);
  });
});

describe("draftTotals", () => {
  const settings = { ...registered, step: 5 };

  it("previews zeros for a form without readable lines", () => {
    expect(draftTotals(form([line({ quantity: "" }), line({ unitPrice: "x" })]), settings)).toEqual({
      net: 0,
      vat: 0,
      rounding: 0,
      gross: 0,
      vatByRate: [],
    });
  });

  it("leaves out unreadable lines and counts an invalid discount as none", () => {
    const totals = draftTotals(
      form([
        line({ quantity: "0.0001", unitPrice: "0.01", vatRate: "0" }),
        line({ quantity: "3", unitPrice: "-0.01", vatRate: "0" }),
        line({ unitPrice: "10.00", vatRate: "8.1", discount: "200" }),
        line({ unitPrice: "10.00", vatRate: "x" }),
      ]),
      settings,
    );
    expect(totals.vatByRate).toEqual([
      { rate: 0, base: -3, amount: 0 },
      { rate: 810, base: 1000, amount: 81 },
    ]);
    expect(totals.gross).toBe(1080);
  });

  it("keeps the EUR total unrounded", () => {
    const totals = draftTotals(form([line({ unitPrice: "12.33", vatRate: "0" })]), { ...registered, step: 1 });
    expect(totals).toMatchObject({ gross: 1233, rounding: 0 });
  });

  it("leaves out a line that takes the totals past what a number holds, instead of failing the preview", () => {
    const huge = line({ quantity: "90000000000", unitPrice: "1000.00", vatRate: "8.1" });
    expect(
      validateInvoiceDraft(form([line({ quantity: "90000000000", unitPrice: "1000.00", vatRate: "0" })]), registered),
    ).toHaveProperty("body");
    const totals = draftTotals(form([huge, line({ unitPrice: "1", vatRate: "0" })]), settings);
    expect(totals).toMatchObject({ net: 100, gross: 100 });
  });

  it("leaves out a line whose amount no number can hold, instead of failing the preview", () => {
    const totals = draftTotals(
      form([line({ quantity: "1000000", unitPrice: "90071992547409.91" }), line({ unitPrice: "1", vatRate: "0" })]),
      settings,
    );
    expect(totals.net).toBe(100);
  });
});

describe("the range check, against the totals of every prefix computed afresh", () => {
  const max = Number.MAX_SAFE_INTEGER;
  const one = (unitPrice: number, vatRate: number, change: Partial<CalcLine> = {}): CalcLine => ({
    quantity: 1,
    unitPrice,
    vatRate,
    ...change,
  });

  /** Each line in turn is taken when the totals of those taken so far with it, computed anew, are numbers at every step. */
  function takenAfresh(
    lines: readonly CalcLine[],
    steps: readonly number[],
  ): { taken: CalcLine[]; firstRefused?: number } {
    const taken: CalcLine[] = [];
    let firstRefused: number | undefined;
    lines.forEach((line, index) => {
      try {
        for (const step of steps) computeInvoiceTotals([...taken, line], step);
        taken.push(line);
      } catch (error) {
        if (!(error instanceof RangeError)) throw error;
        firstRefused ??= index;
      }
    });
    return { taken, firstRefused };
  }

  // Lines whose own amounts are numbers and whose discounts fit them, so that only the totals can refuse one.
  it.each<[string, CalcLine[]]>([
    [
      "the mixed-rate example, rounded to -1",
      [
        one(1999, 810, { quantity: 1.5, discount: { rate: 1000 } }),
        one(5000, 810, { quantity: 2 }),
        one(1250, 260),
        one(-500, 0),
      ],
    ],
    [
      "VAT halves of each sign, rounded away from zero once per rate",
      [one(1250, 260), one(5, 810), one(5, 810), one(5, 810), one(-1250, 380)],
    ],
    ["a gross of 1233 goes to 1235, of -1233 to -1235", [one(1233, 0)]],
    ["a negative invoice, rounded away from zero", [one(-1233, 0), one(-1, 810)]],
    [
      "quantities and discounts that come to halves",
      [
        one(1000, 0, { quantity: 0.0005 }),
        one(-1000, 0, { quantity: 0.0005 }),
        one(5, 0, { discount: { rate: 1000 } }),
        one(1, 0, { discount: { rate: 5000 } }),
        one(1999, 810, { discount: { amount: 1999 } }),
      ],
    ],
    ["a rate of each line its own", Array.from({ length: 40 }, (_, index) => one(1_000 + index, 40 - index))],
    [
      "a line past the limit is left out, the next ones are taken",
      [one(max - 10, 0), one(100, 0), one(5, 0), one(-200, 0), one(100, 0)],
    ],
    ["a rate's base past the limit while the net is not", [one(9e15, 0), one(-9e15, 260), one(1e15, 0), one(7, 0)]],
    ["two lines of one rate near the limit, both taken", [one(4.1e15, 810), one(4.1e15, 810)]],
    [
      "the net past the limit while a negative VAT brings the sum back within it",
      [one(max - 1000, 0), one(-13, 810), one(1014, 1)],
    ],
    [
      "the VAT past the limit while the net and the sum are within it",
      [one(-8e15, 0), one(5e15, 10000), one(-5e15, 1), one(4.6e15, 9000)],
    ],
    ["net and VAT past the limit together, each within it", [one(max - 20, 0), one(max - 20, 810)]],
    // The net is the largest number and the VAT 1 more: at the step 5 the gross rounds back below it, at 1 it does not.
    ["a sum one past the limit", [one(max - 13, 0), one(13, 810), one(3, 0)]],
  ])("%s", (_name, lines) => {
    const typed = form(
      linesToForm(
        lines.map((line) => ({ description: "Position", ...line })),
        2,
      ),
    );
    for (const step of [1, 5]) {
      expect(draftTotals(typed, { ...registered, step })).toEqual(
        computeInvoiceTotals(takenAfresh(lines, [step]).taken, step),
      );
    }
    const { firstRefused } = takenAfresh(lines, [1, 5]);
    const check = validateInvoiceDraft(typed, registered);
    if (firstRefused !== undefined) expect(check).toEqual({ error: "billing.lineTooLarge", line: firstRefused + 1 });
    else if (computeInvoiceTotals(lines, 1).gross < 0) expect(check).toEqual({ error: "billing.totalNegative" });
    else
      expect(
        "body" in check &&
          check.body.lines.map(({ quantity, unitPrice, vatRate, discount }) => ({
            quantity,
            unitPrice,
            vatRate,
            discount: discount ?? undefined,
          })),
      ).toEqual(lines);
  });
});

describe("form model", () => {
  const invoice: Invoice = {
    id: "i1",
    status: "issued",
    customerId: "c1",
    date: "2024-05-01",
    language: "de",
    lines: [
      { description: "A", quantity: 1.5, unitPrice: -5, vatRate: 810, account: "3200", discount: { amount: 250 } },
      { description: "B", quantity: 1e21, unitPrice: 1, vatRate: 0, discount: { rate: 1250 } },
    ],
    totals: { netTotal: 0, vatTotal: 0, grossTotal: 0, rounding: 0, vatByRate: [] },
    revision: 3,
  };

  it("turns a stored invoice into form text", () => {
    expect(invoiceToDraft(invoice, 2)).toEqual({
      customerId: "c1",
      date: "2024-05-01",
      dueDate: "",
      language: "de",
      notes: "",
      lines: [
        {
          description: "A",
          quantity: "1.5",
          unitPrice: "-0.05",
          vatRate: "8.1",
          account: "3200",
          discount: "2.50",
          discountKind: "amount",
        },
        {
          description: "B",
          quantity: "1000000000000000000000",
          unitPrice: "0.01",
          vatRate: "0",
          account: "",
          discount: "12.5",
          discountKind: "rate",
        },
      ],
    });
  });

  it("makes a credit note of an invoice", () => {
    const draft = creditNoteDraft({ ...invoice, dueDate: "2024-05-31", notes: "x" }, "2024-06-10", 2);
    expect(draft).toMatchObject({
      customerId: "c1",
      date: "2024-06-10",
      dueDate: "",
      language: "de",
      notes: "",
      creditFor: "i1",
    });
    expect(draft.lines).toHaveLength(2);
  });

  it("starts a new invoice due in 30 days", () => {
    expect(newInvoiceDraft("2024-01-31", "8.1")).toEqual({
      customerId: "",
      date: "2024-01-31",
      dueDate: "2024-03-01",
      language: "",
      lines: [
        {
          description: "",
          quantity: "1",
          unitPrice: "",
          vatRate: "8.1",
          account: "",
          discount: "",
          discountKind: "rate",
        },
      ],
      notes: "",
    });
  });

  it("fills a line from a product", () => {
    const product: Product = { id: "p1", name: "Desk", unitPrice: 49900, vatRate: 260, revision: 1 };
    expect(productToLine(product, 2, "5")).toEqual({
      description: "Desk",
      quantity: "1",
      unitPrice: "499.00",
      vatRate: "2.6",
      account: "",
      discount: "5",
      discountKind: "rate",
    });
  });

  it("gives the customer's standing discount to lines without one", () => {
    const lines = [line({ discount: "" }), line({ discount: "3", discountKind: "amount" })];
    expect(applyCustomerDiscount(lines, { discount: 500 }).map((l) => [l.discount, l.discountKind])).toEqual([
      ["5", "rate"],
      ["3", "amount"],
    ]);
    expect(applyCustomerDiscount(lines, { discount: 0 })).toBe(lines);
    expect(customerDiscountText(null)).toBe("");
  });

  // A line as it stands when the customer changes from one of 5 % to the next customer.
  it.each([
    ["the previous customer's discount, to the new one's", "5", "rate", 1000, ["10", "rate"]],
    ["the previous customer's discount, to none", "5", "rate", undefined, ["", "rate"]],
    ["a blank discount, to the new one's", "", "rate", 1000, ["10", "rate"]],
    ["a rate typed by the user, kept", "3", "rate", 1000, ["3", "rate"]],
    ["an amount of the same figure, kept", "5", "amount", 1000, ["5", "amount"]],
    ["the same figure written otherwise, kept", "5.0", "rate", undefined, ["5.0", "rate"]],
  ] as const)("on a change of customer, %s", (_case, discount, discountKind, next, expected) => {
    const [changed] = applyCustomerDiscount([line({ discount, discountKind })], { discount: next }, { discount: 500 });
    expect([changed.discount, changed.discountKind]).toEqual(expected);
  });

  it.each([
    [{ rate: 1000 }, { discount: "10", discountKind: "rate" }],
    [{ amount: 5 }, { discount: "0.05", discountKind: "amount" }],
    [null, { discount: "", discountKind: "rate" }],
  ])("discountToForm(%o)", (discount, expected) => {
    expect(discountToForm(discount, 2)).toEqual(expected);
  });

  it("takes the customer's language, else the fallback", () => {
    expect(customerLanguage({ language: "fr" }, "de")).toBe("fr");
    expect(customerLanguage({ language: "" }, "de")).toBe("de");
  });
});
