// A file chooser in the interface's language: a button that opens the system's file dialog, and
// the name of what was chosen beside it. The input is emptied after each choice, so that the same
// file chosen again (corrected in between) is read anew.
import { useRef, useState, type ChangeEvent } from "react";
import { secondaryButton } from "../kit";

export interface FileChooserProps {
  /** The button's text, also the accessible label of the file input. */
  label: string;
  accept: string;
  multiple?: boolean;
  disabled?: boolean;
  onChosen: (files: File[]) => void;
}

export function FileChooser({ label, accept, multiple = false, disabled = false, onChosen }: FileChooserProps) {
  const input = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState("");

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    event.target.value = "";
    // A cancelled dialog keeps what was chosen before.
    if (files.length === 0) return;
    setChosen(files.map((file) => file.name).join(", "));
    onChosen(files);
  };

  return (
    <div className="flex flex-wrap items-center gap-3">
      <button type="button" className={secondaryButton} disabled={disabled} onClick={() => input.current?.click()}>
        {label}
      </button>
      <input
        ref={input}
        type="file"
        accept={accept}
        multiple={multiple}
        hidden
        aria-label={label}
        disabled={disabled}
        onChange={choose}
      />
      {chosen !== "" && (
        <span className="min-w-0 break-words text-sm text-slate-600" data-testid="chosen-files">
          {chosen}
        </span>
      )}
    </div>
  );
}
