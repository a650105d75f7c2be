// What the tests compare the imported books with, computed by Python from the bexio stand-in's
// company: bexio's own balances per account and currency, and its journal as bexio's export
// workbook (written by Debian's openpyxl).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { collections } from "./fixture";

const oracle = (name: string) => fileURLToPath(new URL(`./oracles/${name}`, import.meta.url));

export interface ExportOptions {
  /** Added to every id, as in another company's export. */
  ids?: number;
  /** Leaves the Id column out, as older exports do. */
  withoutId?: boolean;
}

/** The stand-in's journal as bexio's German journal export workbook, written by Debian's openpyxl. */
export function bexioExportWorkbook(options: ExportOptions = {}): Buffer {
  const folder = mkdtempSync(join(tmpdir(), "vantorix-bexio-export-"));
  try {
    const path = join(folder, "Journal.xlsx");
    const input = JSON.stringify({
      accounts: collections["/2.0/accounts"],
      currencies: collections["/3.0/currencies"],
      journal: collections["/3.0/accounting/journal"],
      manualEntries: collections["/3.0/accounting/manual_entries"],
      invoices: collections["/2.0/kb_invoice"],
      ...options,
    });
    execFileSync("/usr/bin/python3", [oracle("bexio_export.py"), path], { input });
    return readFileSync(path);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** bexio's balances per account and currency, straight from the stand-in's journal (Python). */
export function bexioBalances(openingAccount: string): Record<string, number> {
  const input = JSON.stringify({
    accounts: collections["/2.0/accounts"],
    currencies: collections["/3.0/currencies"],
    journal: collections["/3.0/accounting/journal"],
    openingAccount,
  });
  return JSON.parse(execFileSync("python3", [oracle("bexio_balances.py")], { input }).toString()) as Record<
    string,
    number
  >;
}
