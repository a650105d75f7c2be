// Reading a contact list exported by another program: its bytes into text, the delimiter, and the
// rows of cells.

/** The delimiters told apart by their count; a "sep=" line may name any other. */
const DELIMITERS = [",", ";", "\t"] as const;

/** The encodings a contact list is read in; the two 8-bit ones are offered when the guess is not sure. */
export type TextEncodingName = "utf-8" | "utf-16le" | "utf-16be" | EightBitEncoding;

/** Windows' own, which Excel writes on Windows, and Mac Roman, which Excel for Mac writes as "CSV". */
export const eightBitEncodings = ["windows-1252", "macintosh"] as const;

export type EightBitEncoding = (typeof eightBitEncodings)[number];

export interface EncodingGuess {
  encoding: TextEncodingName;
  /** False when the other 8-bit encoding reads the file as well, or as badly. */
  sure: boolean;
}

/** Letters of names in the four languages (and the Spanish and Portuguese ones common in Switzerland), and the punctuation of office texts. */
const NAME_CHARACTERS = new Set("àâäáãçéèêëíìîïñóòôöõúùûüæœßÀÂÄÁÃÇÉÈÊËÍÌÎÏÑÓÒÔÖÕÚÙÛÜÆŒ’‘“”„‚–—…€«»°§´·\u00a0");

/**
 * How many characters beyond ASCII could not stand in a contact's texts: those outside the
 * letters and punctuation above, and capitals after a small letter ("CafÈ" is "Café" misread).
 */
function misreadCount(text: string): number {
  let count = 0;
  for (let index = 0; index < text.length; index += 1) {
    const char = text[index];
    if (char < "\u0080") continue;
    const capitalAfterSmall = char !== char.toLowerCase() && index > 0 && /\p{Ll}/u.test(text[index - 1]);
    if (!NAME_CHARACTERS.has(char) || capitalAfterSmall) count += 1;
  }
  return count;
}

function isUtf8(bytes: Uint8Array): boolean {
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

/**
 * A UTF-16 byte-order mark gives UTF-16 of that order (the spreadsheets' "Unicode text", whose
 * bytes are never valid UTF-8 and would otherwise read as letters between NULs); else UTF-8;
 * else the 8-bit encoding that reads the fewest characters no name holds, windows-1252 on a tie.
 */
export function guessTextEncoding(bytes: Uint8Array): EncodingGuess {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { encoding: "utf-16le", sure: true };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { encoding: "utf-16be", sure: true };
  if (isUtf8(bytes)) return { encoding: "utf-8", sure: true };
  const [windows, mac] = eightBitEncodings.map((encoding) => misreadCount(new TextDecoder(encoding).decode(bytes)));
  return {
    encoding: mac < windows ? "macintosh" : "windows-1252",
    sure: Math.min(windows, mac) === 0 && Math.max(windows, mac) > 0,
  };
}

/** The bytes as text of that encoding, a byte-order mark dropped. */
export function decodeText(bytes: Uint8Array, encoding: TextEncodingName): string {
  return new TextDecoder(encoding).decode(bytes);
}

/** The bytes as text of the encoding `guessTextEncoding` finds. */
export function decodeTextFile(bytes: Uint8Array): string {
  return decodeText(bytes, guessTextEncoding(bytes).encoding);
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
  let cellStart = true; // a quote opens a quoted cell only here, whichever delimiter it is
  let justClosed = false;
  for (const char of text) {
    const [startsCell, afterClose] = [cellStart, justClosed];
    cellStart = false;
    justClosed = false;
    if (quoted) {
      quoted = char !== '"';
      justClosed = !quoted;
    } else if (char === '"') {
      quoted = startsCell || afterClose; // a doubled quote inside a quoted cell is one quote
    } else if (char === "\n" || char === "\r") {
      cellStart = true;
      if (!blank) break;
      counts.forEach((_, delimiter) => counts.set(delimiter, 0)); // a line of blanks and tabs is no title row
      continue;
    } else if (counts.has(char)) {
      counts.set(char, counts.get(char)! + 1);
      cellStart = true;
    }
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
  let cellStart = runStart; // where the cell in progress began: only there does a quote open a quoted cell
  const endCell = () => {
    // A Mac writes "ä" as "a" and a combining mark: composed, it matches what was typed here.
    row.push(cell.normalize("NFC"));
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
      if (lineBreak === 2)
        index += 1; // kept in the cell as it is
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
      cellStart = index + 1;
      continue;
    }
    started = true;
    // Inside a cell a quote is a character, as spreadsheets read it: 'Bildschirm 27" bestellt'.
    if (char === '"' && index === cellStart) {
      take(index, index + 1);
      quoted = true;
      quoteOpenedOn = line;
    } else if (char === delimiter) {
      take(index, index + 1);
      endCell();
      cellStart = index + 1;
    }
  }
  take(text.length, text.length);
  const lastRow = rows.length;
  if (started) endRow();

  const width = rows.reduce((longest, cells) => Math.max(longest, cells.length), 0);
  const padded = rows.map((cells) => [...cells, ...Array<string>(width - cells.length).fill("")]);
  if (!quoted) return { rows: padded };
  return rows.length > lastRow
    ? { rows: padded, unclosedQuoteLine: quoteOpenedOn, unclosedQuoteRow: lastRow }
    : { rows: padded, unclosedQuoteLine: quoteOpenedOn };
}
