// Reopening what was closed or submitted (a fiscal year, a VAT return): the reason is asked first
// and goes with the request.
import { useState } from "react";
import { ErrorNotice } from "../core/ErrorNotice";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";

export interface ReopenWithReasonProps {
  help: string;
  reasonLabel: string;
  action: string;
  reopen: (reason: string) => Promise<unknown>;
  onDone: () => void;
  /** Offers a cancel button beside the action. */
  onCancel?: () => void;
}

export function ReopenWithReason({ help, reasonLabel, action, reopen, onDone, onCancel }: ReopenWithReasonProps) {
  const t = useText();
  const [reason, setReason] = useState("");
  const { busy, error, submit } = useSubmit();
  return (
    <div className="flex flex-col gap-3">
      <p className="text-sm text-slate-600">{help}</p>
      <div className="flex flex-wrap items-end gap-2">
        <Field label={reasonLabel}>
          <input className={inputClass} value={reason} onChange={(event) => setReason(event.target.value)} />
        </Field>
        <button
          type="button"
          className={primaryButton}
          disabled={busy || reason.trim() === ""}
          onClick={() => void submit(() => reopen(reason), onDone)}
        >
          {action}
        </button>
        {onCancel && (
          <button type="button" className={secondaryButton} onClick={onCancel}>
            {t("common.cancel")}
          </button>
        )}
      </div>
      <ErrorNotice error={error} />
    </div>
  );
}
