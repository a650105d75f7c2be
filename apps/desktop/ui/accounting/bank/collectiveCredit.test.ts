import { describe, expect, it } from "vitest";
import type { BankTransaction, Invoice, Payment } from "../../records/types";
import { collectiveParts } from "./collectiveCredit";
import { invoiceOffer } from "./reconcile";

const IBAN = "CH4431999123000889012";

const invoice = (id: string, number: string, reference: string, grossTotal: number, currency?: string) =>
  ({
    id,
    number,
    status: "issued",
    customerId: `c-${id}`,
    customer: { name: `Customer ${number}` },
    currency,
    lines: [],
    revision: 1,
    totals: { grossTotal },
    payment: { iban: IBAN, referenceType: "QRR", reference },
  }) as unknown as Invoice;

const invoices = [
  invoice("i33", "2026-033", "210000000003139471430009017", 71885),
  invoice("i36", "2026-036", "210000000003139471430009025", 43670),
  invoice("i37", "2026-037", "210000000003139471430009033", 9755),
  invoice("i40", "2026-040", "210000000003139471430009041", 5000, "EUR"),
];
const payments = [{ id: "p1", invoiceId: "i36", date: "2026-04-01", amount: 10000, currency: "CHF" }] as Payment[];

const credit = (details: { amount: number; reference?: string }[]): BankTransaction => ({
  id: "QR-SAMMEL-1",
  amount: details.reduce((sum, detail) => sum + detail.amount, 0),
  bookingDate: "2026-04-14",
  details: details.map((detail) => ({ ...detail, referenceType: detail.reference ? "QRR" : undefined })),
});

const of = (tx: BankTransaction) =>
  collectiveParts(tx, "CHF", "CHF", invoices, payments)?.map(({ detail, invoice: paid, open }) => [
    detail.amount,
    paid?.number,
    open,
  ]);

describe("a collective credit", () => {
  it.each([
    [
      "of three invoices: each with its own amount and what is open on it",
      credit([
        { amount: 71885, reference: "210000000003139471430009017" },
        { amount: 43670, reference: "21 00000 00003 13947 14300 09025" },
        { amount: 9755, reference: "210000000003139471430009033" },
      ]),
      [
        [71885, "2026-033", 71885],
        [43670, "2026-036", 33670],
        [9755, "2026-037", 9755],
      ],
    ],
    [
      "with a reference of no invoice, one without reference and one of an invoice in another currency",
      credit([
        { amount: 71885, reference: "210000000003139471430009017" },
        { amount: 1200, reference: "210000000003139471430009999" },
        { amount: 300 },
        { amount: 5000, reference: "210000000003139471430009041" },
      ]),
      [
        [71885, "2026-033", 71885],
        [1200, undefined, undefined],
        [300, undefined, undefined],
        [5000, undefined, undefined],
      ],
    ],
  ])("%s", (_, tx, expected) => {
    expect(of(tx)).toEqual(expected);
    expect(invoiceOffer(tx, "CHF", "CHF", invoices, payments)).toBeUndefined();
  });

  it.each([
    [
      "a credit of one reference among its details",
      credit([{ amount: 71885, reference: "210000000003139471430009017" }, { amount: 0 }]),
      "2026-033",
    ],
    ["a single QR payment", credit([{ amount: 71885, reference: "210000000003139471430009017" }]), "2026-033"],
  ])("is not %s, which keeps its single offer", (_, tx, number) => {
    expect(of(tx)).toBeUndefined();
    expect(invoiceOffer(tx, "CHF", "CHF", invoices, payments)?.invoice.number).toBe(number);
  });

  it("is not money out naming several references", () => {
    const out = {
      ...credit([
        { amount: 100, reference: "210000000003139471430009017" },
        { amount: 200, reference: "210000000003139471430009025" },
      ]),
      amount: -300,
    };
    expect(of(out)).toBeUndefined();
  });
});
