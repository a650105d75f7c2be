// The stand-in's VAT return on a small first quarter whose figures can be checked by hand:
// the figures, submission with its settlement and lock, and reopening.
import { beforeEach, describe, expect, it } from "vitest";
import vat from "./fixtures/vat.json";
import type { Fixture } from "./store";
import { call } from "./testCall";

const line = (accountNo: string, side: "debit" | "credit", amount: number) => ({
  account: accountNo,
  unit: "CHF",
  [side]: amount,
});

// fixtures/vat.json, Q1 2025: a sale of 1'000.00 at 8.1 % (81.00 booked), one of 100.00 coded
// 2.6 % on the line with 2.61 booked (one centime of rounding), an export of 500.00, material with
// 16.20 input VAT and 30.00 of income without a code. Q2 holds one more sale of 100.00 at 8.1 %.
const company = (vatRegistered: boolean): Fixture => {
  const fixture = structuredClone(vat) as unknown as Fixture;
  fixture.tenants[0].tenant.vatRegistered = vatRegistered;
  return fixture;
};

const Q1 = { from: "2025-01-01", to: "2025-03-31" };
const Q2 = { from: "2025-04-01", to: "2025-06-30" };
const figuresOf = (period: { from: string; to: string }) =>
  call("GET", `/v1/accounting/vat/return?from=${period.from}&to=${period.to}`);
const submit = (period: { from: string; to: string }, payable: number, token?: string) =>
  call("POST", "/v1/accounting/vat/returns", { ...period, payable }, token);
const reopen = (from: string, reason: string) => call("POST", `/v1/accounting/vat/returns/${from}/reopen`, { reason });
const entries = async () =>
  (await call("GET", "/v1/accounting/entries")).body as {
    id: string;
    date: string;
    source?: string;
    reversalOf?: string;
    postings: object[];
  }[];
const vatSale = (date: string) => ({
  date,
  description: "Late sale",
  postings: [line("1020", "debit", 1081), line("3000", "credit", 1000), line("2200", "credit", 81)],
});

beforeEach(async () => {
  await call("POST", "/__control/reset");
  await call("POST", "/__control/seed", company(true));
});

describe("the figures of a period", () => {
  it("computes the form from the lines' codes, else the accounts', and the checks beside it", async () => {
    expect(await figuresOf(Q1)).toEqual({
      status: 200,
      body: {
        ...Q1,
        figures: {
          "200": 160000,
          "220": 50000,
          "221": 0,
          "230": 0,
          "289": 50000,
          "299": 110000,
          "399": 8360,
          "400": 1620,
          "405": 0,
          "479": 1620,
          "500": 6740,
          "510": 0,
        },
        lines: [
          { code: "standard", rate: 810, figure: "303", base: 100000, tax: 8100 },
          { code: "reduced", rate: 260, figure: "313", base: 10000, tax: 260 },
          { code: "exempt", figure: "220", base: 50000, tax: 0 },
        ],
        entryCount: 5,
        untagged: [{ account: "3600", amount: 3000 }],
        bookedDue: 8361,
        difference: 1,
      },
    });
  });

  // Q2 holds a sale of 100.00 at 8.1 %; each case books one more entry by hand, no code on its lines.
  const Q2_SALE = {
    "200": 10000,
    "220": 0,
    "221": 0,
    "230": 0,
    "289": 0,
    "299": 10000,
    "399": 810,
    "400": 0,
    "405": 0,
    "479": 0,
    "500": 810,
    "510": 0,
  };
  it.each([
    [
      "a machine bought, its input VAT on 1171",
      [line("1500", "debit", 100000), line("1171", "debit", 8100), line("1020", "credit", 108100)],
      { "405": 8100, "479": 8100, "500": 0, "510": 7290 },
      [],
    ],
    [
      "material bought, its input VAT on 1170",
      [line("4000", "debit", 20000), line("1170", "debit", 1620), line("1020", "credit", 21620)],
      { "400": 1620, "479": 1620, "500": 0, "510": 810 },
      [],
    ],
    ["a rounding on an account outside VAT", [line("1020", "debit", 2), line("3806", "credit", 2)], {}, []],
    [
      "a 0 % line on an exempt account",
      [line("1020", "debit", 5000), line("3400", "credit", 5000)],
      { "200": 15000, "220": 5000, "289": 5000 },
      [],
    ],
    [
      "a 0 % line on an income account without code",
      [line("1020", "debit", 5000), line("3600", "credit", 5000)],
      {},
      [{ account: "3600", amount: 5000 }],
    ],
  ])("takes %s", async (_case, postings, changed, untaggedIncome) => {
    expect(
      (await call("POST", "/v1/accounting/entries", { date: "2025-05-15", description: "By hand", postings })).status,
    ).toBe(200);
    const { body } = await figuresOf(Q2);
    expect([body.figures, body.untagged]).toEqual([{ ...Q2_SALE, ...changed }, untaggedIncome]);
  });

  it.each([
    ["two months", "2025-01-01", "2025-02-28"],
    ["a quarter off the calendar", "2025-02-01", "2025-04-30"],
    ["a month not from its first day", "2025-01-02", "2025-01-31"],
    ["across two years", "2024-07-01", "2025-06-30"],
    ["no date", "", "2025-03-31"],
  ])("refuses %s", async (_case, from, to) => {
    expect(await figuresOf({ from, to })).toEqual({ status: 400, body: { error: "accounting.vatPeriodInvalid" } });
  });

  it("is refused for a company not registered for VAT", async () => {
    await call("POST", "/__control/seed", company(false));
    expect((await figuresOf(Q1)).body).toEqual({ error: "accounting.vatNotRegistered" });
  });
});

describe("submitting a return", () => {
  it("keeps the return, books the settlement on the last day and shows the return with the figures", async () => {
    expect((await submit(Q1, 6740)).status).toBe(204);
    const settlement = (await entries()).find((e) => e.source?.startsWith("vat:return:"));
    expect(settlement).toMatchObject({
      date: "2025-03-31",
      postings: [
        { account: "2200", debit: 8361, credit: 0 },
        { account: "1170", debit: 0, credit: 1620 },
        { account: "2201", debit: 0, credit: 6740 },
        { account: "6940", debit: 0, credit: 1 },
      ],
    });
    const { body } = await figuresOf(Q1);
    expect(body.figures["500"]).toBe(6740); // the settlement itself is no part of the return
    expect(body.submitted).toMatchObject({
      ...Q1,
      number: 1,
      status: "submitted",
      payable: 6740,
      submittedBy: "u-anna",
    });
    expect((await call("GET", "/v1/accounting/vat/returns")).body).toEqual([body.submitted]);
  });

  it("settles the input VAT of an account that carries only its role, no VAT code", async () => {
    const machine = [line("1500", "debit", 100000), line("1171", "debit", 8100), line("1020", "credit", 108100)];
    await call("POST", "/v1/accounting/entries", {
      date: "2025-05-15",
      description: "Hobelmaschine",
      postings: machine,
    });
    expect((await submit(Q2, -7290)).status).toBe(204);
    const settlement = (await entries()).find((e) => e.source?.startsWith("vat:return:2025-04-01"));
    expect(settlement?.postings).toMatchObject([
      { account: "2200", debit: 810, credit: 0 },
      { account: "1171", debit: 0, credit: 8100 },
      { account: "2201", debit: 7290, credit: 0 },
    ]);
  });

  it.each([
    ["by a user who is no administrator", () => submit(Q1, 6740, "token-dora"), 403, { error: "common.forbidden" }],
    [
      "with a payable the journal no longer gives",
      () => submit(Q1, 6000),
      409,
      { error: "accounting.vatReturnChanged" },
    ],
    ["before the period is over", () => submit(currentMonth(), 0), 409, { error: "accounting.vatPeriodNotOver" }],
  ])("is refused %s", async (_case, request, status, body) => {
    expect(await request()).toEqual({ status, body });
    expect((await call("GET", "/v1/accounting/vat/returns")).body).toEqual([]);
  });

  it("locks the period's VAT: a second return, entries touching VAT and the settlement's reversal are refused", async () => {
    await submit(Q1, 6740);
    expect(await submit(Q1, 6740)).toEqual({ status: 409, body: { error: "accounting.vatPeriodLocked", ...Q1 } });
    expect(await call("POST", "/v1/accounting/entries", vatSale("2025-03-31"))).toEqual({
      status: 409,
      body: { error: "accounting.vatPeriodLocked", ...Q1 },
    });
    const noVat = {
      date: "2025-03-31",
      description: "Rent",
      postings: [line("4000", "debit", 500), line("1020", "credit", 500)],
    };
    expect((await call("POST", "/v1/accounting/entries", noVat)).status).toBe(200);
    expect((await call("POST", "/v1/accounting/entries", vatSale("2025-04-01"))).status).toBe(200);
    const settlement = (await entries()).find((e) => e.source?.startsWith("vat:return:"))!;
    expect((await call("POST", `/v1/accounting/entries/${settlement.id}/reverse`)).body).toEqual({
      error: "accounting.vatSettlement",
    });
  });
});

describe("reopening a return", () => {
  it("reverses the settlement, lifts the lock and keeps both returns once submitted again", async () => {
    await submit(Q1, 6740);
    expect((await reopen(Q1.from, "  Export missed  ")).status).toBe(204);
    const all = await entries();
    const settlement = all.find((e) => e.source === "vat:return:2025-01-01:1")!;
    expect(all.find((e) => e.reversalOf === settlement.id)).toMatchObject({
      date: "2025-03-31",
      postings: [{ account: "2200", debit: 0, credit: 8361 }, {}, {}, {}],
    });
    expect((await call("POST", "/v1/accounting/entries", vatSale("2025-03-31"))).status).toBe(200);
    expect((await figuresOf(Q1)).body.submitted).toBeUndefined();
    expect((await submit(Q1, 6821)).status).toBe(204);
    expect((await call("GET", "/v1/accounting/vat/returns")).body).toMatchObject([
      { number: 1, status: "reopened", reason: "Export missed" },
      { number: 2, status: "submitted", payable: 6821 },
    ]);
  });

  it.each([
    ["without a reason", async () => reopen(Q1.from, " "), 400, { error: "accounting.reasonMissing" }],
    ["when no return is in force", async () => reopen(Q2.from, "Typo"), 404, { error: "accounting.vatReturnUnknown" }],
    [
      "when a later return is in force",
      async () => (await submit(Q2, 810), reopen(Q1.from, "Typo")),
      409,
      { error: "accounting.vatReturnNotLatest" },
    ],
  ])("is refused %s", async (_case, request, status, body) => {
    await submit(Q1, 6740);
    expect(await request()).toEqual({ status, body });
    expect((await figuresOf(Q1)).body.submitted).toMatchObject({ status: "submitted" });
  });
});

/** This month, which never is over today. */
function currentMonth() {
  const today = new Date();
  const from = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), 1)).toISOString().slice(0, 10);
  const to = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth() + 1, 0)).toISOString().slice(0, 10);
  return { from, to };
}
