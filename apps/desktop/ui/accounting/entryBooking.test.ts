import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Account } from "../records/types";
import { emptyEntryLine, checkEntry, type EntryForm, type EntryLineForm } from "./entryCheck";
import { bookEntry, entryRequest } from "./entryBooking";

const mocks = vi.hoisted(() => ({ apiRequest: vi.fn(), uploadFile: vi.fn(), attachFile: vi.fn() }));
vi.mock("../core/api", async (original) => ({
  ...(await original<typeof import("../core/api")>()),
  apiRequest: mocks.apiRequest,
}));
vi.mock("./files", () => ({ uploadFile: mocks.uploadFile, attachFile: mocks.attachFile }));

const chart: Account[] = ["1020", "1021", "1400", "1401", "2000", "3200", "6000"].map((number) => ({
  id: `a-${number}`,
  number,
  name: `Account ${number}`,
  revision: 1,
}));
const context = {
  accounts: chart,
  currency: "CHF",
  archived: new Set<string>(),
  scaleOf: (unit: string) => (unit === "GOLD" ? 3 : 2),
  years: [],
};
const line = (account: string, debit: string, credit: string, extra: Partial<EntryLineForm> = {}): EntryLineForm => ({
  ...emptyEntryLine,
  account,
  debit,
  credit,
  ...extra,
});
const form = (lines: EntryLineForm[]): EntryForm => ({ date: "2024-05-04", description: "  Miete Mai ", lines });

describe("the body of a booking", () => {
  it.each([
    [
      "lines in the accounting currency carry neither unit nor rate; one side each",
      [line("6000 Raumaufwand", "1'500.00", ""), line("1020", "", "1500")],
      [
        { account: "6000", debit: 150000 },
        { account: "1020", credit: 150000 },
      ],
    ],
    [
      "a foreign line names its unit and rate; a VAT code comes with its rate on the date",
      [
        line("1021", "100", "", { unit: "EUR", rate: "0,94" }),
        line("2000", "", "100", { unit: "EUR", rate: "0.94" }),
        line("3200", "", "94", { vat: "standard" }),
        line("1020", "94", "", { vat: "exempt" }),
      ],
      [
        { account: "1021", unit: "EUR", rate: "0.94", debit: 10000 },
        { account: "2000", unit: "EUR", rate: "0.94", credit: 10000 },
        { account: "3200", credit: 9400, vat: { code: "standard", rate: 810 } },
        { account: "1020", debit: 9400, vat: { code: "exempt" } },
      ],
    ],
    [
      "blank lines are left out",
      [
        line("1400", "1.5", "", { unit: "GOLD", rate: "80" }),
        line("", "", "", { unit: "GOLD" }),
        line("1401", "", "1.500", { unit: "GOLD", rate: "80" }),
      ],
      [
        { account: "1400", unit: "GOLD", rate: "80", debit: 1500 },
        { account: "1401", unit: "GOLD", rate: "80", credit: 1500 },
      ],
    ],
  ])("%s", (_name, lines, postings) => {
    const entry = form(lines);
    expect(entryRequest(entry, checkEntry(entry, context), "CHF")).toEqual({
      date: "2024-05-04",
      description: "Miete Mai",
      postings,
    });
  });
});

describe("booking with files", () => {
  const request = { date: "2024-05-04", description: "Miete", postings: [] };
  const files = ["a.pdf", "b.pdf", "c.pdf"].map((name) => new File(["%PDF"], name, { type: "application/pdf" }));

  beforeEach(() => {
    vi.resetAllMocks();
    mocks.apiRequest.mockResolvedValue({
      id: "e-7",
      number: 7,
      date: "2024-05-04",
      description: "Miete",
      postings: [],
    });
    mocks.uploadFile.mockImplementation(async (file: File) => ({ name: file.name }));
  });

  it("attaches every file in order to the booked entry", async () => {
    expect(await bookEntry(request, files)).toEqual({ id: "e-7", number: 7, date: "2024-05-04" });
    expect(mocks.attachFile.mock.calls.map(([id, metadata]) => [id, metadata.name])).toEqual([
      ["e-7", "a.pdf"],
      ["e-7", "b.pdf"],
      ["e-7", "c.pdf"],
    ]);
  });

  it("stops at the first failing file and reports it with the booked entry", async () => {
    const refused = new Error("storage full");
    mocks.uploadFile.mockImplementation(async (file: File) => {
      if (file.name === "b.pdf") throw refused;
      return { name: file.name };
    });
    expect(await bookEntry(request, files)).toEqual({ id: "e-7", number: 7, date: "2024-05-04", filesFailed: refused });
    expect(mocks.attachFile).toHaveBeenCalledTimes(1);
  });

  it("sends no file when the booking is refused", async () => {
    mocks.apiRequest.mockRejectedValue(new Error("refused"));
    await expect(bookEntry(request, files)).rejects.toThrow("refused");
    expect(mocks.uploadFile).not.toHaveBeenCalled();
  });
});
