// The invoice's or credit note's PDF, made in the page and saved where the user chooses.
import { useState } from "react";
import type { ApiError } from "../core/api";
import { saveFile } from "../core/saveFile";
import type { Invoice, Logo, Tenant } from "../records/types";
import { documentFailure, documentTenantOf } from "./invoiceDocuments";
import { buildInvoicePdf } from "./invoicePdf";

export type DocumentState =
  { kind: "idle" } | { kind: "busy" } | { kind: "saved" } | { kind: "failed"; error: ApiError };

export function useInvoiceDocument(): {
  state: DocumentState;
  save: (
    inv: Invoice,
    tenant: Tenant | undefined,
    logo: Logo | null | undefined,
    credited: Invoice | undefined,
  ) => Promise<void>;
} {
  const [state, setState] = useState<DocumentState>({ kind: "idle" });
  const save = async (
    inv: Invoice,
    tenant: Tenant | undefined,
    logo: Logo | null | undefined,
    credited: Invoice | undefined,
  ) => {
    setState({ kind: "busy" });
    try {
      const file = await buildInvoicePdf(inv, documentTenantOf(tenant), logo, credited);
      // A cancelled dialog is no failure and leaves no message.
      setState({ kind: (await saveFile(file.name, file.bytes)) ? "saved" : "idle" });
    } catch (failure) {
      setState({ kind: "failed", error: documentFailure(failure) });
    }
  };
  return { state, save };
}
