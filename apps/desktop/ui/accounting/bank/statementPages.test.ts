import { describe, expect, it } from "vitest";
import type { BankAccount, BankStatement } from "../../records/types";
import { joinPages, statementsOfChoice, type StatementPage } from "./statementPages";
import { classifyStatements, statementGaps } from "./statements";

const IBAN = "CH9300762011623852957";
const DAY = "2026-04-14";
const link: BankAccount = { iban: IBAN, account: "1020", currency: "CHF" };

/** Page n of the day's statement no. 104, moving its balance by the credits given (minor units). */
function page(
  number: number,
  last: boolean,
  opening: number,
  credits: number[],
  extra: Partial<BankStatement> = {},
): StatementPage {
  const entries = credits.map((amount, index) => ({ position: index + 1, transaction: { amount, bookingDate: DAY } }));
  const closing = opening + credits.reduce((sum, amount) => sum + amount, 0);
  const statement: BankStatement = {
    iban: IBAN,
    currency: "CHF",
    from: DAY,
    to: DAY,
    sequence: 104,
    statementId: "S-104",
    fileName: `page${number}.xml`,
    opening,
    closing,
    transactions: [],
    ...extra,
  };
  return { number, last, statement, entries, entryCount: credits.length };
}

/** The day before, stored, and the day after, stored: only the paginated day is missing between them. */
const stored: BankStatement[] = [
  {
    iban: IBAN,
    currency: "CHF",
    from: "2026-04-13",
    to: "2026-04-13",
    sequence: 103,
    opening: 0,
    closing: 100000,
    transactions: [],
  },
  {
    iban: IBAN,
    currency: "CHF",
    from: "2026-04-15",
    to: "2026-04-15",
    sequence: 105,
    opening: 106000,
    closing: 106000,
    transactions: [],
  },
];

describe("a statement over several pages", () => {
  it.each([
    ["two pages", [page(1, false, 100000, [1000, 2000]), page(2, true, 103000, [3000])]],
    [
      "three pages chosen out of order, the middle one twice",
      [
        page(3, true, 105000, [1000]),
        page(1, false, 100000, [2000]),
        page(2, false, 102000, [3000]),
        page(2, false, 102000, [3000]),
      ],
    ],
  ])("joins %s into one new statement that closes the gap", (_, pages) => {
    const { statements, lonePages } = joinPages(pages);
    expect(lonePages).toEqual([]);
    expect(
      statements.map(({ opening, closing, fileName, transactions }) => ({
        opening,
        closing,
        fileName,
        ids: transactions.map((tx) => tx.id),
      })),
    ).toEqual([{ opening: 100000, closing: 106000, fileName: "page1.xml", ids: [`${DAY}#1`, `${DAY}#2`, `${DAY}#3`] }]);
    expect(statementGaps(stored)).toHaveLength(1);
    expect(classifyStatements(statements, stored, [link]).map((row) => row.state)).toEqual(["new"]);
    expect(statementGaps([...stored, ...statements])).toEqual([]);
  });

  it("keeps the keys of a posted statement in their order", () => {
    const [joined] = joinPages([page(1, false, 0, [5]), page(2, true, 5, [7])]).statements;
    expect(Object.keys(joined)).toEqual([
      "iban",
      "currency",
      "from",
      "to",
      "sequence",
      "statementId",
      "fileName",
      "opening",
      "closing",
      "transactions",
    ]);
  });

  it.each([
    ["the last page missing", [page(1, false, 100000, [1000]), page(2, false, 101000, [1000])]],
    ["the first page missing", [page(2, true, 101000, [1000])]],
    ["a page between missing", [page(1, false, 100000, [1000]), page(3, true, 102000, [1000])]],
    ["pages of two statements", [page(1, false, 100000, [1000]), page(2, true, 101000, [1000], { sequence: 105 })]],
  ])("leaves pages apart with %s, to be imported with their statement only", (_, pages) => {
    const { statements, lonePages } = joinPages(pages);
    expect(statements).toEqual([]);
    expect(classifyStatements([], stored, [link], lonePages).map((row) => row.state)).toEqual(
      pages.map(() => "pageMissing"),
    );
  });

  it("finds a page chosen again later in the statement imported from all its pages", () => {
    const whole = joinPages([page(1, false, 100000, [1000]), page(2, true, 101000, [5000])]).statements;
    const again = statementsOfChoice([{ name: "page2.xml", statements: [], pages: [page(2, true, 101000, [5000])] }]);
    expect(
      classifyStatements(again.statements, [...stored, ...whole], [link], again.lonePages).map((row) => row.state),
    ).toEqual(["already"]);
  });

  it("joins the pages of files read one after the other beside whole statements", () => {
    const whole = stored[1];
    const { statements } = statementsOfChoice([
      { name: "page2.xml", statements: [], pages: [page(2, true, 101000, [5000])] },
      { name: "next.xml", statements: [whole] },
      { name: "page1.xml", statements: [], pages: [page(1, false, 100000, [1000])] },
    ]);
    expect(statements.map((one) => [one.from, one.opening, one.closing])).toEqual([
      ["2026-04-15", 106000, 106000],
      [DAY, 100000, 106000],
    ]);
  });
});
