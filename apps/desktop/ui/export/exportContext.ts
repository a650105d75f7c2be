// What the export works with in the application: the service through the API client, the files
// through the native side's export folder, the invoice PDFs as the invoice page makes them.
import { fetchStoredFile } from "../accounting/files";
import { documentTenantOf } from "../billing/invoiceDocuments";
import { buildInvoicePdf } from "../billing/invoicePdf";
import { apiRequest } from "../core/api";
import { loadLogo, logoStore } from "../core/logo";
import { invokeWithBody } from "../core/native";
import type { Me } from "../records/types";
import type { ExportContext, ExportProgress } from "./runExport";

async function downloadStoredFile(sha256: string): Promise<Uint8Array> {
  const response = await fetchStoredFile(sha256);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * The most a file's piece carries: a body crosses to the native side whole, and while a large one
 * does, the window answers nothing; in pieces of this size it stays responsive.
 */
export const EXPORT_PIECE_BYTES = 1024 * 1024;

/**
 * Writes one file below the export folder, in pieces, each at the offset where the one before ended
 * (an empty file is one empty piece); the path travels URI-component encoded, "/" as %2F.
 */
export async function writeExportFile(path: string, bytes: Uint8Array): Promise<void> {
  const encodedPath = encodeURIComponent(path);
  let offset = 0;
  do {
    const piece = bytes.subarray(offset, offset + EXPORT_PIECE_BYTES);
    await invokeWithBody<null>("export_write", piece, { path: encodedPath, offset: String(offset) });
    offset += piece.length;
  } while (offset < bytes.length);
}

export function exportContextOf(me: Me, readme: string, progress: (progress: ExportProgress) => void): ExportContext {
  const tenant = documentTenantOf(me.tenant);
  return {
    me,
    readme,
    progress,
    logo: async () => {
      await loadLogo();
      return logoStore.getState().logo ?? null;
    },
    get: (path) => apiRequest("GET", path),
    write: writeExportFile,
    file: downloadStoredFile,
    invoicePdf: (invoice, credited) => buildInvoicePdf(invoice, tenant, logoStore.getState().logo, credited),
  };
}
