// What the export works with in the application: the service through the API client, the files
// through the native side's export folder, the invoice PDFs as the invoice page makes them.
import { fetchStoredFile } from "../accounting/files";
import { documentTenantOf } from "../billing/invoiceDocuments";
import { buildInvoicePdf } from "../billing/invoicePdf";
import { apiRequest } from "../core/api";
import { loadLogo, logoStore } from "../core/logo";
import { invokeWithBody } from "../core/native";
import type { Me } from "../records/types";
import { ExportStopped, type ExportContext, type ExportProgress } from "./runExport";

async function downloadStoredFile(sha256: string, signal: AbortSignal): Promise<Uint8Array> {
  const response = await fetchStoredFile(sha256, signal);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * The most a file's piece carries: a body crosses to the native side whole, and while a large one
 * does, the window answers nothing; in pieces of this size it stays responsive.
 */
export const EXPORT_PIECE_BYTES = 1024 * 1024;

/** The export run that the native side opened, by the id with which every piece names it. */
export interface ExportRunTarget {
  run: number;
  signal: AbortSignal;
}

/**
 * Writes one file below the run's export folder, in pieces, each at the offset where the one before
 * ended and with the whole size, so that the native side knows when the file is whole (an empty
 * file is one empty piece); the path travels URI-component encoded, "/" as %2F. A stop between two
 * pieces leaves the rest unsent: the native side takes the unfinished file away.
 */
export async function writeExportFile(target: ExportRunTarget, path: string, bytes: Uint8Array): Promise<void> {
  const headers = { run: String(target.run), path: encodeURIComponent(path), size: String(bytes.length) };
  let offset = 0;
  do {
    if (offset > 0 && target.signal.aborted) throw new ExportStopped();
    const piece = bytes.subarray(offset, offset + EXPORT_PIECE_BYTES);
    await invokeWithBody("export_write", piece, { ...headers, offset: String(offset) });
    offset += piece.length;
  } while (offset < bytes.length);
}

export function exportContextOf(
  me: Me,
  readme: string,
  target: ExportRunTarget,
  progress: (progress: ExportProgress) => void,
): ExportContext {
  const tenant = documentTenantOf(me.tenant);
  return {
    me,
    readme,
    progress,
    signal: target.signal,
    logo: async () => {
      await loadLogo();
      return logoStore.getState().logo ?? null;
    },
    get: (path) => apiRequest("GET", path),
    write: (path, bytes) => writeExportFile(target, path, bytes),
    file: (sha256) => downloadStoredFile(sha256, target.signal),
    invoicePdf: (invoice, credited) => buildInvoicePdf(invoice, tenant, logoStore.getState().logo, credited),
  };
}
