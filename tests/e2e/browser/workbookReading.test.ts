// The .xlsx reader in the browser, whose XML parser and raw-deflate stream it uses, on workbooks
// written by writers nobody here wrote: Debian's openpyxl and xlsxwriter, SheetJS and ExcelJS from
// npm, each read back to the rows it was given, French titles and German ones; and the files it
// must refuse.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import ExcelJS from "exceljs";
import * as XLSX from "xlsx";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { harnessUrl, launchBrowser } from "./browser";

type Cell = string | number | { date: string };

const FRENCH = [
  "ID",
  "Date",
  "Référence",
  "Débit",
  "Crédit",
  "Description",
  "Montant",
  "Monnaie d’écriture",
  "Montant dans la monnaie de base",
];
const GERMAN = [
  "Id",
  "Datum",
  "Referenz",
  "Soll",
  "Haben",
  "Beschreibung",
  "Betrag",
  "Buchungswährung",
  "Betrag in Basiswährung",
  "Umrechnungsfaktor",
  "MWST",
];

const journal = (titles: string[]): Cell[][] => [
  titles,
  [
    1001,
    { date: "2025-01-01" },
    "Eröffnung",
    "1020 - Bank ZKB",
    "9100 - Eröffnungsbilanz",
    "Eröffnung Bank",
    45000,
    "CHF",
    45000,
  ],
  [
    1010,
    { date: "2025-02-14" },
    "RE-2025-001",
    "1100 - Forderungen",
    "3400 - Dienstleistungsertrag",
    "Buchführung Januar",
    4200,
    "CHF",
    4200,
  ],
  [
    1011,
    { date: "2025-02-14" },
    "RE-2025-001",
    "1100 - Forderungen",
    "2200 - Geschuldete MWST",
    "MWST 8.1 %",
    340.2,
    "CHF",
    340.2,
  ],
  [
    1030,
    { date: "2025-09-15" },
    "RE-2025-003",
    "1100 - Forderungen",
    "3400 - Dienstleistungsertrag",
    "Beratung Lyon – Société Générale",
    3000,
    "EUR",
    2820.35,
  ],
  [1046, { date: "2025-12-20" }, "M-2025-12", "1000 - Kasse", "1020 - Bank ZKB", "Bareinzahlung", -500, "CHF", -500],
];

const DAY_MS = 86_400_000;
const daySerial = (date: string) =>
  String(Date.UTC(+date.slice(0, 4), +date.slice(5, 7) - 1, +date.slice(8, 10)) / DAY_MS + 25_569);
const asText = (cell: Cell) => (typeof cell === "object" ? daySerial(cell.date) : String(cell).trim());
/** A row as the reader answers it: texts, without the empty cells a writer may leave out at its end. */
const trimmedRow = (row: string[]) => {
  const end = row.findLastIndex((text) => text !== "");
  return row.slice(0, end + 1);
};
const expectedRows = (rows: Cell[][]) => rows.map((row) => trimmedRow(row.map(asText)));
const excelDate = (cell: Cell) => (typeof cell === "object" ? new Date(`${cell.date}T00:00:00Z`) : cell);

const folder = mkdtempSync(join(tmpdir(), "vantorix-workbooks-"));
const writeScript = fileURLToPath(new URL("./oracles/write_workbooks.py", import.meta.url));

/** Debian's writers: /usr/bin/python3 is the interpreter its python3-* packages belong to. */
function debianWorkbooks(rows: Cell[][], name: string): Record<string, Buffer> {
  const out = {
    openpyxl: join(folder, `${name}-openpyxl.xlsx`),
    xlsxwriter: join(folder, `${name}-xlsxwriter.xlsx`),
    xlsxwriterConstantMemory: join(folder, `${name}-constant.xlsx`),
  };
  execFileSync("/usr/bin/python3", [writeScript], { input: JSON.stringify({ rows, out }) });
  return Object.fromEntries(Object.entries(out).map(([writer, path]) => [writer, readFileSync(path)]));
}

/** SheetJS without a shared-string table: texts as t="str", members stored. */
function sheetJsWorkbook(rows: Cell[][]): Buffer {
  const sheet = XLSX.utils.aoa_to_sheet(
    rows.map((row) => row.map((cell) => (typeof cell === "object" ? Number(daySerial(cell.date)) : cell))),
  );
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Journal");
  return XLSX.write(book, { type: "buffer", bookType: "xlsx", bookSST: false, compression: false }) as Buffer;
}

/** ExcelJS, its first sheet removed before writing, so that the one left is xl/worksheets/sheet2.xml. */
async function excelJsWorkbook(rows: Cell[][]): Promise<Buffer> {
  const book = new ExcelJS.Workbook();
  const removed = book.addWorksheet("Entwurf");
  const sheet = book.addWorksheet("Journal");
  book.removeWorksheet(removed.id);
  for (const row of rows) sheet.addRow(row.map(excelDate));
  return Buffer.from(await book.xlsx.writeBuffer());
}

const ZIP_PROGRAM = `
import base64, json, sys, zipfile, io
given = json.load(sys.stdin)
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    for name, text in given.items():
        archive.writestr(name, text.encode("utf-8") if isinstance(text, str) else b" " * text)
print(base64.b64encode(out.getvalue()).decode())
`;

/** An archive of hand-written members (a number stands for that many blanks), zipped by Python's zipfile. */
const zipOf = (members: Record<string, string | number>) =>
  Buffer.from(
    execFileSync("python3", ["-c", ZIP_PROGRAM], { input: JSON.stringify(members), maxBuffer: 1 << 26 })
      .toString()
      .trim(),
    "base64",
  );

const MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const worksheet = (rows: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="${MAIN}"><x:sheetData>${rows}</x:sheetData></x:worksheet>`;

let page: Page;
let close: () => Promise<void>;
beforeAll(async () => {
  const browser = await launchBrowser();
  close = browser.close;
  page = await browser.context.newPage();
  await page.goto(harnessUrl({ probe: "workbookReading", signIn: "no" }));
  await page.getByTestId("workbook-reading").waitFor();
});
afterAll(async () => {
  await close();
  rmSync(folder, { recursive: true, force: true });
});

const read = (bytes: Buffer) =>
  page.evaluate((base64) => window.workbookReading!.read(base64), bytes.toString("base64"));
const readRows = async (bytes: Buffer) => {
  const answer = await read(bytes);
  if ("failure" in answer) throw new Error(`refused: ${answer.failure}`);
  return answer.rows.map(trimmedRow);
};

describe("readXlsxSheet on workbooks of independent writers", () => {
  for (const [language, titles] of [
    ["French", FRENCH],
    ["German", GERMAN],
  ] as const) {
    it(`reads back the rows each Debian writer was given, ${language} titles`, async () => {
      const rows = journal(titles);
      for (const [writer, bytes] of Object.entries(debianWorkbooks(rows, language))) {
        expect({ writer, rows: await readRows(bytes) }).toEqual({ writer, rows: expectedRows(rows) });
      }
    });

    it(`reads back what SheetJS and ExcelJS were given, ${language} titles`, async () => {
      const rows = journal(titles);
      expect(await readRows(sheetJsWorkbook(rows))).toEqual(expectedRows(rows));
      expect(await readRows(await excelJsWorkbook(rows))).toEqual(expectedRows(rows));
    });
  }

  it("is given by each writer what the cases are about", { timeout: 90_000 }, () => {
    const listing = (bytes: Buffer) => {
      const path = join(folder, "listing.xlsx");
      writeFileSync(path, bytes);
      return execFileSync("zipinfo", [path]).toString();
    };
    const rows = journal(FRENCH);
    const debian = debianWorkbooks(rows, "listing");
    const inside = (bytes: Buffer, member: string) =>
      execFileSync(
        "python3",
        [
          "-c",
          "import io, sys, zipfile; print(zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())).read(sys.argv[1]).decode())",
          member,
        ],
        { input: bytes },
      ).toString();
    expect(inside(debian.openpyxl, "xl/_rels/workbook.xml.rels")).toContain('Target="/xl/worksheets/sheet1.xml"');
    expect(inside(debian.openpyxl, "xl/worksheets/sheet1.xml")).toContain('t="inlineStr"');
    expect(inside(debian.xlsxwriter, "xl/sharedStrings.xml")).toMatch(/<si><r>.*<\/r><r>/);
    expect(inside(debian.xlsxwriterConstantMemory, "xl/worksheets/sheet1.xml")).toMatch(/t="inlineStr"><is><r>/);
    expect(inside(sheetJsWorkbook(rows), "xl/worksheets/sheet1.xml")).toContain('t="str"');
    expect(listing(sheetJsWorkbook(rows))).toMatch(/ stor .* xl\/worksheets\/sheet1\.xml/);
    return excelJsWorkbook(rows).then((bytes) => {
      const members = listing(bytes);
      expect(members).toMatch(/ defN .* xl\/worksheets\/sheet2\.xml/);
      expect(members).toMatch(/^d.* xl\/worksheets\/$/m);
      expect(members).not.toMatch(/xl\/worksheets\/sheet1\.xml/);
    });
  });
});

describe("readXlsxSheet by the rules of the format", () => {
  it("reads a workbook without xl/workbook.xml from sheet1.xml, a cell without reference by its position", async () => {
    const rows = `<x:row><x:c r="C1" t="inlineStr"><x:is><x:t> drei </x:t></x:is></x:c></x:row><x:row><x:c><x:v>1</x:v></x:c><x:c t="b"><x:v>0</x:v></x:c></x:row><x:row/><x:row><x:c r="XFD4"><x:v>9</x:v></x:c></x:row>`;
    const answer = await readRows(zipOf({ "xl/worksheets/sheet1.xml": worksheet(rows) }));
    expect(answer.slice(0, 3)).toEqual([["", "", "drei"], ["1", "0"], []]);
    expect(answer[3]).toHaveLength(16_384);
  });

  it("reads a shared string's runs joined, and an index without string as empty", async () => {
    const strings = `<sst xmlns="${MAIN}"><si><r><t>Mon</t></r><r><rPr><b/></rPr><t xml:space="preserve">tant </t></r></si></sst>`;
    const rows = `<x:row><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>7</x:v></x:c><x:c r="C1" t="s"/></x:row>`;
    expect(
      await readRows(zipOf({ "xl/sharedStrings.xml": strings, "xl/worksheets/sheet1.xml": worksheet(rows) })),
    ).toEqual([["Montant"]]);
  });

  it.each([
    ["a CSV file renamed .xlsx", () => Buffer.from("ID;Date;Montant\n1;01.01.2025;10\n"), "not a zip file"],
    [
      "a truncated workbook",
      () => debianWorkbooks(journal(FRENCH), "cut").openpyxl.subarray(0, 2000),
      "not a zip file",
    ],
    [
      "a member compressed with bzip2",
      () => rezippedWithBzip2(debianWorkbooks(journal(FRENCH), "bzip2").openpyxl),
      "unsupported compression",
    ],
    [
      "a member that inflates past the cap",
      () => zipOf({ "xl/worksheets/sheet1.xml": 49 * 1024 * 1024 }),
      "too large when unpacked",
    ],
    [
      "a cell beyond column XFD",
      () => zipOf({ "xl/worksheets/sheet1.xml": worksheet(`<x:row><x:c r="XFE1"><x:v>1</x:v></x:c></x:row>`) }),
      "damaged sheet",
    ],
    ["a sheet that is no XML", () => zipOf({ "xl/worksheets/sheet1.xml": "<x:worksheet" }), "damaged sheet"],
    ["an archive without the sheet", () => zipOf({ "xl/other.xml": "<a/>" }), "no sheet"],
  ])("refuses %s", async (_case, bytes, failure) => {
    expect(await read(bytes())).toEqual({ failure });
  });
});

/** The same members, compressed again by Info-ZIP's zip with bzip2. */
function rezippedWithBzip2(bytes: Buffer): Buffer {
  const unpacked = mkdtempSync(join(folder, "bzip2-"));
  writeFileSync(join(unpacked, "in.xlsx"), bytes);
  execFileSync("unzip", ["-q", "in.xlsx", "-d", "members"], { cwd: unpacked });
  execFileSync("zip", ["-q", "-r", "-Z", "bzip2", "../out.xlsx", "."], { cwd: join(unpacked, "members") });
  return readFileSync(join(unpacked, "out.xlsx"));
}
