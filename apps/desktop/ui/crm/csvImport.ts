// Reading a contact list exported by another program: its bytes into text, the delimiter, and the
// rows of cells.

/** The delimiters told apart by their count; a "sep=" line may name any other. */
const DELIMITERS = [",", ";", "\t"] as const;

/**
 * UTF-8 (a byte-order mark dropped), else windows-1252, the encoding older spreadsheets write.
 * A UTF-16 byte-order mark (the spreadsheets' "Unicode text") is read as UTF-16 of that order;
 * those bytes are never valid UTF-8 and would otherwise come out as letters between NULs.
 */
export function decodeTextFile(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1252").decode(bytes);
  }
}

/** The first line of Excel's "sep=;" form, which names the delimiter instead of holding titles. */
const SEPARATOR_LINE = /^sep=([^"\r\n])(?:\r\n|\r|\n|$)/i;

/**
 * The delimiter named by a first "sep=" line, else the most frequent of ",", ";" and TAB in the
 * first line that is not blank, quoted stretches not counted; ties go to the earlier.
 */
export function detectDelimiter(text: string): string {
  const named = SEPARATOR_LINE.exec(text);
  if (named) return named[1];
  const counts = new Map<string, number>(DELIMITERS.map((delimiter) => [delimiter, 0]));
  let quoted = false;
  let blank = true;
  for (const char of text) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && (char === "\n" || char === "\r")) {
      if (!blank) break;
      counts.forEach((_, delimiter) => counts.set(delimiter, 0)); // a line of blanks and tabs is no title row
      continue;
    } else if (!quoted && counts.has(char)) counts.set(char, counts.get(char)! + 1);
    if (char.trim() !== "") blank = false;
  }
  return DELIMITERS.reduce((best, delimiter) => (counts.get(delimiter)! > counts.get(best)! ? delimiter : best));
}

export interface CsvText {
  rows: string[][];
  /** The file line (from 1) where a quoted stretch opens that the file never closes. */
  unclosedQuoteLine?: number;
  /** The index in `rows` of the row that the unclosed quote runs to the end of the file in. */
  unclosedQuoteRow?: number;
}

/** Rows of cells, blank lines and rows of only delimiters and blanks dropped, every row padded with empty cells to the longest. */
export function parseCsv(text: string, delimiter: string = detectDelimiter(text)): string[][] {
  return readCsv(text, delimiter).rows;
}

/**
 * Rows of cells as `parseCsv` gives them, and where an unclosed quote swallowed the rest of the
 * file into one cell. A first "sep=" line is left out; so are blank lines, lines of only blanks
 * and rows of only delimiters, which spreadsheets write for empty rows.
 */
export function readCsv(text: string, delimiter: string = detectDelimiter(text)): CsvText {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  let started = false; // anything read since the last row ended
  const separatorLine = SEPARATOR_LINE.exec(text);
  let line = separatorLine ? 2 : 1;
  let quoteOpenedOn = 0;
  // Cells are taken from the text in runs between the characters that matter, not char by char:
  // a file of thousands of lines then reads in milliseconds.
  let runStart = separatorLine ? separatorLine[0].length : 0;
  const take = (end: number, next: number) => {
    if (end > runStart) cell += text.slice(runStart, end);
    runStart = next;
  };
  const endCell = () => {
    row.push(cell);
    cell = "";
  };
  const endRow = () => {
    endCell();
    if (row.some((value) => value.trim() !== "")) rows.push(row);
    row = [];
    started = false;
  };

  for (let index = runStart; index < text.length; index += 1) {
    const char = text[index];
    const lineBreak = char === "\r" ? (text[index + 1] === "\n" ? 2 : 1) : char === "\n" ? 1 : 0;
    if (lineBreak > 0) line += 1;
    if (quoted) {
      if (lineBreak === 2) index += 1; // kept in the cell as it is
      else if (char !== '"') continue;
      else if (text[index + 1] === '"') {
        take(index + 1, index + 2); // two double quotes are one
        index += 1;
      } else {
        take(index, index + 1);
        quoted = false;
      }
      continue;
    }
    if (lineBreak > 0) {
      take(index, index + lineBreak);
      index += lineBreak - 1;
      endRow();
      continue;
    }
    started = true;
    if (char === '"') {
      take(index, index + 1);
      quoted = true;
      quoteOpenedOn = line;
    } else if (char === delimiter) {
      take(index, index + 1);
      endCell();
    }
  }
  take(text.length, text.length);
  const lastRow = rows.length;
  if (started) endRow();

  const width = rows.reduce((longest, cells) => Math.max(longest, cells.length), 0);
  const padded = rows.map((cells) => [...cells, ...Array<string>(width - cells.length).fill("")]);
  if (!quoted) return { rows: padded };
  return rows.length > lastRow ? { rows: padded, unclosedQuoteLine: quoteOpenedOn, unclosedQuoteRow: lastRow } : { rows: padded, unclosedQuoteLine: quoteOpenedOn };
}
