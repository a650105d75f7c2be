// An independent check of the ledger arithmetic: the stand-in's books fixture written as an
// hledger journal; per account and unit, opening, running and closing balances as hledger
// computes them with `bal` and `reg` for the same dates.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, it } from "vitest";
import type { Entry, Unit } from "../records/types";
import { toPlainDecimal } from "../core/amounts";
import { accountLedger, type LedgerPeriod } from "./ledger";

const fixturePath = fileURLToPath(new URL("../../../../tests/stand-ins/service/fixtures/books.json", import.meta.url));
const { records } = JSON.parse(readFileSync(fixturePath, "utf8")).tenants[0] as {
  records: { entries: Entry[]; units: Unit[] };
};
const entries = records.entries;
const scaleOf = (unit: string) => records.units.find((u) => u.code === unit)?.scale ?? 2;

/** Amounts as hledger reads them: the decimal value and the unit after it. */
const amount = (minor: number, unit: string) =>
  `${minor < 0 ? "-" : ""}${toPlainDecimal(minor, scaleOf(unit))} ${unit}`;

function hledgerJournal(): string {
  const units = [...new Set(entries.flatMap((e) => e.postings.map((p) => p.unit!)))];
  const declarations = units.map(
    (unit) => `commodity ${toPlainDecimal(1000 * 10 ** scaleOf(unit), scaleOf(unit))} ${unit}\n`,
  );
  const transactions = entries.map((entry) => {
    const lines = entry.postings.map(
      (p) => `    a${p.account}  ${amount((p.debit ?? 0) - (p.credit ?? 0), p.unit!)}\n`,
    );
    return `${entry.date} (${entry.number}) ${entry.description}\n${lines.join("")}`;
  });
  return [...declarations, "", ...transactions].join("\n");
}

const folder = mkdtempSync(join(tmpdir(), "vantorix-hledger-"));
const journalFile = join(folder, "books.journal");
writeFileSync(journalFile, hledgerJournal());
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function hledger(...args: string[]): string[][] {
  const csv = execFileSync("hledger", ["-f", journalFile, ...args, "-O", "csv"], { encoding: "utf8" });
  return csv
    .trim()
    .split("\n")
    .slice(1)
    .map((row) => JSON.parse(`[${row}]`) as string[]);
}

/** A sum as hledger prints it ("-1'250.00 CHF", "0") in minor units of the unit. */
function minorUnits(text: string, unit: string): number {
  const value = text.replace(unit, "").trim();
  return value === "0" || value === "" ? 0 : Math.round(Number(value) * 10 ** scaleOf(unit));
}

const dayAfter = (date: string) => new Date(Date.parse(`${date}T00:00:00Z`) + 86_400_000).toISOString().slice(0, 10);
const dateArgs = ({ from, to }: LedgerPeriod) => [...(from ? ["-b", from] : []), ...(to ? ["-e", dayAfter(to)] : [])];
const query = (account: string, unit: string) => [`acct:^a${account}$`, `cur:^${unit}$`];

function balanceBefore(account: string, unit: string, from: string | undefined): number {
  if (!from) return 0;
  const rows = hledger("bal", ...query(account, unit), "-e", from, "-N");
  return rows.reduce((sum, row) => sum + minorUnits(row[1], unit), 0);
}

/** The running total after each transaction of the period, from hledger's historical register. */
function runningBalances(account: string, unit: string, period: LedgerPeriod): [number, number][] {
  const byTransaction = new Map<number, number>();
  for (const row of hledger("reg", ...query(account, unit), "-H", ...dateArgs(period))) {
    byTransaction.set(Number(row[2]), minorUnits(row[6], unit));
  }
  return [...byTransaction];
}

const pairs = [...new Set(entries.flatMap((e) => e.postings.map((p) => `${p.account} ${p.unit}`)))].map(
  (pair) => pair.split(" ") as [string, string],
);
const periods: [string, LedgerPeriod][] = [
  ["the whole journal", {}],
  ["2024", { from: "2024-01-01", to: "2024-12-31" }],
  ["from July 2024", { from: "2024-07-01" }],
  ["up to 12 March 2024", { to: "2024-03-12" }],
];

describe.each(periods)("the ledger over %s agrees with hledger", (_name, period) => {
  it.each(pairs)("for account %s in %s", (account, unit) => {
    const ledger = accountLedger(entries, account, unit, period);
    const running = runningBalances(account, unit, period);
    expect(ledger.opening).toBe(balanceBefore(account, unit, period.from));
    expect(ledger.lines.map((line) => [line.entry.number, line.balance])).toEqual(running);
    expect(ledger.closing).toBe(running.at(-1)?.[1] ?? ledger.opening);
  });
});
