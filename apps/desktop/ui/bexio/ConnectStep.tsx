// Connecting with a personal access token and reading everything the steps need; the token goes
// to the native side only and is never shown back.
import { useState, type FormEvent } from "react";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { bexioCollections, connectBexio, disconnectBexio, readBexioLists } from "./bexioRead";
import { bexioImportStore, resetBexioImport, sameSignIn, type BexioImportState, type StepId } from "./importStore";

/**
 * Connects and reads the fifteen collections; any failure keeps nothing and is shown above the
 * step. After a sign-out meanwhile, nothing of it is kept, not even its failure.
 */
async function connectAndRead(token: string, emptyField: () => void, nextStep: StepId): Promise<void> {
  const current = sameSignIn();
  const update = (change: Partial<BexioImportState>) => {
    if (current()) bexioImportStore.setState(change);
  };
  update({ error: undefined, reading: { done: 0, of: bexioCollections.length } });
  try {
    const company = await connectBexio(token);
    emptyField();
    const lists = await readBexioLists((done, of) => update({ reading: { done, of } }));
    if (!current()) return;
    resetBexioImport();
    update({ read: { company, ...lists }, step: nextStep });
  } catch (failure) {
    update({ error: failure });
  } finally {
    update({ reading: undefined });
  }
}

export function disconnect(): void {
  void disconnectBexio().catch(() => undefined); // the token is dropped natively; nothing to wait for
  resetBexioImport();
}

export function ConnectStep({ nextStep, onNext }: { nextStep: StepId; onNext: () => void }) {
  const t = useText();
  const read = bexioImportStore((state) => state.read);
  const reading = bexioImportStore((state) => state.reading);
  const [token, setToken] = useState("");

  if (read) {
    return (
      <div className="flex flex-wrap items-center gap-3">
        <p className="flex-1">{t("bexioImport.connected", { company: read.company || "—" })}</p>
        <button type="button" className={secondaryButton} onClick={disconnect}>
          {t("bexioImport.disconnect")}
        </button>
        <button type="button" className={primaryButton} onClick={onNext}>
          {t("bexioImport.next")}
        </button>
      </div>
    );
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (reading || token.trim() === "") return;
    void connectAndRead(token, () => setToken(""), nextStep);
  };

  return (
    <div className="space-y-3">
      <ol className="list-decimal space-y-1 pl-5 text-sm text-slate-600">
        <li>{t("bexioImport.connect.step1")}</li>
        <li>{t("bexioImport.connect.step2")}</li>
        <li>{t("bexioImport.connect.step3")}</li>
      </ol>
      <form className="flex max-w-xl items-end gap-2" onSubmit={submit}>
        <div className="flex-1">
          <Field label={t("bexioImport.connect.token")}>
            <input
              type="password"
              autoComplete="off"
              className={inputClass}
              placeholder={t("bexioImport.connect.token")}
              value={token}
              disabled={reading !== undefined}
              onChange={(event) => setToken(event.target.value)}
            />
          </Field>
        </div>
        <button type="submit" className={primaryButton} disabled={reading !== undefined || token.trim() === ""}>
          {t("bexioImport.connect.button")}
        </button>
      </form>
      {reading && <p className="text-sm">{t("bexioImport.connect.reading", { done: reading.done, of: reading.of })}</p>}
    </div>
  );
}
