// The workbook reader on a page of its own, so that the browser's XML parser and raw-deflate
// stream read it: window.workbookReading answers a workbook's rows, or the failure it gave.
import { useEffect } from "react";
import { readXlsxSheet } from "../../../../apps/desktop/ui/bexio/workbook";

export interface WorkbookReading {
  read: (base64: string) => Promise<{ rows: string[][] } | { failure: string }>;
}

declare global {
  interface Window {
    workbookReading?: WorkbookReading;
  }
}

const reading: WorkbookReading = {
  read: async (base64) => {
    try {
      return { rows: await readXlsxSheet(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))) };
    } catch (error) {
      return { failure: error instanceof Error ? error.message : String(error) };
    }
  },
};

export function WorkbookReadingProbe() {
  useEffect(() => {
    window.workbookReading = reading;
  }, []);
  return <p data-testid="workbook-reading">ready</p>;
}
