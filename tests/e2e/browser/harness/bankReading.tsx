// The statement reader on a page of its own, for the tables of camt.053 cases: the raw-deflate
// stream is the browser's, and the browser's own XML parser reads every case a second time, for
// the test to compare with the reader's. The page hands the reader to the test as
// window.bankReading, with the currencies' decimals given as a plain object.
import { useEffect } from "react";
import {
  parseCamt053,
  readStatementFiles,
  statementsOfRoot,
  StatementProblem,
  type ChosenFile,
  type ReadingProgress,
  type StatementFileResult,
} from "../../../../apps/desktop/ui/accounting/bank/camt053";
import { statementsOfChoice, type JoinedPages } from "../../../../apps/desktop/ui/accounting/bank/statementPages";
import { statementTextSlices } from "../../../../apps/desktop/ui/accounting/bank/statementText";
import type { BankStatement } from "../../../../apps/desktop/ui/records/types";

export type Scales = Record<string, number>;

/** A document as read, or the problem it was refused with: plain data, to compare across the page's edge. */
export type DocumentRead = { statements: BankStatement[]; pages: unknown[] } | { problem: string };

export interface BankReading {
  /** The statements of one document, or the problem code it was refused with. */
  parse: (text: string, scales: Scales, fileName?: string) => BankStatement[] | { problem: string };
  /** Files given as their bytes, with how far the reading has come told along the way. */
  readFiles: (
    files: ChosenFile[],
    scales: Scales,
    onProgress?: (progress: ReadingProgress) => void,
  ) => Promise<StatementFileResult[]>;
  /** Files read as one choice: the pages of a statement joined across them. */
  readChoice: (files: ChosenFile[], scales: Scales) => Promise<JoinedPages>;
  /** A file's text (as the reader decodes it) read by the reader's parser and by the browser's: both reads. */
  bothParsers: (bytes: Uint8Array, scales: Scales) => { reader: DocumentRead; platform: DocumentRead } | undefined;
}

declare global {
  interface Window {
    bankReading?: BankReading;
  }
}

const scaleOf = (scales: Scales) => (code: string) => scales[code];

/**
 * The root by the browser's parser, which marks an error with a `parsererror` element: Gecko makes
 * it the root, WebKit and Blink put it first into the root (or into the body of the page they make
 * when no root was read).
 */
function platformRoot(text: string): Element {
  const root = new DOMParser().parseFromString(text, "application/xml").documentElement;
  const first = root?.firstElementChild;
  const marked = [root, first, first?.firstElementChild].some((element) => element?.localName === "parsererror");
  if (!root || marked) throw new StatementProblem("notXml");
  return root;
}

function documentRead(read: () => ReturnType<typeof parseCamt053>): DocumentRead {
  try {
    return read();
  } catch (error) {
    if (error instanceof StatementProblem) return { problem: error.code };
    throw error;
  }
}

/** The decoded text of a file, or undefined for one whose encoding is refused before either parser sees it. */
function decoded(bytes: Uint8Array): string | undefined {
  try {
    return [...statementTextSlices(bytes)].join("");
  } catch {
    return undefined;
  }
}

const reading: BankReading = {
  parse: (text, scales, fileName) => {
    try {
      return parseCamt053(text, scaleOf(scales), fileName).statements;
    } catch (error) {
      if (error instanceof StatementProblem) return { problem: error.code };
      throw error;
    }
  },
  readFiles: (files, scales, onProgress) => readStatementFiles(files, scaleOf(scales), onProgress),
  readChoice: async (files, scales) => statementsOfChoice(await readStatementFiles(files, scaleOf(scales))),
  bothParsers: (bytes, scales) => {
    const text = decoded(bytes);
    if (text === undefined) return undefined;
    return {
      reader: documentRead(() => parseCamt053(text, scaleOf(scales))),
      platform: documentRead(() => statementsOfRoot(platformRoot(text), scaleOf(scales))),
    };
  },
};

export function BankReadingProbe() {
  useEffect(() => {
    window.bankReading = reading;
  }, []);
  return <p data-testid="bank-reading">ready</p>;
}
