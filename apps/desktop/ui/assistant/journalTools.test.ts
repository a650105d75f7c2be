import { beforeEach, describe, expect, it, vi } from "vitest";
import { assistantGet } from "./assistantGet";
import { admin, asSent, books, readFrom } from "../../../../tests/support/toolFixture";
import { accountLedgerTool, accountsTool, entryTool, searchEntriesTool } from "./journalTools";
import { AssistantToolError } from "./toolError";
import { loadScaleOf } from "./toolReads";

vi.mock("./assistantGet", () => ({ assistantGet: vi.fn() }));
const read = vi.mocked(assistantGet);

beforeEach(() => {
  read.mockReset();
  read.mockImplementation(readFrom(books));
});

const numbersOf = (result: { entries: { number: number }[] }) => result.entries.map((entry) => entry.number);

describe("accounts", () => {
  it("lists the chart in account order, each type taken from the nearest typed parent", async () => {
    expect(await accountsTool({})).toEqual([
      { number: "1", name: "Aktiven", type: "asset", group: true },
      { number: "9", name: "Schleife", parent: "9" },
      { number: "10", name: "Umlaufvermögen", type: "asset", group: true, parent: "1" },
      { number: "1020", name: "Bank UBS", type: "asset", parent: "10", role: "bank" },
      { number: "3200", name: "Handelserlöse", type: "income" },
      { number: "6000", name: "Raumaufwand", type: "expense" },
      { number: "10200", name: "Bank Sparkonto", type: "asset", parent: "10" },
    ]);
  });

  it.each([
    ["a name's word in capitals", "BANK", ["1020", "10200"]],
    ["a part of a number", "102", ["1020", "10200"]],
    ["nothing that matches", "Kasse", []],
  ])("keeps the accounts matching %s", async (_case, text, numbers) => {
    const found = await accountsTool({ text });
    expect(found.map((account) => account.number)).toEqual(numbers);
  });
});

describe("search_entries", () => {
  it("counts every match, shows the limit's worth newest first, only on exactly the account", async () => {
    const result = await searchEntriesTool({ account: "1020", limit: 2 }, admin);
    expect([result.found, result.shown, numbersOf(result)]).toEqual([5, 2, [6, 5]]);
  });

  it.each([
    ["a day: the higher number first", { from: "2026-02-05", to: "2026-02-05" }, [3, 2]],
    ["an account's name from the chart", { text: "sparkonto" }, [3]],
    ["a description's words, all of them", { text: "miete MÄRZ" }, [6, 5]],
    ["an amount with grouping", { text: "1'500.00", to: "2026-02-28" }, [2, 1]],
    ["a month", { text: "02.2026" }, [3, 2]],
    ["a whole number in a unit without decimals", { text: "12" }, [4]],
  ])("finds by %s", async (_case, args, numbers) => {
    expect(numbersOf(await searchEntriesTool(args, admin))).toEqual(numbers);
  });

  it("shows the lines with names and decimal amounts, leaving out sides of 0, and the source", async () => {
    const [rent] = (await searchEntriesTool({ text: "miete", from: "2026-03-10", to: "2026-03-10" }, admin)).entries;
    expect(rent).toEqual({
      id: "e-5",
      number: 5,
      date: "2026-03-10",
      description: "Miete März",
      lines: [
        { account: "6000", name: "Raumaufwand", debit: "1500.00", unit: "CHF" },
        { account: "1020", name: "Bank UBS", credit: "1500.00", unit: "CHF" },
      ],
      source: "import:bank:CH93:tx-7",
    });
    const [stock] = (await searchEntriesTool({ text: "bretter" }, admin)).entries;
    expect(stock.lines[0]).toEqual({ account: "1020", name: "Bank UBS", debit: "12", unit: "STK" });
  });

  it("checks its arguments before reading anything", async () => {
    await expect(searchEntriesTool({ from: "1.1.2026" }, admin)).rejects.toThrow(
      new AssistantToolError("from must be a date as YYYY-MM-DD."),
    );
    expect(read).not.toHaveBeenCalled();
  });
});

describe("entry", () => {
  it("answers the entry's summary with its files", async () => {
    const result = await entryTool({ id: "e-5" }, admin);
    expect(result).toMatchObject({
      id: "e-5",
      number: 5,
      files: [{ name: "miete-maerz.pdf", type: "application/pdf", size: 48213 }],
    });
    expect(Object.keys(asSent(result))).toEqual(["id", "number", "date", "description", "lines", "source", "files"]);
  });

  it("passes on the service's refusal of an unknown id", async () => {
    await expect(entryTool({ id: "e-99" }, admin)).rejects.toMatchObject({ name: "ApiError", code: "common.notFound" });
  });
});

describe("account_ledger", () => {
  it("runs the balance in the accounting currency from the balance before the period, naming the other units", async () => {
    expect(await accountLedgerTool({ account: "1020", from: "2026-02-01", to: "2026-03-10" }, admin)).toEqual({
      account: "1020",
      name: "Bank UBS",
      unit: "CHF",
      from: "2026-02-01",
      to: "2026-03-10",
      before: "-1500.00",
      debit: "0.00",
      credit: "3000.00",
      after: "-4500.00",
      otherUnits: ["STK"],
      lines: [
        {
          id: "e-2",
          number: 2,
          date: "2026-02-05",
          description: "Miete Februar",
          credit: "1500.00",
          balance: "-3000.00",
          against: ["6000"],
        },
        {
          id: "e-5",
          number: 5,
          date: "2026-03-10",
          description: "Miete März",
          credit: "1500.00",
          balance: "-4500.00",
          against: ["6000"],
        },
      ],
    });
  });

  it("takes another unit with its own decimals", async () => {
    const ledger = await accountLedgerTool({ account: "1020", unit: "STK" }, admin);
    expect([ledger.before, ledger.after, ledger.otherUnits, ledger.lines.map((line) => line.debit)]).toEqual([
      "0",
      "12",
      ["CHF"],
      ["12"],
    ]);
  });

  it("fails for an account the chart lacks", async () => {
    await expect(accountLedgerTool({ account: "4711" }, admin)).rejects.toThrow(
      new AssistantToolError("No account 4711 in the chart of accounts."),
    );
  });
});

describe("the decimals of a code", () => {
  it("come from archived units over live ones over currencies", async () => {
    read.mockImplementation(
      readFrom({
        "/accounting/currencies": [
          { code: "XAU", scale: 2 },
          { code: "CHF", scale: 2 },
        ],
        "/accounting/units": [
          { id: "u-1", code: "XAU", name: "Gold", scale: 1 },
          { id: "u-2", code: "STK", name: "Stück", scale: 0 },
        ],
        "/accounting/units?deleted=true": [{ id: "u-3", code: "XAU", name: "Gold, alt", scale: 3 }],
      }),
    );
    const scaleOf = await loadScaleOf();
    expect(["XAU", "STK", "CHF", "JPY"].map(scaleOf)).toEqual([3, 0, 2, 0]);
  });
});
