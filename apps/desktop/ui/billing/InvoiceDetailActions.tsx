// What can be done with an invoice from its page: a draft is edited, issued or deleted, an
// archived one restored, an issued one credited, mailed and printed.
import { Link } from "react-router";
import { errorText } from "../core/errorText";
import { formatDate } from "../core/format";
import { useText } from "../i18n";
import { dangerButton, primaryButton, secondaryButton } from "../kit";
import type { Invoice } from "../records/types";
import { creditableAmount } from "./calc";
import { invoiceEditPath, newCreditNotePath } from "../screenPaths/billing";
import type { DocumentState } from "./useInvoiceDocument";

export type Confirmation = "issue" | "delete";

export function DraftActions({
  inv,
  busy,
  onConfirm,
}: {
  inv: Invoice;
  busy: boolean;
  onConfirm: (confirmation: Confirmation) => void;
}) {
  const t = useText();
  return (
    <>
      <Link to={invoiceEditPath(inv.id)} className={secondaryButton}>
        {t("billing.edit")}
      </Link>
      <button type="button" className={primaryButton} disabled={busy} onClick={() => onConfirm("issue")}>
        {t("billing.issue")}
      </button>
      <button type="button" className={dangerButton} disabled={busy} onClick={() => onConfirm("delete")}>
        {t("billing.delete")}
      </button>
    </>
  );
}

export interface IssuedActionsProps {
  inv: Invoice;
  live: boolean;
  mailOpen: boolean;
  mailSent: boolean;
  document: DocumentState;
  onMail: () => void;
  onPdf: () => void;
}

export function IssuedActions({ inv, live, mailOpen, mailSent, document, onMail, onPdf }: IssuedActionsProps) {
  const t = useText();
  return (
    <div className="flex flex-wrap items-center gap-2">
      {live && creditableAmount(inv) > 0 && (
        <Link to={newCreditNotePath(inv.id)} className={secondaryButton}>
          {t("billing.credit.button")}
        </Link>
      )}
      {mailSent && (
        <span role="status" className="text-sm text-green-700">
          {t("billing.mail.done")}
        </span>
      )}
      {live && (
        <button type="button" className={secondaryButton} disabled={mailOpen} onClick={onMail}>
          {t("billing.mail.button")}
        </button>
      )}
      {document.kind === "saved" && (
        <span role="status" className="text-sm text-green-700">
          {t("billing.pdfSaved")}
        </span>
      )}
      {document.kind === "failed" && (
        <span role="alert" className="text-sm text-red-700">
          {errorText(document.error, t)}
        </span>
      )}
      <button type="button" className={secondaryButton} disabled={document.kind === "busy"} onClick={onPdf}>
        {t(document.kind === "busy" ? "common.loading" : "billing.pdf.button")}
      </button>
    </div>
  );
}

export function ConfirmBox({
  confirmation,
  creditNote,
  busy,
  onConfirm,
  onCancel,
}: {
  confirmation: Confirmation;
  creditNote: boolean;
  busy: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const t = useText();
  const question =
    confirmation === "delete"
      ? "billing.confirmDelete"
      : creditNote
        ? "billing.credit.confirmIssue"
        : "billing.confirmIssue";
  return (
    <div
      role="alertdialog"
      aria-label={t(question)}
      className="space-y-2 rounded border border-amber-300 bg-amber-50 p-3 text-sm"
      data-testid="invoice-confirm"
    >
      <p>{t(question)}</p>
      <div className="flex gap-2">
        <button
          type="button"
          className={confirmation === "delete" ? dangerButton : primaryButton}
          disabled={busy}
          onClick={onConfirm}
        >
          {t(confirmation === "delete" ? "billing.delete" : "billing.issue")}
        </button>
        <button type="button" className={secondaryButton} disabled={busy} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
    </div>
  );
}

export function DeletedBanner({
  inv,
  locale,
  busy,
  onRestore,
}: {
  inv: Invoice;
  locale: string;
  busy: boolean;
  onRestore: () => void;
}) {
  const t = useText();
  return (
    <div
      className="flex items-center gap-3 rounded border border-slate-200 bg-slate-50 p-3 text-sm"
      data-testid="invoice-deleted"
    >
      <span>{t("billing.deletedOn", { date: formatDate(inv.deletedAt ?? "", locale) })}</span>
      <button type="button" className={secondaryButton} disabled={busy} onClick={onRestore}>
        {t("billing.restore")}
      </button>
    </div>
  );
}
