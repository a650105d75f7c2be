// bexio's journal made into entries: the stand-in's company (two years, euro, revaluation) as a
// whole, small journals for each rule, the row problems, and generated journals whose every entry
// must balance per unit.
import { describe, expect, it } from "vitest";
import { collections } from "../../../../tests/stand-ins/bexio/fixture";
import type { Account } from "../records/types";
import type { BexioData, BexioRecord } from "./bexioRead";
import { apiJournalEntries, bexioJournalRows, type ReferenceTexts } from "./bexioJournal";
import { bexioChartSheet, parseChartSheet } from "./chartSheet";
import {
  buildJournalEntries,
  exchangeAccountSuggestions,
  hasSheetImport,
  problemGroups,
  type JournalImportEntry,
  type JournalRow,
} from "./journalEntries";

const texts: ReferenceTexts = {
  invoice: (nr) => `Invoice ${nr}`,
  creditNote: (nr) => `Credit note ${nr}`,
  bill: "Supplier invoice",
  payment: "Payment",
  manual: (nr) => `Manual entry ${nr}`,
  bank: (nr) => `Bank entry ${nr}`,
  opening: "Opening",
};

const SCALES: Record<string, number> = { CHF: 2, EUR: 2, GOLD: 3 };
const scaleOf = (code: string) => SCALES[code];

const list = (path: string) => collections[path] as BexioRecord[];
const bexio: BexioData = {
  company: "Muster Treuhand AG",
  accounts: list("/2.0/accounts"),
  groups: list("/2.0/account_groups"),
  taxes: list("/3.0/taxes"),
  banks: list("/3.0/banking/accounts"),
  currencies: list("/3.0/currencies"),
  contacts: [],
  salutations: [],
  titles: [],
  contactGroups: [],
  countries: [],
  languages: [],
  journal: list("/3.0/accounting/journal"),
  manualEntries: list("/3.0/accounting/manual_entries"),
  invoices: list("/2.0/kb_invoice"),
  files: list("/3.0/files?archived_state=all"),
};

/** The chart as the chart step imports it from bexio, as the service would then answer it. */
function importedChart(): Account[] {
  const reading = parseChartSheet(bexioChartSheet(bexio.accounts, bexio.groups, bexio.taxes, bexio.banks));
  expect(reading.problems).toEqual([]);
  return reading.accounts.map((account) => ({
    id: `acc-${account.number}`,
    number: account.number,
    name: account.name,
    group: "group" in account ? true : undefined,
    type: "type" in account ? account.type : undefined,
    parentId: account.parentNumber ? `acc-${account.parentNumber}` : undefined,
    role: "role" in account ? account.role : undefined,
    revision: 1,
  }));
}

const chart = importedChart();
const bySource = (entries: JournalImportEntry[]) => new Map(entries.map((entry) => [entry.source, entry]));

/** Every entry's debits equal its credits in each unit. */
function unbalanced(entries: readonly JournalImportEntry[]): JournalImportEntry[] {
  return entries.filter((entry) => {
    const sums = new Map<string, number>();
    for (const posting of entry.postings)
      sums.set(posting.unit, (sums.get(posting.unit) ?? 0) + (posting.debit ?? 0) - (posting.credit ?? 0));
    return [...sums.values()].some((sum) => sum !== 0);
  });
}

describe("the journal of the stand-in's company, read through the connection", () => {
  const result = apiJournalEntries(bexio, chart, scaleOf, "CHF", texts, "Opening", new Set(["6960"]));
  const entries = bySource(result.entries);

  it("books the first opening as it stands and the next one only for what it changes, balanced on 9100", () => {
    expect(result.problems).toEqual([]);
    expect(result.openingAccount).toBe("9100");
    const opening = entries.get("import:bexio:api:1001")!;
    expect(opening).toMatchObject({
      kind: "opening",
      date: "2025-01-01",
      description: "Opening 2025",
      ids: [1001, 1002, 1003, 1004, 1005],
    });
    expect(opening.postings).toContainEqual({ account: "1025", unit: "EUR", debit: 800000 });
    // In CHF the books still hold the euro leftover of RE-2025-003 (on 1100) and the year-end
    // revaluation (on 1025), which bexio's opening folds into the euro balances; the 2025 result
    // moves into 2970.
    expect(entries.get("import:bexio:api:2001")).toEqual({
      kind: "openingDifference",
      date: "2026-01-01",
      description: "Opening 2026",
      source: "import:bexio:api:2001",
      rows: [24, 25, 26, 27, 28, 29, 30, 31],
      ids: [2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008],
      postings: [
        { account: "1025", unit: "CHF", debit: 15000 },
        { account: "1100", unit: "CHF", debit: 3000 },
        { account: "2970", unit: "CHF", credit: 663500 },
        { account: "9100", unit: "CHF", debit: 645500 },
      ],
    });
  });

  it("makes one entry per document and date, postings summed per account and side, named by the document", () => {
    expect(entries.get("import:bexio:api:1010")).toMatchObject({
      date: "2025-02-14",
      description: "Invoice RE-2025-001: Buchführung Januar · MWST 8.1%",
      postings: [
        { account: "1100", unit: "CHF", debit: 454020 },
        { account: "3400", unit: "CHF", credit: 420000 },
        { account: "2200", unit: "CHF", credit: 34020 },
      ],
    });
    expect(entries.get("import:bexio:api:2010")?.ids).toEqual([2010, 2011]);
    expect(entries.get("import:bexio:api:2012")?.ids).toEqual([2012, 2013]);
    expect(entries.get("import:bexio:api:2018")?.description).toBe("Credit note 701: Gutschrift Lohnbuchhaltung");
    expect(entries.get("import:bexio:api:2019")?.date).toBe("2026-02-16");
    expect(entries.get("import:bexio:api:1040")).toMatchObject({
      description: "Manual entry M-2025-11: Druckerpapier · Vorsteuer 8.1%",
      ids: [1040, 1041],
    });
    expect(entries.get("import:bexio:api:1021")?.description).toBe("Bank entry BT-25-04: Miete April");
    expect(entries.get("import:bexio:api:2020")?.description).toBe("Manual entry 613: Übersetzung, Agence Lyon");
  });

  it("swaps the sides of a negative amount, skips a zero one, and rounds bexio's binary fractions", () => {
    expect(entries.get("import:bexio:api:1046")?.postings).toEqual([
      { account: "1020", unit: "CHF", debit: 50000 },
      { account: "1000", unit: "CHF", credit: 50000 },
    ]);
    expect(result.zeroRows).toEqual([bexioJournalRows(bexio, texts).find((row) => row.id === "1045")!.line]);
    expect(entries.get("import:bexio:api:1022")?.postings).toContainEqual({
      account: "1170",
      unit: "CHF",
      debit: 1499,
    });
    expect(entries.get("import:bexio:api:2022")?.postings).toContainEqual({
      account: "6500",
      unit: "CHF",
      debit: 1990,
    });
  });

  it("marks as a revaluation the CHF entry between the exchange account and the euro account, and orders by date", () => {
    // The exchange difference of RE-2025-003 is booked with its euro payment: no revaluation.
    expect(result.entries.filter((entry) => entry.revaluation).map((entry) => entry.source)).toEqual([
      "import:bexio:api:1050",
    ]);
    expect(
      apiJournalEntries(bexio, chart, scaleOf, "CHF", texts, "Opening").entries.some((entry) => entry.revaluation),
    ).toBe(false);
    const dates = result.entries.map((entry) => entry.date);
    expect(dates).toEqual([...dates].sort());
    expect(unbalanced(result.entries)).toEqual([]);
    expect(new Set(result.entries.map((entry) => entry.source)).size).toBe(result.entries.length);
  });

  it("suggests the exchange differences account that bexio's revaluations used", () => {
    const first = apiJournalEntries(bexio, chart, scaleOf, "CHF", texts, "Opening");
    expect(exchangeAccountSuggestions(first, chart, "CHF")).toEqual([
      { number: "6960", name: "Kursdifferenzen", entries: 1, suggested: true },
    ]);
  });
});

const CHART: Account[] = [
  { id: "g1", number: "1", name: "Aktiven", group: true, type: "asset", revision: 1 },
  { id: "a1", number: "1020", name: "Bank", parentId: "g1", revision: 1 },
  { id: "a2", number: "1100", name: "Debitoren", parentId: "g1", revision: 1 },
  { id: "a3", number: "1030", name: "Gold", type: "asset", revision: 1 },
  { id: "a4", number: "2800", name: "Eigenkapital", type: "equity", revision: 1 },
  { id: "a5", number: "3400", name: "Ertrag", type: "income", revision: 1 },
  { id: "a6", number: "6960", name: "Autres charges", type: "expense", revision: 1 },
  { id: "a7", number: "9100", name: "Eröffnung", type: "closing", role: "openingBalance", revision: 1 },
  { id: "a8", number: "1099", name: "Alt", type: "asset", revision: 1, deletedAt: "2024-01-01T00:00:00Z" },
];

let nextLine = 0;
const row = (
  id: string,
  date: string,
  debit: string,
  credit: string,
  amount: string,
  more: Partial<JournalRow> = {},
): JournalRow => ({
  line: ++nextLine,
  id,
  date,
  reference: "",
  debit,
  credit,
  description: "",
  amount,
  currency: "",
  ...more,
});
const build = (rows: JournalRow[], options: { rounding?: boolean; exchange?: string[]; accounts?: Account[] } = {}) =>
  buildJournalEntries(rows, options.accounts ?? CHART, scaleOf, "CHF", {
    prefix: "import:bexio:",
    rounding: options.rounding,
    exchangeAccounts: options.exchange ? new Set(options.exchange) : undefined,
  });

describe("buildJournalEntries", () => {
  it("gathers a document's three lines into one entry whose source is the smallest id", () => {
    const rows = [
      row("12", "2025-03-01", "1100", "3400", "100", { reference: "RE-1", description: "Beratung" }),
      row("10", "01.03.2025", "1100 - Debitoren", "3400", "50", { reference: "RE-1", description: "Spesen" }),
      row("11", "45717", "1100", "2800", "8.1", { reference: "RE-1", description: "Beratung" }),
    ];
    const [entry] = build(rows).entries;
    expect(entry).toMatchObject({
      source: "import:bexio:10",
      description: "RE-1: Beratung · Spesen",
      ids: [10, 11, 12],
      postings: [
        { account: "1100", unit: "CHF", debit: 15810 },
        { account: "3400", unit: "CHF", credit: 15000 },
        { account: "2800", unit: "CHF", credit: 810 },
      ],
    });
  });

  it("keeps a foreign unit's worth as the value only while every line of the posting has one", () => {
    const rows = [
      row("1", "2025-05-01", "1030", "2800", "1.5", { currency: "GOLD", baseAmount: "90000", reference: "G" }),
      row("2", "2025-05-01", "1030", "2800", "0.5", { currency: "GOLD", baseAmount: "30000.00", reference: "G" }),
      row("3", "2025-05-01", "1100", "3400", "2", { currency: "EUR", reference: "G" }),
    ];
    expect(build(rows).entries[0].postings).toEqual([
      { account: "1030", unit: "GOLD", debit: 2000, value: 12000000 },
      { account: "2800", unit: "GOLD", credit: 2000, value: 12000000 },
      { account: "1100", unit: "EUR", debit: 200 },
      { account: "3400", unit: "EUR", credit: 200 },
    ]);
  });

  it("books no difference when a later opening agrees with the books, and 1 January rows as documents without an opening account", () => {
    const rows = [
      row("1", "2025-01-01", "1020", "9100", "100"),
      row("2", "2025-06-01", "1020", "3400", "40"),
      row("3", "2026-01-01", "1020", "9100", "140"),
      row("4", "2026-01-01", "9100", "2800", "0"),
    ];
    expect(build(rows).entries.map((entry) => entry.kind)).toEqual(["opening", "document"]);
    const withoutRole = CHART.map((account) => ({ ...account, role: undefined }));
    const plain = build(rows, { accounts: withoutRole });
    expect(plain.openingAccount).toBeUndefined();
    expect(plain.entries.map((entry) => [entry.kind, entry.source])).toEqual([
      ["document", "import:bexio:1"],
      ["document", "import:bexio:2"],
      ["document", "import:bexio:3"],
    ]);
  });

  it("books a year's opening that follows earlier entries as the difference, with value differences of the same sign", () => {
    const rows = [
      row("5", "2024-12-20", "1030", "2800", "1", { currency: "GOLD", baseAmount: "60000" }),
      row("6", "2025-01-01", "1030", "9100", "1.2", {
        currency: "GOLD",
        baseAmount: "75000",
        reference: "Eröffnung 2025",
      }),
      row("7", "2025-01-01", "1020", "9100", "10"),
    ];
    const entry = build(rows).entries.find((found) => found.kind === "openingDifference")!;
    expect(entry).toMatchObject({ description: "Eröffnung 2025", source: "import:bexio:6", date: "2025-01-01" });
    expect(entry.postings).toEqual([
      { account: "1020", unit: "CHF", debit: 1000 },
      { account: "1030", unit: "GOLD", debit: 200, value: 1500000 },
      { account: "2800", unit: "GOLD", debit: 1000, value: 6000000 },
      { account: "9100", unit: "CHF", credit: 1000 },
      { account: "9100", unit: "GOLD", credit: 1200, value: 7500000 },
    ]);
  });

  it("marks a revaluation only with exchange accounts given, and only between one and a foreign account", () => {
    const rows = [
      row("1", "2025-02-01", "1030", "2800", "1", { currency: "GOLD" }),
      row("2", "2025-12-31", "6960", "1030", "25", { reference: "Bewertung" }),
      row("3", "2025-12-31", "6960", "1020", "5", { reference: "Spesen" }),
    ];
    expect(build(rows, { exchange: ["6960"] }).entries.map((entry) => entry.revaluation ?? false)).toEqual([
      false,
      true,
      false,
    ]);
    expect(build(rows, { exchange: [] }).entries.some((entry) => entry.revaluation)).toBe(false);
  });

  it.each([
    ["an id of letters", row("A1", "2025-01-05", "1020", "3400", "1"), [{ code: "idInvalid", value: "A1" }]],
    [
      "an id of 16 digits",
      row("1234567890123456", "2025-01-05", "1020", "3400", "1"),
      [{ code: "idInvalid", value: "1234567890123456" }],
    ],
    ["an impossible day", row("1", "31.4.2025", "1020", "3400", "1"), [{ code: "dateInvalid", value: "31.4.2025" }]],
    [
      "a bexio account id without account",
      row("1", "2025-01-05", "#77", "3400", "1"),
      [{ code: "accountInvalid", value: "#77" }],
    ],
    [
      "a number not in the chart",
      row("1", "2025-01-05", "1020", "3999 - Neu", "1"),
      [{ code: "accountUnknown", value: "3999" }],
    ],
    ["a group", row("1", "2025-01-05", "1", "3400", "1"), [{ code: "accountIsGroup", value: "1" }]],
    ["an archived account", row("1", "2025-01-05", "1099", "3400", "1"), [{ code: "accountArchived", value: "1099" }]],
    [
      "an unknown unit",
      row("1", "2025-01-05", "1020", "3400", "1", { currency: "XAU" }),
      [{ code: "currencyUnknown", value: "XAU" }],
    ],
    ["a finer amount", row("1", "2025-01-05", "1020", "3400", "12.345"), [{ code: "amountInvalid", value: "12.345" }]],
    [
      "an unreadable base",
      row("1", "2025-01-05", "1020", "3400", "1", { currency: "EUR", baseAmount: "n/a" }),
      [{ code: "amountInvalid", value: "n/a" }],
    ],
  ])("refuses %s, books nothing and counts every row given", (_case, bad, problems) => {
    const good = row("900", "2025-01-05", "1020", "3400", "1");
    const result = build([good, bad]);
    expect(result.problems).toEqual(problems.map((problem) => ({ ...problem, row: bad.line })));
    expect(result.entries).toEqual([]);
    expect(result.rowCount).toBe(2);
  });

  it("rounds a finer amount only when asked", () => {
    expect(
      build([row("1", "2025-01-05", "1020", "3400", "12.345")], { rounding: true }).entries[0].postings[0],
    ).toEqual({ account: "1020", unit: "CHF", debit: 1235 });
  });
});

describe("generated journals", () => {
  const accounts = ["1020", "1100", "1030", "2800", "3400", "6960", "9100"];
  const units = ["CHF", "EUR", "GOLD"];

  function generated(seed: number): JournalRow[] {
    let state = seed;
    const next = (below: number) => {
      state = (state * 48_271) % 2_147_483_647;
      return state % below;
    };
    return Array.from({ length: 300 }, (_, index) => {
      const year = 2024 + next(3);
      const opening = next(5) === 0;
      const date = opening
        ? `${year}-01-01`
        : `${year}-${String(1 + next(12)).padStart(2, "0")}-${String(1 + next(28)).padStart(2, "0")}`;
      const other = accounts[next(accounts.length - 1)];
      const [debit, credit] = opening
        ? next(2)
          ? [other, "9100"]
          : ["9100", other]
        : [other, accounts[next(accounts.length - 1)]];
      const unit = units[next(3)];
      const amount = `${next(2) ? "-" : ""}${next(100_000)}.${String(next(100)).padStart(2, "0")}`;
      return row(String(index + 1), date, debit, credit, amount, {
        currency: unit,
        baseAmount: next(2) ? String(next(50_000)) : "",
        reference: `D${next(40)}`,
      });
    });
  }

  it.each([1, 7, 42, 2026, 99_991])("balance per unit in every entry (seed %i)", (seed) => {
    const result = build(generated(seed), { exchange: ["6960"] });
    expect(result.problems).toEqual([]);
    expect(result.entries.length).toBeGreaterThan(0);
    expect(unbalanced(result.entries)).toEqual([]);
    const ids = result.entries.flatMap((entry) => entry.ids);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("hasSheetImport", () => {
  it.each([
    [[{ source: "import:bexio:1042" }], true],
    [[{ source: "import:bexio:api:1042" }, { source: null }, {}], false],
    [[{ source: "import:bexio:file:7" }, { source: "import:bexio:12a" }], false],
  ])("finds entries booked from the export in %j: %s", (entries, expected) => {
    expect(hasSheetImport(entries)).toBe(expected);
  });
});

describe("problemGroups", () => {
  it("names each problem once with the journal lines it stands in", () => {
    const problems = [
      { code: "accountUnknown" as const, value: "1025", row: 3 },
      { code: "dateInvalid" as const, value: "x", row: 4 },
      { code: "accountUnknown" as const, value: "1025", row: 8 },
      { code: "accountUnknown" as const, value: "1025", row: 8 },
      { code: "accountUnknown" as const, value: "1026", row: 9 },
      { code: "columnMissing" as const, value: "Datum" },
    ];
    expect(problemGroups(problems)).toEqual([
      { code: "accountUnknown", value: "1025", lines: [3, 8] },
      { code: "dateInvalid", value: "x", lines: [4] },
      { code: "accountUnknown", value: "1026", lines: [9] },
      { code: "columnMissing", value: "Datum", lines: [] },
    ]);
  });
});
