import { describe, expect, it } from "vitest";
import type { BankStatement, BankTransaction, Entry, Invoice, Payment } from "../../records/types";
import { indexBooks } from "./transactionState";
import {
  bankEntry,
  bankMovements,
  invoiceOffer,
  jointCandidates,
  matchCandidates,
  obviousMatches,
  reconcileRows,
  reconciledPairs,
  reservedEntryIds,
  suggestCounterAccount,
  transactionDescription,
  type BankLedger,
} from "./reconcile";

const IBAN = "CH9300762011623852957";
const ledger: BankLedger = { account: "1020", unit: "CHF", accountingCurrency: "CHF" };

/** An entry moving the bank account by the amount (positive: money in) against 6500. */
function entry(id: string, date: string, amount: number, extra: Partial<Entry> = {}): Entry {
  const bank = { account: "1020", unit: "CHF", debit: Math.max(amount, 0), credit: Math.max(-amount, 0) };
  const other = { account: "6500", unit: "CHF", debit: bank.credit, credit: bank.debit };
  return { id, number: Number(id.replace(/\D/g, "")) || 1, date, description: id, postings: [bank, other], ...extra };
}

const tx = (
  id: string,
  amount: number,
  bookingDate: string,
  extra: Partial<BankTransaction> = {},
): BankTransaction => ({ id, amount, bookingDate, ...extra });

const ids = (entries: readonly Entry[]) => entries.map((one) => one.id);

describe("matchCandidates", () => {
  const payment = tx("T1", -8000, "2024-03-10", { valueDate: "2024-03-12" });

  it.each([
    ["8 days from both dates", "2024-03-02", []],
    ["7 days before the booking date", "2024-03-03", ["e1"]],
    ["7 days after the value date", "2024-03-19", ["e1"]],
    ["8 days after the value date", "2024-03-20", []],
  ])("takes an entry %s as it should", (_, date, expected) => {
    expect(ids(matchCandidates(payment, bankMovements(ledger, [entry("e1", date, -8000)]), new Set()))).toEqual(
      expected,
    );
  });

  it("takes only the exact amount on the bank's account in the link's currency, nearest first, then by id", () => {
    const entries = [
      entry("e4", "2024-03-13", -8000),
      entry("e3", "2024-03-10", -8000),
      entry("e2", "2024-03-10", -8000),
      entry("e5", "2024-03-10", 8000),
      entry("e6", "2024-03-10", -8001),
      entry("e7", "2024-03-10", -8000, {
        postings: [
          { account: "1020", unit: "EUR", credit: 8000 },
          { account: "6500", unit: "EUR", debit: 8000 },
        ],
      }),
    ];
    expect(ids(matchCandidates(payment, bankMovements(ledger, entries), new Set()))).toEqual(["e2", "e3", "e4"]);
  });

  it("never offers an entry booked from a bank transaction or matched already", () => {
    const booked = entry("e1", "2024-03-10", -8000, { source: `import:bank:${IBAN}:OTHER` });
    const matched = entry("e2", "2024-03-10", -8000);
    const free = entry("e3", "2024-03-10", -8000, { source: "import:bexio:12" });
    const reserved = reservedEntryIds([booked, matched, free], [{ source: `import:bank:${IBAN}:X`, entryId: "e2" }]);
    expect(ids(matchCandidates(payment, bankMovements(ledger, [booked, matched, free]), reserved))).toEqual(["e3"]);
  });
});

describe("obviousMatches", () => {
  const obvious = (open: BankTransaction[], candidates: Entry[][]) =>
    obviousMatches(open, new Map(open.map((one, index) => [one, candidates[index]]))).map(
      (pair) => `${pair.transaction.id}-${pair.entry.id}`,
    );
  const a = tx("A", 100, "2024-03-10", { valueDate: "2024-03-11" });
  const b = tx("B", 100, "2024-03-12");

  it.each([
    ["a single candidate on the booking date", [[entry("e1", "2024-03-10", 100)], []], ["A-e1"]],
    ["a single candidate on the value date", [[entry("e1", "2024-03-11", 100)], []], ["A-e1"]],
    ["two candidates", [[entry("e1", "2024-03-10", 100), entry("e2", "2024-03-10", 100)], []], []],
    ["a single candidate a day away", [[entry("e1", "2024-03-09", 100)], []], []],
  ])("%s", (_, candidates, expected) => {
    expect(obvious([a, b], candidates)).toEqual(expected);
  });

  it("leaves an entry that another open transaction could take too", () => {
    const shared = entry("e1", "2024-03-10", 100);
    expect(obvious([a, b], [[shared], [shared, entry("e2", "2024-03-12", 100)]])).toEqual([]);
  });
});

describe("jointCandidates", () => {
  const selected = [
    tx("A", 10000, "2024-03-01"),
    tx("B", 5000, "2024-03-05"),
    tx("C", 2500, "2024-03-20", { valueDate: "2024-02-01" }),
  ];

  it("finds the entry of the total within a week of the nearest booking date, value dates aside", () => {
    const entries = [
      entry("e1", "2024-03-12", 17500),
      entry("e2", "2024-03-13", 17500),
      entry("e3", "2024-02-23", 17500),
      entry("e4", "2024-03-05", 15000),
      entry("e5", "2024-01-30", 17500),
    ];
    expect(ids(jointCandidates(selected, bankMovements(ledger, entries), new Set()))).toEqual(["e1", "e2", "e3"]);
  });
});

describe("suggestCounterAccount", () => {
  const withParty = (id: string, date: string, party: string, partyIban?: string) =>
    tx(id, -5000, date, { details: [{ party, partyIban }] });
  const bookedOn = (id: string, ...accounts: string[]): Entry => ({
    id,
    number: 1,
    date: "2024-01-01",
    description: "",
    postings: [
      { account: "1020", credit: 5000 },
      ...accounts.map((account) => ({ account, debit: 5000 / accounts.length })),
    ],
  });

  it.each([
    ["the latest booking of the same party", withParty("N", "2024-04-10", "Swisscom"), "6500"],
    ["the same party in other case", withParty("N", "2024-04-10", "SWISSCOM"), "6500"],
    ["nothing for another party", withParty("N", "2024-04-10", "Migros"), undefined],
    ["the party's IBAN before its name", withParty("N", "2024-04-10", "Other name", "CH5604835012345678009"), "6200"],
  ])("%s", (_, transaction, expected) => {
    const history = [
      { transaction: withParty("O1", "2024-02-10", "Swisscom"), entry: bookedOn("e1", "6000") },
      { transaction: withParty("O2", "2024-03-10", "Swisscom"), entry: bookedOn("e2", "6500") },
      { transaction: withParty("O3", "2024-01-10", "Sunrise", "CH5604835012345678009"), entry: bookedOn("e3", "6200") },
    ];
    expect(suggestCounterAccount(transaction, "1020", history)).toBe(expected);
  });

  it("passes over a split booking to the one before it", () => {
    const history = [
      { transaction: withParty("O1", "2024-02-10", "Swisscom"), entry: bookedOn("e1", "6000") },
      { transaction: withParty("O2", "2024-03-10", "Swisscom"), entry: bookedOn("e2", "6500", "6510") },
    ];
    expect(suggestCounterAccount(withParty("N", "2024-04-10", "Swisscom"), "1020", history)).toBe("6000");
  });

  it("suggests nothing without a party", () => {
    expect(
      suggestCounterAccount(tx("N", -5000, "2024-04-10", { details: [{ message: "x" }] }), "1020", []),
    ).toBeUndefined();
  });
});

describe("transactionDescription", () => {
  it.each([
    [
      "party and message",
      { info: "Order", details: [{ party: "Muster AG", message: "Invoice 7" }] },
      "Muster AG · Invoice 7",
    ],
    ["party and the info", { info: "Order", details: [{ party: "Muster AG" }] }, "Muster AG · Order"],
    ["the info alone", { info: "Card fee" }, "Card fee"],
    ["nothing", {}, ""],
    ["a long text cut", { info: "x".repeat(250) }, "x".repeat(200)],
  ])("%s", (_, extra, expected) => {
    expect(transactionDescription(tx("T", 100, "2024-03-01", extra))).toBe(expected);
  });
});

describe("bankEntry", () => {
  it("credits the bank for money out and debits the accounts chosen, with the transaction's source", () => {
    const body = bankEntry(
      IBAN,
      tx("A/1 2", -8000, "2024-03-10"),
      ledger,
      [
        { account: "6500", amount: 5000 },
        { account: "6510", amount: 3000 },
      ],
      "Rent",
    );
    expect(body).toEqual({
      date: "2024-03-10",
      description: "Rent",
      source: `import:bank:${IBAN}:A_2F1_202`,
      postings: [
        { account: "1020", debit: 0, credit: 8000 },
        { account: "6500", debit: 5000, credit: 0 },
        { account: "6510", debit: 3000, credit: 0 },
      ],
    });
  });

  it("debits the bank for money in, each line in the link's currency when it is not the accounting currency", () => {
    const body = bankEntry(
      IBAN,
      tx("T", 2500, "2024-03-10"),
      { ...ledger, unit: "EUR" },
      [{ account: "3200", amount: 2500 }],
      "Sale",
    );
    expect(body.postings).toEqual([
      { account: "1020", debit: 2500, credit: 0, unit: "EUR" },
      { account: "3200", debit: 0, credit: 2500, unit: "EUR" },
    ]);
  });
});

describe("reconcileRows", () => {
  it("lists the newest statement's last transaction first, each with its state", () => {
    const statement = (from: string, transactions: BankTransaction[]): BankStatement => ({
      iban: IBAN,
      currency: "CHF",
      from,
      to: from,
      opening: 0,
      closing: 0,
      transactions,
    });
    const statements = [
      statement("2024-03-02", [tx("C", 1, "2024-03-02"), tx("D", 1, "2024-03-02")]),
      statement("2024-03-01", [tx("A", 1, "2024-03-01"), tx("B", 1, "2024-03-01")]),
    ];
    const books = indexBooks(
      [entry("e1", "2024-03-01", 1, { source: `import:bank:${IBAN}:B` })],
      [{ source: `import:bank:${IBAN}:C`, entryId: "e9" }],
    );
    const rows = reconcileRows(IBAN, statements, books, "2024-03-01");
    expect(rows.map((row) => `${row.tx.id} ${row.state.state}`)).toEqual([
      "D open",
      "C matched",
      "B booked",
      "A earlier",
    ]);
  });

  it("proposes no counter account from the company's own account, named as the party of statements read before", () => {
    // Wages booked on 5000 earlier name the company, as does the fuel card payment read the same way.
    const ownParty = (id: string, bookingDate: string) =>
      tx(id, -9240, bookingDate, {
        info: "Payment",
        details: [
          {
            party: "Alpenblick GmbH",
            partyIban: "ch93 0076 2011 6238 5295 7",
            address: ["Seestrasse 4"],
            message: "Fuel",
          },
        ],
      });
    const statements: BankStatement[] = [
      {
        iban: IBAN,
        currency: "CHF",
        from: "2024-03-01",
        to: "2024-03-31",
        opening: 0,
        closing: 0,
        transactions: [ownParty("W", "2024-03-01"), ownParty("F", "2024-03-20")],
      },
    ];
    const wages = {
      ...entry("e1", "2024-03-01", -9240, { source: `import:bank:${IBAN}:W` }),
      postings: [
        { account: "1020", credit: 9240 },
        { account: "5000", debit: 9240 },
      ],
    };
    const rows = reconcileRows(IBAN, statements, indexBooks([wages], []));
    const fuel = rows.find((row) => row.tx.id === "F")!;
    expect(fuel.tx.details).toEqual([{ message: "Fuel" }]);
    expect(transactionDescription(fuel.tx)).toBe("Fuel");
    expect(suggestCounterAccount(fuel.tx, "1020", reconciledPairs(rows))).toBeUndefined();
  });

  it("opens again a transaction whose booking was reversed, naming the reversed entry, until a match holds it", () => {
    const statements: BankStatement[] = [
      {
        iban: IBAN,
        currency: "CHF",
        from: "2024-03-01",
        to: "2024-03-01",
        opening: 0,
        closing: 0,
        transactions: [tx("A", -40, "2024-03-01")],
      },
    ];
    const booked = entry("e1", "2024-03-01", -40, { source: `import:bank:${IBAN}:A` });
    const reversal = entry("e2", "2024-12-16", 40, { reversalOf: "e1" });
    const again = entry("e3", "2024-03-01", -40);
    const stateOf = (entries: Entry[], matches = [] as { source: string; entryId: string }[]) =>
      reconcileRows(IBAN, statements, indexBooks(entries, matches))[0].state;
    expect(stateOf([booked])).toEqual({ state: "booked", entry: booked });
    expect(stateOf([booked, reversal])).toEqual({ state: "open", reversed: booked });
    expect(stateOf([booked, reversal, again], [{ source: `import:bank:${IBAN}:A`, entryId: "e3" }])).toMatchObject({
      state: "matched",
      entry: again,
    });
  });
});

describe("invoiceOffer", () => {
  const invoice = {
    id: "i1",
    number: "2024-001",
    status: "issued",
    customerId: "c1",
    lines: [],
    revision: 1,
    totals: { grossTotal: 15000 },
    payment: { iban: IBAN, referenceType: "SCOR", reference: "RF18539007547034" },
  } as unknown as Invoice;
  const paid = { id: "p1", invoiceId: "i1", date: "2024-03-01", amount: 5000, currency: "CHF" } as Payment;
  const paying = (amount: number, reference = "rf18 5390 0754 7034") =>
    tx("T", amount, "2024-03-12", { details: [{ party: "Muster AG" }, { reference }] });

  it.each([
    ["money in with the reference, blanks and case aside", paying(12000), "CHF", { invoice, open: 10000 }],
    ["money out", paying(-12000), "CHF", undefined],
    ["another reference", paying(12000, "RF99"), "CHF", undefined],
    ["a link in another currency than the invoice's", paying(12000), "EUR", undefined],
  ])("%s", (_, transaction, linkCurrency, expected) => {
    expect(invoiceOffer(transaction, linkCurrency, "CHF", [invoice], [paid])).toEqual(expected);
  });
});
