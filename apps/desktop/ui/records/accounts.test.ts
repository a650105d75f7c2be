import { describe, expect, it } from "vitest";
import type { Account } from "./types";
import { accountTree, compareAccountNumbers, invoiceIncomeAccounts } from "./accounts";

const sorted = (numbers: string[]) => [...numbers].sort(compareAccountNumbers);

describe("compareAccountNumbers", () => {
  it.each([
    [
      ["10000", "1001", "1000.2", "1000", "1000.1"],
      ["1000", "1000.1", "1000.2", "1001", "10000"],
    ],
    [
      ["1000", "999"],
      ["999", "1000"],
    ],
    [
      ["1020.10", "1020.9"],
      ["1020.9", "1020.10"],
    ],
    // parts with other signs after every digit part, as text among themselves
    [
      ["1000.B", "1000.a", "1000.2", "1000.A"],
      ["1000.2", "1000.A", "1000.B", "1000.a"],
    ],
    [
      ["X1", "2000", "1000"],
      ["1000", "2000", "X1"],
    ],
    [
      ["1000.", "1000.0", "1000"],
      ["1000", "1000.0", "1000."],
    ],
    // equal values keep one fixed order through their text
    [
      ["1000", "01000", "001000"],
      ["001000", "01000", "1000"],
    ],
    // longer than any safe number, still by value
    [
      ["123456789012345678901", "99999999999999999999"],
      ["99999999999999999999", "123456789012345678901"],
    ],
  ])("orders %j as %j", (numbers, expected) => {
    expect(sorted(numbers)).toEqual(expected);
  });

  it("is a total order over a mixed set: antisymmetric and transitive, zero only for the same text", () => {
    const numbers = [
      "1000",
      "01000",
      "1000.1",
      "1000.a",
      "1000.A",
      "A",
      "",
      ".",
      "1000.",
      "999",
      "1000.10",
      "1000.9",
      "1e3",
      "1000..1",
    ];
    for (const a of numbers) {
      for (const b of numbers) {
        expect(Math.sign(compareAccountNumbers(a, b)) + Math.sign(compareAccountNumbers(b, a))).toBe(0);
        if (a !== b) expect(compareAccountNumbers(a, b)).not.toBe(0);
        for (const c of numbers) {
          if (compareAccountNumbers(a, b) < 0 && compareAccountNumbers(b, c) < 0)
            expect(compareAccountNumbers(a, c)).toBeLessThan(0);
        }
      }
    }
  });
});

const account = (id: string, number: string, extra: Partial<Account> = {}): Account => ({
  id,
  number,
  name: `Account ${number}`,
  revision: 1,
  ...extra,
});

const shape = (accounts: Account[]) =>
  accountTree(accounts).map((row) => [row.account.number, row.depth, row.type, row.inherited]);

describe("accountTree", () => {
  it("emits depth first with siblings by number and types passed down", () => {
    const chart = [
      account("g2", "2", { group: true, type: "liability" }),
      account("g1", "1", { group: true, type: "asset" }),
      account("g10", "10", { group: true, parentId: "g1" }),
      account("a1020", "1020", { parentId: "g10" }),
      account("a1000", "1000", { parentId: "g10" }),
      account("a1100", "1100", { parentId: "g1", type: "expense" }),
      account("a2000", "2000", { parentId: "g2" }),
    ];
    expect(shape(chart)).toEqual([
      ["1", 0, "asset", false],
      ["10", 1, "asset", true],
      ["1000", 2, "asset", true],
      ["1020", 2, "asset", true],
      ["1100", 1, "expense", false],
      ["2", 0, "liability", false],
      ["2000", 1, "liability", true],
    ]);
  });

  it("puts an account whose parent is missing at the top", () => {
    expect(shape([account("a", "1000", { parentId: "gone" }), account("b", "900")])).toEqual([
      ["900", 0, undefined, false],
      ["1000", 0, undefined, false],
    ]);
  });

  it("leaves out accounts in a loop of parents, their children with them", () => {
    const chart = [
      account("x", "1000", { parentId: "y" }),
      account("y", "1001", { parentId: "x" }),
      account("z", "1002", { parentId: "x" }),
      account("self", "1003", { parentId: "self" }),
      account("top", "2000"),
    ];
    expect(shape(chart)).toEqual([["2000", 0, undefined, false]]);
  });
});

describe("invoiceIncomeAccounts", () => {
  it("keeps live accounts without a role or with a default role, and not the closing ones", () => {
    const chart = [
      account("g3", "3", { group: true, type: "income" }),
      account("a3200", "3200", { parentId: "g3", role: "defaultIncome" }),
      account("a3400", "3400", { parentId: "g3" }),
      account("a3600", "3600", { parentId: "g3", deletedAt: "2024-02-01T10:00:00Z" }),
      account("a1100", "1100", { type: "asset", role: "debtors" }),
      account("a2200", "2200", { type: "liability", role: "vatDue" }),
      account("g9", "9", { group: true, type: "closing" }),
      account("a9200", "9200", { parentId: "g9" }),
      account("a6000", "6000", { type: "expense", role: "defaultExpense" }),
    ];
    expect(invoiceIncomeAccounts(chart).map((row) => row.account.number)).toEqual(["3", "3200", "3400", "6000"]);
  });
});
