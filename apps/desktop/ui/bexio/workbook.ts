// The first worksheet of an Office Open XML workbook (.xlsx) as rows of text, read without a
// spreadsheet library: the ZIP reader the bank import uses, and the platform's XML parser with
// the SpreadsheetML namespaces. Only the values cells last stored are read: no styles, number
// formats, formulas or further sheets. A journal export is a few MiB; each member is capped
// well above that, so that a crafted archive cannot inflate into the whole memory.
import { readZipDirectory, readZipEntry, type ZipEntryInfo } from "../accounting/bank/zip";

export type WorkbookErrorMessage = "not a zip file" | "no sheet" | "damaged sheet";

export class WorkbookError extends Error {
  constructor(message: WorkbookErrorMessage) {
    super(message);
    this.name = "WorkbookError";
  }
}

const MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const DOCUMENT_RELATIONSHIPS_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PACKAGE_RELATIONSHIPS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
export const MAX_WORKBOOK_MEMBER = 48 * 1024 * 1024;
/** Column XFD, the last one a worksheet has. */
const LAST_COLUMN = 16_383;
const DEFAULT_SHEET = "xl/worksheets/sheet1.xml";

const utf8 = new TextDecoder("utf-8");

function parseXml(text: string): Document {
  const document = new DOMParser().parseFromString(text, "application/xml");
  if (document.getElementsByTagName("parsererror").length > 0) throw new WorkbookError("damaged sheet");
  return document;
}

/** Every text of the `t` elements within, joined (the runs of a rich text). */
const joinedText = (element: Element) =>
  Array.from(element.getElementsByTagNameNS(MAIN_NS, "t"), (t) => t.textContent ?? "").join("");

function sharedStrings(document: Document | undefined): string[] {
  if (!document) return [];
  return Array.from(document.getElementsByTagNameNS(MAIN_NS, "si"), joinedText);
}

/** The member of the first sheet, through the workbook's relationships when it has both parts. */
function firstSheetName(workbook: Document | undefined, relationships: Document | undefined): string {
  if (!workbook || !relationships) return DEFAULT_SHEET;
  const sheet = workbook.getElementsByTagNameNS(MAIN_NS, "sheet")[0];
  const id = sheet?.getAttributeNS(DOCUMENT_RELATIONSHIPS_NS, "id");
  const relationship = Array.from(relationships.getElementsByTagNameNS(PACKAGE_RELATIONSHIPS_NS, "Relationship")).find(
    (element) => element.getAttribute("Id") === id,
  );
  const target = relationship?.getAttribute("Target");
  if (!target) return DEFAULT_SHEET;
  return target.startsWith("/") ? target.slice(1) : `xl/${target}`;
}

/** A cell reference's column, A being 0; beyond XFD the sheet is refused. */
function columnOf(reference: string | null, position: number): number {
  const letters = reference === null ? "" : /^[A-Z]*/.exec(reference)![0];
  if (letters === "") return position;
  let column = 0;
  for (const letter of letters) {
    column = column * 26 + (letter.charCodeAt(0) - 64);
    if (column - 1 > LAST_COLUMN) throw new WorkbookError("damaged sheet");
  }
  return column - 1;
}

function cellText(cell: Element, strings: readonly string[]): string {
  const type = cell.getAttribute("t");
  if (type === "inlineStr") return joinedText(cell);
  const value = cell.getElementsByTagNameNS(MAIN_NS, "v")[0]?.textContent ?? "";
  if (type === "s") return value === "" ? "" : (strings[Number(value)] ?? "");
  return value;
}

function sheetRows(sheet: Document, strings: readonly string[]): string[][] {
  return Array.from(sheet.getElementsByTagNameNS(MAIN_NS, "row"), (row) => {
    const cells: string[] = [];
    const rowCells = Array.from(row.children).filter(
      (child) => child.namespaceURI === MAIN_NS && child.localName === "c",
    );
    rowCells.forEach((cell, position) => {
      const column = columnOf(cell.getAttribute("r"), position);
      while (cells.length < column) cells.push("");
      cells[column] = cellText(cell, strings).trim();
    });
    return cells;
  });
}

export async function readXlsxSheet(bytes: Uint8Array): Promise<string[][]> {
  let directory: Map<string, ZipEntryInfo>;
  try {
    directory = readZipDirectory(bytes);
  } catch {
    throw new WorkbookError("not a zip file");
  }
  const member = async (name: string): Promise<Document | undefined> => {
    const info = directory.get(name);
    if (!info) return undefined;
    return parseXml(utf8.decode(await readZipEntry(bytes, info, MAX_WORKBOOK_MEMBER)));
  };
  const strings = sharedStrings(await member("xl/sharedStrings.xml"));
  const sheetName = firstSheetName(await member("xl/workbook.xml"), await member("xl/_rels/workbook.xml.rels"));
  const sheet = await member(sheetName);
  if (!sheet) throw new WorkbookError("no sheet");
  return sheetRows(sheet, strings);
}
