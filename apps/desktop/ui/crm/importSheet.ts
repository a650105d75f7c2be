// The chosen contact file read into its column titles and rows of cells, in the encoding guessed
// for it or the one the user chose.
import { decodeText, guessTextEncoding, readCsv, type EncodingGuess } from "./csvImport";

export interface Sheet {
  fileName: string;
  bytes: Uint8Array;
  /** The encoding read and whether the guess was sure; the user may choose another 8-bit one. */
  encoding: EncodingGuess;
  titles: string[];
  rows: string[][];
  /** The file line of a quote that is never closed: all after it is in one cell. */
  unclosedQuoteLine?: number;
  /** The data row holding that cell. */
  unclosedQuoteRow?: number;
}

export function parseSheet(fileName: string, bytes: Uint8Array, encoding: EncodingGuess): Sheet | undefined {
  try {
    const {
      rows: [titles, ...rows],
      unclosedQuoteLine,
      unclosedQuoteRow,
    } = readCsv(decodeText(bytes, encoding.encoding));
    const dataRow = unclosedQuoteRow === undefined ? undefined : unclosedQuoteRow - 1;
    return rows.length > 0
      ? { fileName, bytes, encoding, titles, rows, unclosedQuoteLine, unclosedQuoteRow: dataRow }
      : undefined;
  } catch {
    return undefined;
  }
}

export async function readSheet(file: File): Promise<Sheet | undefined> {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    return parseSheet(file.name, bytes, guessTextEncoding(bytes));
  } catch {
    return undefined;
  }
}
