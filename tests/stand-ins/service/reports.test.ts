// The stand-in's trial balance and its valuations of the reports, on a small year of books whose
// figures can be checked by hand.
import { beforeEach, describe, expect, it } from "vitest";
import { apiUrl } from "./fileStandIn";

async function get(path: string) {
  const response = await fetch(`${apiUrl}/v1${path}`, { headers: { Authorization: "Bearer token-anna" } });
  return { status: response.status, body: await response.json() };
}

const account = (id: string, number: string, fields: object) => ({
  id,
  number,
  name: `Account ${number}`,
  revision: 1,
  ...fields,
});
const line = (accountNo: string, side: "debit" | "credit", amount: number, unit = "CHF", rate?: string) => ({
  account: accountNo,
  unit,
  [side]: amount,
  ...(rate ? { rate } : {}),
});
const entry = (number: number, date: string, postings: unknown[], revaluation = false) => ({
  id: `e-${number}`,
  number,
  date,
  description: `Entry ${number}`,
  postings,
  ...(revaluation ? { revaluation } : {}),
});

// 2025: capital 10'000.00 in the bank; sales of EUR 1'000.00 at 0.95 (950.00); rent 500.00;
// 2.000 g of gold brought in without a rate; at year end the EUR holding revalued by hand by
// -100.00 against the exchange account. EUR is worth 0.80 on 31 December: 800.00 at the day's rate.
const books = {
  tenants: [
    {
      id: "t-books",
      tenant: { name: "Bücher AG", accountingCurrency: "CHF", modules: ["accounting"] },
      users: [{ userId: "u-anna", email: "anna@example.ch", groups: ["admin"], tokens: ["token-anna"] }],
      records: {
        accounts: [
          account("a-1", "1", { name: "Bank accounts", group: true, type: "asset" }),
          account("a-1020", "1020", { parentId: "a-1" }),
          account("a-1021", "1021", { parentId: "a-1" }),
          account("a-1400", "1400", { type: "asset" }),
          account("a-2800", "2800", { type: "equity" }),
          account("a-3000", "3000", { type: "income" }),
          account("a-6000", "6000", { type: "expense" }),
          account("a-6950", "6950", { type: "expense", role: "exchange" }),
        ],
        units: [{ id: "unit-1", code: "GOLD", name: "Gold, grams", scale: 3 }],
        prices: [{ id: "price-1", unit: "EUR", date: "2025-12-31", price: "0.80", source: "manual" }],
        fiscalYears: [{ id: "2025-01-01", start: "2025-01-01", end: "2025-12-31", status: "open" }],
        entries: [
          entry(1, "2025-01-02", [line("1020", "debit", 1000000), line("2800", "credit", 1000000)]),
          entry(2, "2025-02-01", [
            line("1021", "debit", 100000, "EUR", "0.95"),
            line("3000", "credit", 100000, "EUR", "0.95"),
          ]),
          entry(3, "2025-03-01", [line("6000", "debit", 50000), line("1020", "credit", 50000)]),
          entry(4, "2025-04-01", [line("1400", "debit", 2000, "GOLD"), line("2800", "credit", 2000, "GOLD")]),
          entry(5, "2025-12-31", [line("6950", "debit", 10000), line("1021", "credit", 10000)], true),
        ],
      },
    },
  ],
};

beforeEach(async () => {
  const control = (path: string, body?: unknown) =>
    fetch(`${apiUrl}/__control/${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body ?? {}),
    });
  await control("reset");
  await control("seed", books);
});

type Lines = {
  accountNo: string;
  unit: string;
  debitTotal: number;
  creditTotal: number;
  balance: number;
  value?: number;
}[];
const valuesOf = (lines: Lines) => Object.fromEntries(lines.map((l) => [`${l.accountNo} ${l.unit}`, l.value ?? null]));

describe("the trial balance", () => {
  it("sums each account's movements per unit over the period, in the units' own amounts, without values", async () => {
    const { body } = await get("/accounting/trial-balance?from=2025-01-01&to=2025-12-31");
    expect(body).toEqual({
      at: "2025-12-31",
      unvalued: [],
      lines: [
        { accountNo: "1020", unit: "CHF", debitTotal: 1000000, creditTotal: 50000, balance: 950000 },
        { accountNo: "1021", unit: "CHF", debitTotal: 0, creditTotal: 10000, balance: -10000 },
        { accountNo: "1021", unit: "EUR", debitTotal: 100000, creditTotal: 0, balance: 100000 },
        { accountNo: "1400", unit: "GOLD", debitTotal: 2000, creditTotal: 0, balance: 2000 },
        { accountNo: "2800", unit: "CHF", debitTotal: 0, creditTotal: 1000000, balance: -1000000 },
        { accountNo: "2800", unit: "GOLD", debitTotal: 0, creditTotal: 2000, balance: -2000 },
        { accountNo: "3000", unit: "EUR", debitTotal: 0, creditTotal: 100000, balance: -100000 },
        { accountNo: "6000", unit: "CHF", debitTotal: 50000, creditTotal: 0, balance: 50000 },
        { accountNo: "6950", unit: "CHF", debitTotal: 10000, creditTotal: 0, balance: 10000 },
      ],
    });
  });

  it("leaves out the days before from and after to", async () => {
    const { body } = await get("/accounting/trial-balance?from=2025-02-01&to=2025-03-31");
    expect(body.lines.map((l: Lines[number]) => `${l.accountNo} ${l.unit} ${l.balance}`)).toEqual([
      "1020 CHF -50000",
      "1021 EUR 100000",
      "3000 EUR -100000",
      "6000 CHF 50000",
    ]);
  });

  it.each([
    [
      "at the values booked",
      "valuedIn=CHF&valuation=booked",
      {
        "1020 CHF": 950000,
        "1021 CHF": -10000,
        "1021 EUR": 95000,
        "1400 GOLD": null,
        "2800 CHF": -1000000,
        "2800 GOLD": null,
        "3000 EUR": -95000,
        "6000 CHF": 50000,
        "6950 CHF": 10000,
      },
    ],
    [
      "at the day's rate: the EUR holding at 0.80, the revaluation left out",
      "valuedIn=CHF&valuation=closing",
      {
        "1020 CHF": 950000,
        "1021 CHF": 0,
        "1021 EUR": 80000,
        "1400 GOLD": null,
        "2800 CHF": -1000000,
        "2800 GOLD": null,
        "3000 EUR": -95000,
        "6000 CHF": 50000,
        "6950 CHF": 0,
      },
    ],
    [
      "in EUR at its price of the day",
      "valuedIn=EUR",
      {
        "1020 CHF": 1187500,
        "1021 CHF": -12500,
        "1021 EUR": 118750,
        "1400 GOLD": null,
        "2800 CHF": -1250000,
        "2800 GOLD": null,
        "3000 EUR": -118750,
        "6000 CHF": 62500,
        "6950 CHF": 12500,
      },
    ],
  ])("values every line %s, naming the units without a price", async (_case, query, values) => {
    const { body } = await get(`/accounting/trial-balance?to=2025-12-31&${query}`);
    expect([body.valuedIn, body.unvalued, valuesOf(body.lines)]).toEqual([
      query.includes("EUR") ? "EUR" : "CHF",
      ["GOLD"],
      values,
    ]);
  });
});

describe("valuing the statements", () => {
  it.each([
    [
      "at the values booked, the exchange account's movement is the exchange result",
      "booked",
      { exchangeResult: 10000, result: -35000 },
    ],
    [
      "at the day's rate, the revaluation booked by hand gives way to the day's",
      "closing",
      { exchangeResult: 15000, result: -30000 },
    ],
  ])("answers the income statement %s", async (_case, valuation, expected) => {
    const { body } = await get(
      `/accounting/reports/income-statement?from=2025-01-01&to=2025-12-31&valuedIn=CHF&valuation=${valuation}`,
    );
    expect(body).toMatchObject({
      valuedIn: "CHF",
      income: [{ number: "3000", value: -95000 }],
      expenses: [{ number: "6000", value: 50000 }],
      unvalued: [],
      ...expected,
    });
    expect(body.expenses).toHaveLength(1);
  });

  it.each([
    [
      "booked in CHF",
      "valuedIn=CHF&valuation=booked",
      {
        valuedIn: "CHF",
        assets: [{ number: "1", value: 1035000 }],
        result: -35000,
        totalAssets: 1035000,
        totalLiabilities: -1035000,
      },
    ],
    [
      "at the day's rate in CHF",
      "valuedIn=CHF&valuation=closing",
      {
        valuedIn: "CHF",
        assets: [{ number: "1", value: 1030000 }],
        result: -30000,
        totalAssets: 1030000,
        totalLiabilities: -1030000,
      },
    ],
    [
      "booked in EUR",
      "valuedIn=EUR&valuation=booked",
      {
        valuedIn: "EUR",
        assets: [{ number: "1", value: 1293750 }],
        result: -43750,
        totalAssets: 1293750,
        totalLiabilities: -1293750,
      },
    ],
  ])("answers a balance sheet that balances %s, the gold unvalued", async (_case, query, expected) => {
    const { body } = await get(`/accounting/reports/balance-sheet?at=2025-12-31&${query}`);
    expect(body).toMatchObject({
      ...expected,
      unvalued: [
        { account: "1400", unit: "GOLD", quantity: 2000 },
        { account: "2800", unit: "GOLD", quantity: -2000 },
      ],
    });
  });

  it.each([
    [
      "an unknown valuation",
      "/accounting/reports/balance-sheet?valuedIn=CHF&valuation=average",
      { error: "accounting.valuationUnknown" },
    ],
    [
      "a currency without a price on the day",
      "/accounting/trial-balance?to=2025-12-31&valuedIn=USD",
      { error: "accounting.priceMissing", unit: "USD", date: "2025-12-31" },
    ],
    [
      "a code that is no currency",
      "/accounting/reports/income-statement?valuedIn=GOLD",
      { error: "accounting.unitUnknown", unit: "GOLD" },
    ],
    ["a day that is no date", "/accounting/trial-balance?from=2025-13-01", { error: "common.invalidDate" }],
  ])("refuses %s", async (_case, path, error) => {
    expect(await get(path)).toMatchObject({ status: 400, body: error });
  });
});
