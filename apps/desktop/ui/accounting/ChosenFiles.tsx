// The supporting files chosen for an entry that is not booked yet: listed by name, dropped again
// with Detach. A choice with a file over the size limit adds none of its files.
import { useState } from "react";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { Section } from "../kit";
import { AttachFilesInput } from "./AttachFilesInput";

export function ChosenFiles({ files, onChange }: { files: readonly File[]; onChange: (files: File[]) => void }) {
  const t = useText();
  const [tooLarge, setTooLarge] = useState(false);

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
      <AttachFilesInput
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
