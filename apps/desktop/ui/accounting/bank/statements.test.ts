import { describe, expect, it } from "vitest";
import type { Account, BankAccount, BankStatement, Entry } from "../../records/types";
import {
  bankLedgerOptions,
  classifyStatements,
  latestStatements,
  sameStatement,
  statementGaps,
  statementPeriodLabel,
} from "./statements";
import { indexBooks, openCounts } from "./transactionState";

const IBAN = "CH9300762011623852957";
const OTHER = "CH5604835012345678009";

function statement(from: string, to: string, extra: Partial<BankStatement> = {}): BankStatement {
  return { iban: IBAN, currency: "CHF", from, to, opening: 0, closing: 0, transactions: [], ...extra };
}

const link: BankAccount = { iban: IBAN, account: "1020", currency: "CHF" };

describe("sameStatement", () => {
  it.each([
    ["equal sequences", { sequence: 4 }, { sequence: 4 }, true],
    ["other sequences", { sequence: 4 }, { sequence: 5 }, false],
    ["the sequence decides over the id", { sequence: 4, statementId: "A" }, { sequence: 4, statementId: "B" }, true],
    ["equal ids without sequence", { statementId: "A" }, { statementId: "A", closing: 5 }, true],
    ["other ids", { statementId: "A" }, { statementId: "B" }, false],
    ["equal closings without sequence or id", { closing: 100 }, { closing: 100, sequence: 9 }, true],
    ["other closings", { closing: 100 }, { closing: 200 }, false],
  ])("%s", (_, a, b, expected) => {
    expect(sameStatement(statement("2024-03-01", "2024-03-01", a), statement("2024-03-01", "2024-03-01", b))).toBe(
      expected,
    );
  });

  it("needs the same account and period", () => {
    expect(sameStatement(statement("2024-03-01", "2024-03-01"), statement("2024-03-01", "2024-03-02"))).toBe(false);
    expect(
      sameStatement(statement("2024-03-01", "2024-03-01"), statement("2024-03-01", "2024-03-01", { iban: OTHER })),
    ).toBe(false);
  });
});

describe("classifyStatements", () => {
  const states = (parsed: BankStatement[], stored: BankStatement[], links: BankAccount[] = [link]) =>
    classifyStatements(parsed, stored, links).map(
      ({ statement: { iban, from }, state }) => `${iban === IBAN ? "" : "other "}${from} ${state}`,
    );

  it.each([
    ["a new one", [statement("2024-03-02", "2024-03-02")], [], [link], ["2024-03-02 new"]],
    [
      "one imported before",
      [statement("2024-03-02", "2024-03-02", { sequence: 2 })],
      [statement("2024-03-02", "2024-03-02", { sequence: 2 })],
      [link],
      ["2024-03-02 already"],
    ],
    [
      "another over stored days",
      [statement("2024-03-02", "2024-03-03", { sequence: 3 })],
      [statement("2024-03-03", "2024-03-03", { sequence: 2 })],
      [link],
      ["2024-03-02 overlaps"],
    ],
    [
      "the same twice in one choice",
      [statement("2024-03-02", "2024-03-02"), statement("2024-03-02", "2024-03-02")],
      [],
      [link],
      ["2024-03-02 new", "2024-03-02 duplicate"],
    ],
    [
      "an unlinked one, and a later one over it",
      [statement("2024-03-02", "2024-03-03", { closing: 5 }), statement("2024-03-03", "2024-03-03", { closing: 7 })],
      [],
      [],
      ["2024-03-02 unlinked", "2024-03-03 overlaps"],
    ],
    [
      "another currency than the link",
      [statement("2024-03-02", "2024-03-02", { currency: "EUR" })],
      [],
      [link],
      ["2024-03-02 currency"],
    ],
    [
      "sorted by account, then period",
      [
        statement("2024-03-05", "2024-03-05"),
        statement("2024-03-01", "2024-03-01", { iban: OTHER }),
        statement("2024-03-04", "2024-03-04"),
      ],
      [],
      [link],
      ["other 2024-03-01 unlinked", "2024-03-04 new", "2024-03-05 new"],
    ],
  ])("%s", (_, parsed, stored, links, expected) => {
    expect(states(parsed, stored, links)).toEqual(expected);
  });
});

describe("statementGaps", () => {
  it("names the sequence numbers missing between 4 and 7 and the money not accounted for", () => {
    const fourth = statement("2024-03-04", "2024-03-04", { sequence: 4, closing: 10000 });
    const seventh = statement("2024-03-07", "2024-03-07", { sequence: 7, opening: 11250, closing: 11250 });
    expect(statementGaps([seventh, fourth])).toEqual([
      { iban: IBAN, after: fourth, before: seventh, missing: [5, 6], difference: 1250 },
    ]);
  });

  it.each([
    [
      "neighbours that follow on",
      [
        statement("2024-03-01", "2024-03-01", { sequence: 1, closing: 5 }),
        statement("2024-03-02", "2024-03-02", { sequence: 2, opening: 5 }),
      ],
    ],
    [
      "sequences on only one side",
      [statement("2024-03-01", "2024-03-01", { sequence: 1 }), statement("2024-03-05", "2024-03-05")],
    ],
    [
      "statements of two accounts",
      [
        statement("2024-03-01", "2024-03-01", { closing: 5 }),
        statement("2024-03-02", "2024-03-02", { iban: OTHER, opening: 9 }),
      ],
    ],
  ])("sees no gap in %s", (_, statements) => {
    expect(statementGaps(statements)).toEqual([]);
  });
});

describe("latestStatements", () => {
  it("keeps per account the one ending last, the first on a tie", () => {
    const first = statement("2024-03-05", "2024-03-06", { sequence: 1 });
    const tie = statement("2024-03-06", "2024-03-06", { sequence: 2 });
    const other = statement("2024-01-01", "2024-01-31", { iban: OTHER });
    const latest = latestStatements([statement("2024-03-01", "2024-03-01"), first, tie, other]);
    expect([...latest.entries()]).toEqual([
      [IBAN, first],
      [OTHER, other],
    ]);
  });
});

describe("statementPeriodLabel", () => {
  it.each([
    [statement("2024-03-05", "2024-03-05"), "05.03.2024"],
    [statement("2024-03-01", "2024-03-31"), "01.03.2024 – 31.03.2024"],
  ])("%#", (given, expected) => {
    expect(statementPeriodLabel(given, "en-CH")).toBe(expected);
  });
});

describe("bankLedgerOptions", () => {
  const account = (id: string, number: string, extra: Partial<Account> = {}): Account => ({
    id,
    number,
    name: number,
    revision: 1,
    ...extra,
  });

  it("offers live asset and liability accounts by number, types taken from the groups above", () => {
    const accounts = [
      account("g1", "1", { group: true, type: "asset" }),
      account("a2", "1020", { parentId: "g1" }),
      account("a10", "1000.1", { parentId: "g1" }),
      account("a3", "999", { type: "asset" }),
      account("a4", "2100", { type: "liability" }),
      account("a5", "1021", { parentId: "g1", deletedAt: "2024-01-01T00:00:00Z" }),
      account("a6", "3000", { type: "income" }),
      account("a7", "1090", { parentId: "g1", type: "expense" }),
      account("x1", "5", { parentId: "x2" }),
      account("x2", "6", { parentId: "x1" }),
    ];
    expect(bankLedgerOptions(accounts).map((option) => option.number)).toEqual(["999", "1000.1", "1020", "2100"]);
  });
});

describe("openCounts", () => {
  it("counts the transactions neither booked, matched nor before the reconciled-until day", () => {
    const transactions = [
      { id: "A/1", amount: 100, bookingDate: "2024-03-01" },
      { id: "B", amount: 200, bookingDate: "2024-03-04" },
      { id: "C", amount: 300, bookingDate: "2024-03-04" },
      { id: "D", amount: 400, bookingDate: "2024-03-05" },
    ];
    const entry = (id: string, source?: string) =>
      ({ id, number: 1, date: "2024-03-04", description: "", postings: [], source }) as Entry;
    const books = indexBooks(
      [entry("e1", `import:bank:${IBAN}:B`), entry("e2")],
      [{ source: `import:bank:${IBAN}:C`, entryId: "e2" }],
    );
    const stored = [statement("2024-03-01", "2024-03-05", { transactions })];
    expect(openCounts(stored, [{ ...link, reconciledUntil: "2024-03-01" }], books)).toEqual(new Map([[IBAN, 1]]));
    expect(openCounts(stored, [link], books)).toEqual(new Map([[IBAN, 2]]));
  });
});
