import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../core/api";
import { assistantGet } from "./assistantGet";
import { invoicesTool } from "./invoiceTools";
import type { Me } from "../records/types";
import { admin, asSent, books, invoices, readFrom, type ServiceAnswers } from "../../../../tests/support/toolFixture";

vi.mock("./assistantGet", () => ({ assistantGet: vi.fn() }));
const serve = (answers: ServiceAnswers = {}) =>
  vi.mocked(assistantGet).mockImplementation(readFrom({ ...books, ...answers }));

beforeEach(() => {
  serve();
});

type Listed = { invoices: { id: string; customer?: string }[] };
const idsOf = (result: unknown) => (result as Listed).invoices.map((invoice) => invoice.id);

describe("invoices", () => {
  it("lists newest first by date, then number, a draft without number last of its day", async () => {
    const result = await invoicesTool({}, admin);
    expect(idsOf(result)).toEqual(["i-4", "i-2", "i-3", "i-1"]);
    expect(asSent(result).invoices).toContainEqual({
      id: "i-2",
      number: "2026-002",
      status: "issued",
      date: "2026-11-12",
      customerId: "c-2",
      customer: "Maria Müller",
      currency: "CHF",
      net: "2400.00",
      vat: "194.40",
      total: "2594.40",
      credited: "50.00",
    });
  });

  it.each([
    ["a status", { status: "draft" }, 1, ["i-3"]],
    ["a customer", { customerId: "c-1" }, 2, ["i-4", "i-1"]],
    ["a limit", { limit: 1 }, 4, ["i-4"]],
    ["a status no invoice has", { status: "paid" }, 0, []],
  ])("keeps only those of %s", async (_case, args, found, ids) => {
    const result = await invoicesTool(args, admin);
    expect([(result as { found: number }).found, idsOf(result)]).toEqual([found, ids]);
  });

  it("answers one invoice with its lines, rates as percentages and discounts as rate or amount", async () => {
    const invoice = asSent(await invoicesTool({ id: "i-1" }, admin));
    expect(invoice).toMatchObject({ id: "i-1", customer: "Bergbahnen Thun AG, Talstation", total: "3640.27" });
    expect(invoice).not.toHaveProperty("credited");
    expect(invoice).not.toHaveProperty("notes");
    expect(invoice.lines).toEqual([
      {
        description: "Sitzbank Eiche",
        quantity: 4,
        unitPrice: "850.00",
        vatRate: "8.10%",
        account: "3200",
        discount: "5.00%",
        net: "3230.00",
      },
      { description: "Montage", quantity: 1.5, unitPrice: "95.00", vatRate: "8.10%", discount: "5.00", net: "137.50" },
    ]);
  });

  it("names a credit note's invoice", async () => {
    const [creditNote] = (asSent(await invoicesTool({ limit: 1 }, admin)) as unknown as Listed).invoices;
    expect(creditNote).toMatchObject({
      id: "i-4",
      creditNoteFor: "i-1",
      total: "-54.05",
      customer: "Bergbahnen Thun AG",
    });
  });

  it("still answers without the contacts, naming only customers the invoice embeds", async () => {
    serve({ "/crm/contacts": new ApiError(403, "common.forbidden") });
    const { invoices } = asSent(await invoicesTool({}, admin)) as unknown as Listed;
    expect(invoices.map((invoice) => invoice.customer)).toEqual([
      undefined,
      undefined,
      undefined,
      "Bergbahnen Thun AG, Talstation",
    ]);
  });

  describe("in the invoice's own currency", () => {
    const inEuro = {
      ...invoices[1],
      id: "i-5",
      number: "2026-004",
      date: "2026-12-01",
      currency: "EUR",
      totals: { ...invoices[1].totals, grossTotal: 123456 },
    };
    const inYen = {
      ...invoices[1],
      id: "i-6",
      number: "2026-005",
      date: "2026-12-02",
      currency: "JPY",
      totals: { ...invoices[1].totals, grossTotal: 123456 },
    };
    const billingClerk: Me = { ...admin, userId: "u-beat", groups: ["billing"] };
    const refused = new ApiError(403, "common.forbidden");
    const totalsOf = (result: unknown) =>
      (asSent(result) as unknown as { invoices: { id: string; currency: string; total: string }[] }).invoices.map(
        ({ id, currency, total }) => ({ id, currency, total }),
      );

    it.each([
      [
        "the service's scales",
        {
          "/accounting/currencies": [
            { code: "CHF", scale: 2 },
            { code: "EUR", scale: 2 },
            { code: "JPY", scale: 0 },
          ],
        },
      ],
      [
        "the currencies' own decimals, when the service refuses the scales",
        { "/accounting/currencies": refused, "/accounting/units": refused, "/accounting/units?deleted=true": refused },
      ],
    ])("labels and scales each invoice by its currency, with %s", async (_case, answers) => {
      serve({ ...answers, "/billing/invoices": [inYen, inEuro, invoices[0]] });
      expect(totalsOf(await invoicesTool({}, billingClerk))).toEqual([
        { id: "i-6", currency: "JPY", total: "123456" },
        { id: "i-5", currency: "EUR", total: "1234.56" },
        { id: "i-1", currency: "CHF", total: "3640.27" },
      ]);
    });

    it("takes a currency's own decimals where the service's scales do not list it", async () => {
      const inPounds = {
        ...invoices[1],
        id: "i-7",
        number: "2026-006",
        date: "2026-12-03",
        currency: "GBP",
        totals: { ...invoices[1].totals, grossTotal: 120000 },
      };
      const inDinars = {
        ...invoices[1],
        id: "i-8",
        number: "2026-007",
        date: "2026-12-04",
        currency: "KWD",
        totals: { ...invoices[1].totals, grossTotal: 1234567 },
      };
      serve({
        "/accounting/currencies": [
          { code: "CHF", scale: 2 },
          { code: "JPY", scale: 0 },
        ],
        "/billing/invoices": [inDinars, inPounds, inYen],
      });
      expect(totalsOf(await invoicesTool({}, admin))).toEqual([
        { id: "i-8", currency: "KWD", total: "1234.567" },
        { id: "i-7", currency: "GBP", total: "1200.00" },
        { id: "i-6", currency: "JPY", total: "123456" },
      ]);
    });

    it("writes one invoice's lines in its currency", async () => {
      serve({
        "/accounting/currencies": refused,
        "/billing/invoices/i-6": {
          ...inYen,
          lines: [{ description: "Hobel", quantity: 2, unitPrice: 4500, vatRate: 0, net: 9000 }],
        },
      });
      expect(asSent(await invoicesTool({ id: "i-6" }, billingClerk))).toMatchObject({
        currency: "JPY",
        total: "123456",
        lines: [{ unitPrice: "4500", net: "9000" }],
      });
    });

    it("still fails when the scales cannot be read for another reason than a refusal", async () => {
      serve({ "/accounting/currencies": new ApiError(0, "common.unreachable") });
      await expect(invoicesTool({}, billingClerk)).rejects.toMatchObject({ code: "common.unreachable" });
    });
  });
});
