import { describe, expect, it } from "vitest";
import { bexioAccountRoles, bexioChartSheet, parseChartSheet } from "./chartSheet";

const TITLES = ["Numéro*", "Name*", "Groupe*", "Type de compte*", "Compte système"];
const account = (id: number, account_no: string, account_type = 3, fibu_account_group_id: number | null = null) => ({
  id,
  account_no,
  name: `Account ${account_no}`,
  account_type,
  fibu_account_group_id,
});
const sheet = (...rows: string[][]) => parseChartSheet([TITLES, ...rows]);

describe("bexioAccountRoles", () => {
  const accounts = [
    account(3, "2200", 4),
    account(7, "2201", 4),
    account(1, "1020"),
    account(2, "1021"),
    account(11, "1100"),
    account(12, "1100"),
    account(13, "9000", 5),
  ];
  const sales = (...ids: (number | null)[]) => ids.map((account_id) => ({ type: "sales_tax", account_id }));
  const roles = (taxes: object[], banks: object[] = []) =>
    Object.fromEntries(bexioAccountRoles(accounts, taxes as never, banks as never));

  it.each([
    ["the most used sales-tax account", sales(7, 7, 3, null, null, null), { 7: "TAX_SALES" }],
    ["the lowest id on a tie", sales(7, 3), { 3: "TAX_SALES" }],
    ["nothing for an account bexio doesn't list", sales(99), {}],
  ])("gives TAX_SALES to %s", (_case, taxes, expected) => {
    const found = roles(taxes);
    expect(Object.fromEntries(Object.entries(found).filter(([, code]) => code === "TAX_SALES"))).toEqual(expected);
  });

  it("gives BANK to the bank account of lowest id, and keeps it when that account is also the VAT one", () => {
    const banks = [
      { id: 5, type: "bank", account_id: 2 },
      { id: 4, type: "bank", account_id: 1 },
      { id: 1, type: "cash", account_id: 3 },
      { id: 2, type: "bank", account_id: null },
    ];
    expect(roles(sales(1, 1), banks)).toEqual({ 1: "BANK", 11: "DEBTOR", 13: "PROFIT_AND_LOSS" });
  });

  it("gives a standard code to the first account with that number and type", () => {
    expect(roles([])).toEqual({ 11: "DEBTOR", 13: "PROFIT_AND_LOSS" });
  });
});

describe("bexioChartSheet", () => {
  it("writes the groups, then the accounts with their group, type word and code", () => {
    const groups = [
      { id: 1, account_no: "1", name: "Assets", parent_fibu_account_group_id: null },
      { id: 2, account_no: "10", name: "Current", parent_fibu_account_group_id: 1 },
    ];
    const accounts = [account(11, "1100", 3, 2), account(20, "3000", 1, 77), account(21, "X", 9)];
    expect(bexioChartSheet(accounts, groups, [], [])).toEqual([
      TITLES,
      ["1", "Assets", "", "Groupe", ""],
      ["10", "Current", "1", "Groupe", ""],
      ["1100", "Account 1100", "10", "Actif", "DEBTOR"],
      ["3000", "Account 3000", "", "Revenus", ""],
      ["X", "Account X", "", "9", ""],
    ]);
  });
});

describe("parseChartSheet", () => {
  it("stops at a missing column", () => {
    const reading = parseChartSheet([
      ["Numéro*", "Name*", "Type de compte*"],
      ["1000", "Kasse", "Actif"],
    ]);
    expect(reading).toEqual({
      accounts: [],
      roles: new Map(),
      missingRoles: [],
      problems: [{ code: "columnMissing", value: "Groupe*" }],
    });
  });

  it.each([
    [
      "a number with zero decimals, cut",
      ["1020.0", "Bank", "", "Actif"],
      { accounts: [{ number: "1020" }], problems: [] },
    ],
    [
      "a number with other decimals, kept",
      ["1020.5", "Bank", "", "Actif"],
      { accounts: [{ number: "1020.5" }], problems: [] },
    ],
    [
      "a number with two points",
      ["10.2.0", "Bank", "", "Actif"],
      { accounts: [], problems: [{ code: "numberInvalid", row: 2, value: "10.2.0" }] },
    ],
    [
      "a blank name, still taken",
      ["1000", " ", "", "Actif"],
      { accounts: [{ number: "1000", name: "" }], problems: [{ code: "nameMissing", row: 2, value: "1000" }] },
    ],
    [
      "an unknown type",
      ["1000", "Kasse", "", "9"],
      { accounts: [], problems: [{ code: "typeUnknown", row: 2, value: "9" }] },
    ],
    [
      "a group not in the sheet",
      ["1000", "Kasse", "10", "Actif"],
      { accounts: [{ parentNumber: "10" }], problems: [{ code: "parentMissing", value: "1000" }] },
    ],
  ])("reads %s", (_case, row, expected) => {
    expect(sheet(row)).toMatchObject(expected);
  });

  it("takes the first of two equal numbers only, and passes blank rows over", () => {
    const reading = sheet(["1000", "Kasse", "", "Actif"], ["", " ", "", ""], ["1000", "Kasse 2", "", "Actif"]);
    expect(reading.accounts.map((a) => a.name)).toEqual(["Kasse"]);
    expect(reading.problems).toEqual([{ code: "numberTwice", row: 4, value: "1000" }]);
  });

  it("makes liabilities under 28 or 29 equity, at any depth", () => {
    const reading = sheet(
      ["2", "Liabilities", "", "Groupe"],
      ["29", "Equity", "2", "Groupe"],
      ["290", "Reserves", "29", "Groupe"],
      ["20", "Short term", "2", "Groupe"],
      ["2950", "Legal reserve", "290", "Passif"],
      ["2800", "Capital", "2", "Passif"],
      ["2000", "Creditors", "20", "Passif"],
      ["2900", "Odd asset", "", "Actif"],
    );
    const typeOf = (number: string) => reading.accounts.find((a) => a.number === number);
    expect(["2950", "2800", "2000", "2900"].map((number) => (typeOf(number) as { type: string }).type)).toEqual([
      "equity",
      "equity",
      "liability",
      "asset",
    ]);
  });

  it("gives accounts their roles, never a group, and lists the missing roles in their order", () => {
    const reading = sheet(
      ["1", "Assets", "", "Groupe", "BANK"],
      ["1020", "Bank", "1", "Actif", "BANK"],
      ["1100", "Debtors", "1", "Actif", "DEBTOR"],
      ["1021", "Bank 2", "1", "Actif", "BANK"],
    );
    expect([...reading.roles]).toEqual([
      ["bank", "1021"],
      ["debtors", "1100"],
    ]);
    expect(reading.accounts[0]).toEqual({ number: "1", name: "Assets", group: true });
    expect(reading.missingRoles.slice(0, 3)).toEqual(["creditors", "vatDue", "vatInputMaterial"]);
    expect(reading.missingRoles).not.toContain("bank");
  });
});
