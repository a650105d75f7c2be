// Probes of kept drafts and edit locks: a contact form over `useRecordDraft` with its lock
// banner, which the probe can leave and come back to without reloading the page, under the
// frame's close bar. Query: `id` (the contact).
import { useState } from "react";
import { CloseBar } from "../../../../apps/desktop/ui/CloseBar";
import { apiRequest } from "../../../../apps/desktop/ui/core/api";
import { useRecordDraft } from "../../../../apps/desktop/ui/core/drafts";
import { ErrorNotice } from "../../../../apps/desktop/ui/core/ErrorNotice";
import { KeptNotice } from "../../../../apps/desktop/ui/core/KeptNotice";
import { LockNotice } from "../../../../apps/desktop/ui/core/LockNotice";
import { useApiGet } from "../../../../apps/desktop/ui/core/useApiGet";
import { useText } from "../../../../apps/desktop/ui/i18n";
import { contactsPaths } from "../../../../apps/desktop/ui/records/paths";
import type { Contact } from "../../../../apps/desktop/ui/records/types";

interface NameForm {
  name: string;
}

const toForm = (contact: Contact): NameForm => ({ name: contact.name ?? "" });

function ContactNameForm({ id }: { id: string }) {
  const t = useText();
  const path = contactsPaths.one(id);
  const { data, reload } = useApiGet<Contact>(path);
  const form = useRecordDraft(`contact:${id}`, data, toForm);
  const [saveError, setSaveError] = useState<unknown>();
  const [saved, setSaved] = useState(false);

  const save = () => {
    setSaved(false);
    apiRequest("PUT", path, { name: form.draft?.name, revision: form.revision }).then(
      () => {
        form.forget();
        setSaved(true);
      },
      (failure: unknown) => setSaveError(failure),
    );
  };
  const reloadStale = () => {
    form.dropStale();
    setSaveError(undefined);
    reload();
  };

  return (
    <form onSubmit={(event) => (event.preventDefault(), save())} className="flex flex-col gap-2">
      <LockNotice resource={`contact:${id}`} />
      {form.draft === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <>
          <KeptNotice restored={form.restored} onDiscard={() => form.start(undefined)} />
          <input
            aria-label="name"
            value={form.draft.name}
            onChange={(event) => form.edit({ name: event.target.value })}
          />
          <button type="submit">save</button>
        </>
      )}
      {saved && <p data-testid="saved">saved</p>}
      {saveError !== undefined && <ErrorNotice error={saveError} onReload={reloadStale} />}
    </form>
  );
}

export function ContactDraftProbe() {
  const id = new URLSearchParams(location.search).get("id") ?? "c-1";
  const [away, setAway] = useState(false);
  return (
    <>
      <CloseBar />
      <button type="button" onClick={() => setAway((value) => !value)}>
        {away ? "back" : "away"}
      </button>
      {away ? <p data-testid="elsewhere">elsewhere</p> : <ContactNameForm id={id} />}
    </>
  );
}
