// The supporting files chosen for an entry that is not booked yet: listed by name, dropped again
// with Detach. A choice with a file over the size limit adds none of its files.
import { useState } from "react";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { Section } from "../kit";
import { AttachFilesInput } from "./AttachFilesInput";

export interface ChosenFilesProps {
  files: readonly File[];
  onChange: (files: File[]) => void;
  /** While the entry is being booked the list is fixed: the booking attaches what it holds. */
  busy: boolean;
}

export function ChosenFiles({ files, onChange, busy }: ChosenFilesProps) {
  const t = useText();
  const [tooLarge, setTooLarge] = useState(false);

  return (
    <Section title={t("accounting.journal.files")}>
      {files.length > 0 && (
        <ul className="mb-3 flex flex-col gap-1 text-sm" data-testid="chosen-files">
          {files.map((file, index) => (
            <li key={index} className="flex items-center justify-between gap-3">
              <span>{file.name}</span>
              <button
                type="button"
                className="underline disabled:opacity-50"
                disabled={busy}
                onClick={() => onChange(files.filter((_, at) => at !== index))}
              >
                {t("accounting.journal.detach")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <AttachFilesInput
        busy={busy}
        onRefused={() => setTooLarge(true)}
        onChosen={(picked) => {
          setTooLarge(false);
          onChange([...files, ...picked]);
        }}
      />
      {tooLarge && (
        <p role="alert" className="mt-2 text-sm text-red-700">
          {errorText("accounting.fileTooLarge", t)}
        </p>
      )}
    </Section>
  );
}
