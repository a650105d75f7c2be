// The internal notes of an invoice, changed on its page; an issued invoice takes this change too.
import { useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import { invoicesPaths } from "../records/paths";
import type { Invoice } from "../records/types";
import { InternalNotesField } from "./InternalNotesField";

export function InvoiceNotesEditor({ inv, onSaved }: { inv: Invoice; onSaved: () => void }) {
  const t = useText();
  const { busy, error, setError, submit } = useSubmit();
  const [editing, setEditing] = useState<string>();

  const save = (text: string) => {
    const notes = text.trim() || null;
    void submit(
      () => apiRequest("PUT", invoicesPaths.one(inv.id), { revision: inv.revision, notes }),
      () => {
        setEditing(undefined);
        onSaved();
      },
    );
  };
  const stopEditing = () => {
    setEditing(undefined);
    setError(undefined);
  };
  // After a refusal the page shows the invoice as it is now, the typed notes dropped.
  const reload = () => {
    stopEditing();
    onSaved();
  };

  if (editing === undefined) {
    return (
      <section className="space-y-1" data-testid="invoice-notes">
        <div className="flex items-center gap-3">
          <h2 className="font-semibold">{t("billing.notes.title")}</h2>
          <button type="button" className="text-sm underline" onClick={() => setEditing(inv.notes ?? "")}>
            {t(inv.notes ? "billing.notes.edit" : "billing.notes.add")}
          </button>
        </div>
        {inv.notes && <p className="whitespace-pre-line text-sm">{inv.notes}</p>}
      </section>
    );
  }
  return (
    <section className="space-y-2" data-testid="invoice-notes">
      <InternalNotesField value={editing} onChange={setEditing} />
      <div className="flex gap-2">
        <button type="button" className={primaryButton} disabled={busy} onClick={() => save(editing)}>
          {t("common.save")}
        </button>
        <button type="button" className={secondaryButton} onClick={stopEditing}>
          {t("common.cancel")}
        </button>
      </div>
      <ErrorNotice error={error} onReload={reload} />
    </section>
  );
}
