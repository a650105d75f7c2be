// The statement reader on a page of its own, for the tables of camt.053 cases: the XML parser and
// the raw-deflate stream are the browser's. The page hands the reader to the test as
// window.bankReading, with the currencies' decimals given as a plain object.
import { useEffect } from "react";
import {
  parseCamt053,
  readStatementFiles,
  StatementProblem,
  type ChosenFile,
  type ReadingProgress,
  type StatementFileResult,
} from "../../../../apps/desktop/ui/accounting/bank/camt053";
import { statementsOfChoice, type JoinedPages } from "../../../../apps/desktop/ui/accounting/bank/statementPages";
import type { BankStatement } from "../../../../apps/desktop/ui/records/types";

export type Scales = Record<string, number>;

export interface BankReading {
  /** The statements of one document, or the problem code it was refused with. */
  parse: (text: string, scales: Scales, fileName?: string) => BankStatement[] | { problem: string };
  /** Files given as their bytes, with how far the reading has come told along the way. */
  readFiles: (files: ChosenFile[], scales: Scales, onProgress?: (progress: ReadingProgress) => void) => Promise<StatementFileResult[]>;
  /** Files read as one choice: the pages of a statement joined across them. */
  readChoice: (files: ChosenFile[], scales: Scales) => Promise<JoinedPages>;
}

declare global {
  interface Window {
    bankReading?: BankReading;
  }
}

const scaleOf = (scales: Scales) => (code: string) => scales[code];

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
};

export function BankReadingProbe() {
  useEffect(() => {
    window.bankReading = reading;
  }, []);
  return <p data-testid="bank-reading">ready</p>;
}
