// The supporting files of a booked entry: shown in the viewer, detached, and new ones attached.
import { useState } from "react";
import { ApiError } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { useApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { secondaryButton } from "../kit";
import { entriesPaths } from "../records/paths";
import type { Attachment } from "../records/types";
import { AttachFilesInput } from "./AttachFilesInput";
import { attachFile, detachFile, uploadFile } from "./files";

export interface EntryFilesProps {
  entryId: string;
  /** The file the viewer shows, if any. */
  shown: Attachment | undefined;
  onShow: (file: Attachment | undefined) => void;
  /** After files were attached or detached, for the journal's counts. */
  onFilesChanged: () => void;
}

export const fileSizeText = (size: number) => `${Math.max(1, Math.round(size / 1024))} KB`;

export function EntryFiles({ entryId, shown, onShow, onFilesChanged }: EntryFilesProps) {
  const t = useText();
  const files = useApiGet<Attachment[]>(entriesPaths.attachments(entryId));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<unknown>();

  /** Runs a change of the files; whatever it got done before a failure is reloaded. */
  const changeFiles = async (change: (done: () => void) => Promise<void>) => {
    setBusy(true);
    setError(undefined);
    let changed = false;
    try {
      await change(() => {
        changed = true;
      });
    } catch (failure) {
      setError(failure);
    }
    if (changed) {
      files.reload();
      onFilesChanged();
    }
    setBusy(false);
  };

  const attach = (chosen: File[]) =>
    void changeFiles(async (done) => {
      for (const file of chosen) {
        await attachFile(entryId, await uploadFile(file));
        done();
      }
    });

  const detach = (file: Attachment) =>
    void changeFiles(async (done) => {
      await detachFile(entryId, file.sha256);
      done();
      if (shown?.sha256 === file.sha256) onShow(undefined);
    });

  return (
    <section className="flex flex-col gap-2" data-testid="entry-files">
      <h3 className="font-medium">{t("accounting.journal.files")}</h3>
      {files.data === undefined ? (
        files.error === undefined && <p>{t("common.loading")}</p>
      ) : files.data.length === 0 ? (
        <p className="text-sm text-slate-500">{t("accounting.journal.noFiles")}</p>
      ) : (
        <ul className="flex flex-col gap-1 text-sm">
          {files.data.map((file) => (
            <li key={file.sha256} className="flex items-center gap-3">
              <button
                type="button"
                disabled={busy}
                className={`min-w-0 max-w-96 truncate text-left text-sky-800 hover:underline ${shown?.sha256 === file.sha256 ? "font-semibold" : ""}`}
                title={file.name}
                onClick={() => onShow(shown?.sha256 === file.sha256 ? undefined : file)}
              >
                {file.name}
              </button>
              <span className="whitespace-nowrap text-slate-500">{fileSizeText(file.size)}</span>
              <button type="button" disabled={busy} className={secondaryButton} onClick={() => detach(file)}>
                {t("accounting.journal.detach")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <ErrorNotice error={error ?? files.error} />
      <div>
        <AttachFilesInput
          busy={busy}
          onChosen={attach}
          onRefused={() => setError(new ApiError(400, "accounting.fileTooLarge"))}
        />
      </div>
    </section>
  );
}
