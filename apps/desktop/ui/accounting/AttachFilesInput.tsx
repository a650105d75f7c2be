// "Attach files…": several supporting files chosen at once. A choice that holds a file over the
// size limit is refused whole, before anything is sent.
import type { ChangeEvent } from "react";
import { useText } from "../i18n";
import { secondaryButton } from "../kit";
import { attachmentTypes, maxAttachmentSize } from "./files";

export interface AttachFilesInputProps {
  busy?: boolean;
  onChosen: (files: File[]) => void;
  onRefused: () => void;
}

export function AttachFilesInput({ busy = false, onChosen, onRefused }: AttachFilesInputProps) {
  const t = useText();

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const picked = Array.from(event.target.files ?? []);
    // Emptied, so that choosing the same file again is a change too.
    event.target.value = "";
    if (picked.length === 0) return;
    if (picked.some((file) => file.size > maxAttachmentSize)) onRefused();
    else onChosen(picked);
  };

  return (
    <label
      className={`${secondaryButton} relative inline-block text-sm ${busy ? "pointer-events-none opacity-50" : "cursor-pointer"}`}
    >
      {busy ? t("common.loading") : t("accounting.journal.attach")}
      <input
        type="file"
        multiple
        accept={attachmentTypes.join(",")}
        className="sr-only"
        disabled={busy}
        onChange={choose}
      />
    </label>
  );
}
