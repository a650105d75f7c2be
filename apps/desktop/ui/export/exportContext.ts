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

/** Writes one file below the export folder; the path travels URI-component encoded, "/" as %2F. */
export function writeExportFile(path: string, bytes: Uint8Array): Promise<void> {
  return invokeWithBody<null>("export_write", bytes, { path: encodeURIComponent(path) }).then(() => undefined);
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
