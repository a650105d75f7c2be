// The supporting files chosen for an entry that is not booked yet: listed by name, dropped again
// with Detach. A choice with a file over the size limit adds none of its files.
import { useState, type ChangeEvent } from "react";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { secondaryButton, Section } from "../kit";
import { attachmentTypes, maxAttachmentSize } from "./files";

export function ChosenFiles({ files, onChange }: { files: readonly File[]; onChange: (files: File[]) => void }) {
  const t = useText();
  const [tooLarge, setTooLarge] = useState(false);

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const picked = Array.from(event.target.files ?? []);
    // Reset, so that choosing the same file again is a change too.
    event.target.value = "";
    if (picked.length === 0) return;
    const refused = picked.some((file) => file.size > maxAttachmentSize);
    setTooLarge(refused);
    if (!refused) onChange([...files, ...picked]);
  };

  return (
    <Section title={t("accounting.journal.files")}>
      {files.length > 0 && (
        <ul className="mb-3 flex flex-col gap-1 text-sm" data-testid="chosen-files">
          {files.map((file, index) => (
            <li key={index} className="flex items-center justify-between gap-3">
              <span>{file.name}</span>
              <button type="button" className="underline" onClick={() => onChange(files.filter((_, at) => at !== index))}>
                {t("accounting.journal.detach")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <label className={`${secondaryButton} inline-block cursor-pointer text-sm`}>
        {t("accounting.journal.attach")}
        <input type="file" multiple accept={attachmentTypes.join(",")} className="sr-only" onChange={choose} />
      </label>
      {tooLarge && (
        <p role="alert" className="mt-2 text-sm text-red-700">
          {errorText("accounting.fileTooLarge", t)}
        </p>
      )}
    </Section>
  );
}
