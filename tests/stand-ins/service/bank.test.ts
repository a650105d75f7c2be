// The stand-in's bank accounts and statements: links checked against the chart, statements
// checked against their link, their own sums and the days already imported.
import { beforeEach, describe, expect, it } from "vitest";
import { call } from "./testCall";

const IBAN = "CH9300762011623852957";

const books = {
  tenants: [
    {
      id: "t-bank",
      tenant: { name: "Bank AG", accountingCurrency: "CHF", modules: ["accounting"] },
      users: [{ userId: "u-anna", email: "anna@example.ch", groups: ["admin"], tokens: ["token-anna"] }],
      records: {
        accounts: [
          { id: "a-10", number: "10", name: "Current assets", group: true, type: "asset", revision: 1 },
          { id: "a-1020", number: "1020", name: "Bank", parentId: "a-10", revision: 1 },
          { id: "a-2100", number: "2100", name: "Bank loan", type: "liability", revision: 1 },
          { id: "a-6940", number: "6940", name: "Bank charges", type: "expense", revision: 1 },
        ],
        bankMatches: [{ id: "m-1", source: `import:bank:${IBAN}:R1`, entryId: "e-1" }],
      },
    },
  ],
};

const statement = (fields: object = {}) => ({
  iban: IBAN,
  currency: "CHF",
  from: "2024-03-01",
  to: "2024-03-01",
  sequence: 1,
  opening: 10000,
  closing: 7500,
  transactions: [
    { id: "R1", amount: -3000, bookingDate: "2024-03-01", details: [{ party: "Shop" }] },
    { id: "R2", amount: 500, bookingDate: "2024-03-01", details: [] },
  ],
  ...fields,
});

const link = () =>
  call("PUT", `/v1/accounting/bank-accounts/${IBAN}`, { account: "1020", currency: "CHF", name: "Main account" });

beforeEach(async () => {
  await call("POST", "/__control/reset");
  await call("POST", "/__control/seed", books);
});

describe("bank accounts", () => {
  it("links an IBAN to an asset or liability account and keeps its name when none is given", async () => {
    expect((await link()).status).toBe(204);
    expect(
      (await call("PUT", `/v1/accounting/bank-accounts/${IBAN}`, { account: "2100", currency: "EUR" })).status,
    ).toBe(204);
    expect((await call("GET", "/v1/accounting/bank-accounts")).body).toEqual([
      { iban: IBAN, account: "2100", currency: "EUR", name: "Main account" },
    ]);
  });

  it.each([
    [
      "an IBAN with a wrong check",
      "CH9400762011623852957",
      { account: "1020", currency: "CHF" },
      "accounting.ibanInvalid",
    ],
    [
      "an IBAN with blanks",
      encodeURIComponent("CH93 0076 2011 6238 5295 7"),
      { account: "1020", currency: "CHF" },
      "accounting.ibanInvalid",
    ],
    ["an expense account", IBAN, { account: "6940", currency: "CHF" }, "accounting.bankAccountType"],
    ["a group", IBAN, { account: "10", currency: "CHF" }, "accounting.bankAccountType"],
    ["an unknown currency", IBAN, { account: "1020", currency: "XYZ" }, "accounting.unitUnknown"],
  ])("refuses %s", async (_, iban, body, code) => {
    expect((await call("PUT", `/v1/accounting/bank-accounts/${iban}`, body)).body).toMatchObject({ error: code });
  });
});

describe("bank statements", () => {
  it("keeps an imported statement with its transactions, listed per IBAN on asking", async () => {
    await link();
    expect((await call("POST", "/v1/accounting/bank-statements", statement())).status).toBe(204);
    expect((await call("GET", "/v1/accounting/bank-statements")).body).toEqual([statement()]);
    expect((await call("GET", `/v1/accounting/bank-statements?iban=${IBAN}`)).body).toHaveLength(1);
    expect((await call("GET", "/v1/accounting/bank-statements?iban=CH5604835012345678009")).body).toEqual([]);
  });

  it.each([
    ["without a link", false, statement(), 409, { error: "accounting.bankAccountUnknown", iban: IBAN }],
    [
      "in another currency than the link",
      true,
      statement({ currency: "EUR" }),
      409,
      { error: "accounting.bankAccountCurrency", iban: IBAN, unit: "CHF" },
    ],
    [
      "whose transactions miss the closing",
      true,
      statement({ closing: 7000 }),
      400,
      { error: "accounting.statementUnbalanced" },
    ],
    [
      "with a transaction id twice",
      true,
      statement({
        closing: 4000,
        transactions: [
          { id: "A", amount: -3000, bookingDate: "2024-03-01" },
          { id: "A", amount: -3000, bookingDate: "2024-03-01" },
        ],
      }),
      400,
      { error: "accounting.statementInvalid" },
    ],
    [
      "with an amount that is no integer",
      true,
      statement({ closing: 10000.5, transactions: [{ id: "A", amount: 0.5, bookingDate: "2024-03-01" }] }),
      400,
      { error: "accounting.statementInvalid" },
    ],
    ["ending before it starts", true, statement({ from: "2024-03-02" }), 400, { error: "accounting.statementInvalid" }],
  ])("refuses a statement %s", async (_, linked, body, status, error) => {
    if (linked) await link();
    expect(await call("POST", "/v1/accounting/bank-statements", body)).toEqual({ status, body: error });
  });

  it("refuses a statement over days already imported", async () => {
    await link();
    await call("POST", "/v1/accounting/bank-statements", statement({ to: "2024-03-03" }));
    expect(
      (
        await call(
          "POST",
          "/v1/accounting/bank-statements",
          statement({ from: "2024-03-03", to: "2024-03-04", sequence: 2 }),
        )
      ).body,
    ).toEqual({
      error: "accounting.statementOverlaps",
      from: "2024-03-01",
      to: "2024-03-03",
    });
  });

  it("lists the matches of the fixture", async () => {
    expect((await call("GET", "/v1/accounting/bank-matches")).body).toEqual([
      { source: `import:bank:${IBAN}:R1`, entryId: "e-1" },
    ]);
  });
});

describe("reconciliation", () => {
  const reconciling = {
    tenants: [
      {
        ...books.tenants[0],
        tenant: { ...books.tenants[0].tenant, modules: ["accounting", "billing"] },
        records: {
          accounts: [
            ...books.tenants[0].records.accounts,
            { id: "a-1100", number: "1100", name: "Debtors", role: "debtors", revision: 1 },
          ],
          bankAccounts: [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF" }],
          bankStatements: [{ id: "s-1", ...statement() }],
          entries: [
            {
              id: "e-out",
              number: 1,
              date: "2024-03-02",
              description: "Shop",
              postings: [
                { account: "6940", debit: 3000 },
                { account: "1020", credit: 3000 },
              ],
            },
            {
              id: "e-in",
              number: 2,
              date: "2024-03-01",
              description: "Both",
              postings: [
                { account: "1020", debit: 500 },
                { account: "6940", credit: 500 },
              ],
            },
            {
              id: "e-both",
              number: 3,
              date: "2024-03-01",
              description: "Net",
              postings: [
                { account: "6940", debit: 2500 },
                { account: "1020", credit: 2500 },
              ],
            },
          ],
          invoices: [
            {
              id: "inv-1",
              number: "2024-001",
              status: "issued",
              currency: "CHF",
              totals: { grossTotal: 500 },
              revision: 1,
            },
          ],
        },
      },
    ],
  };
  const matches = async () => (await call("GET", "/v1/accounting/bank-matches")).body;
  const match = (body: object) => call("POST", "/v1/accounting/bank-matches", { iban: IBAN, ...body });

  beforeEach(async () => {
    await call("POST", "/__control/seed", reconciling);
  });

  it("matches one transaction, or several together, and undoes them as they were made", async () => {
    expect((await match({ transactionId: "R1", entryId: "e-out" })).status).toBe(204);
    expect(await matches()).toEqual([{ source: `import:bank:${IBAN}:R1`, entryId: "e-out" }]);
    await call("DELETE", `/v1/accounting/bank-matches?iban=${IBAN}&transaction=R1`);
    expect((await match({ transactionIds: ["R1", "R2"], entryId: "e-both" })).status).toBe(204);
    expect(await matches()).toHaveLength(2);
    expect((await call("DELETE", `/v1/accounting/bank-matches?iban=${IBAN}&transaction=R2`)).status).toBe(204);
    expect(await matches()).toEqual([]);
  });

  it.each([
    [
      "an unknown transaction",
      { transactionId: "R9", entryId: "e-out" },
      { error: "accounting.bankTransactionUnknown", id: "R9" },
    ],
    ["an unknown entry", { transactionId: "R1", entryId: "e-9" }, { error: "accounting.entryUnknown", id: "e-9" }],
    [
      "an entry of another amount",
      { transactionId: "R1", entryId: "e-in" },
      { error: "accounting.matchAmount", entry: "2", account: "1020" },
    ],
    ["a single id given as a list", { transactionIds: ["R1"], entryId: "e-out" }, { error: "common.invalidBody" }],
  ])("refuses a match with %s", async (_, body, error) => {
    expect((await match(body)).body).toEqual(error);
  });

  it("refuses to match a transaction or an entry twice, and to book a matched transaction", async () => {
    await match({ transactionId: "R1", entryId: "e-out" });
    expect((await match({ transactionId: "R1", entryId: "e-out" })).body).toEqual({
      error: "accounting.transactionReconciled",
    });
    expect((await match({ transactionId: "R2", entryId: "e-out" })).body).toEqual({
      error: "accounting.entryReconciled",
      entry: "1",
    });
    const booking = {
      date: "2024-03-01",
      description: "Shop",
      source: `import:bank:${IBAN}:R1`,
      postings: [
        { account: "1020", debit: 0, credit: 3000 },
        { account: "6940", debit: 3000, credit: 0 },
      ],
    };
    expect((await call("POST", "/v1/accounting/entries", booking)).body).toEqual({
      error: "accounting.transactionReconciled",
    });
  });

  it("takes a match for a transaction whose booking was reversed, and still books its source once", async () => {
    const source = `import:bank:${IBAN}:R1`;
    const booking = {
      date: "2024-03-01",
      description: "Shop",
      source,
      postings: [
        { account: "1020", debit: 0, credit: 3000 },
        { account: "6940", debit: 3000, credit: 0 },
      ],
    };
    const { body: first } = (await call("POST", "/v1/accounting/entries", booking)) as { body: { id: string } };
    expect((await match({ transactionId: "R1", entryId: "e-out" })).body).toEqual({
      error: "accounting.transactionReconciled",
    });
    await call("POST", `/v1/accounting/entries/${first.id}/reverse`);
    expect((await call("POST", "/v1/accounting/entries", booking)).body).toEqual({ entryId: first.id });
    expect((await match({ transactionId: "R1", entryId: "e-out" })).status).toBe(204);
  });

  it("posts a payment from the bank under the transaction's source", async () => {
    await call("POST", "/v1/billing/invoices/inv-1/payments", {
      date: "2024-03-01",
      amount: 500,
      bankTransaction: { iban: IBAN, id: "R2" },
    });
    const entries = (await call("GET", "/v1/accounting/entries")).body as { source?: string; postings: object[] }[];
    expect(entries.find((entry) => entry.source === `import:bank:${IBAN}:R2`)?.postings).toEqual([
      { account: "1020", unit: "CHF", debit: 500, credit: 0 },
      { account: "1100", unit: "CHF", debit: 0, credit: 500 },
    ]);
    expect((await match({ transactionId: "R2", entryId: "e-in" })).body).toEqual({
      error: "accounting.transactionReconciled",
    });
  });

  it("sets the reconciled day only where a statement ends and the books agree, and clears it", async () => {
    const until = (date: string | null) =>
      call("PUT", `/v1/accounting/bank-accounts/${IBAN}/reconciled-until`, { date });
    expect((await until("2024-03-02")).body).toEqual({
      error: "accounting.reconciledUntilNoStatement",
      date: "2024-03-02",
    });
    expect((await until("2024-03-01")).body).toEqual({
      error: "accounting.reconciledUntilDiffers",
      date: "2024-03-01",
      account: "1020",
    });
    await call("POST", "/v1/accounting/entries", {
      date: "2024-02-28",
      description: "Opening",
      postings: [
        { account: "1020", debit: 9500 },
        { account: "2100", credit: 9500 },
      ],
    });
    expect((await until("2024-03-01")).status).toBe(204);
    expect((await call("GET", "/v1/accounting/bank-accounts")).body).toEqual([
      { iban: IBAN, account: "1020", currency: "CHF", reconciledUntil: "2024-03-01" },
    ]);
    expect((await match({ transactionId: "R1", entryId: "e-out" })).body).toEqual({
      error: "accounting.transactionReconciled",
    });
    await until(null);
    expect((await call("GET", "/v1/accounting/bank-accounts")).body).toEqual([
      { iban: IBAN, account: "1020", currency: "CHF" },
    ]);
  });
});
