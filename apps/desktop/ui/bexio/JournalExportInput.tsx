// The file field for bexio's journal export workbook: its rows go into the wizard's store, where
// the journal and files steps both find them. Whatever keeps it from being read shows one text.
import { useState } from "react";
import { FileChooser } from "../core/FileChooser";
import { useText } from "../i18n";
import { bexioImportStore } from "./importStore";
import { readXlsxSheet } from "./workbook";

const WORKBOOK_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

export function JournalExportInput({ disabled }: { disabled: boolean }) {
  const t = useText();
  const [unreadable, setUnreadable] = useState(false);
  const choose = async ([file]: File[]) => {
    bexioImportStore.setState({ sheet: undefined });
    setUnreadable(false);
    try {
      const sheet = await readXlsxSheet(new Uint8Array(await file.arrayBuffer()));
      bexioImportStore.setState({ sheet });
    } catch {
      setUnreadable(true);
    }
  };
  return (
    <div className="space-y-1">
      <FileChooser
        label={t("bexioImport.files.exportFile")}
        accept={`.xlsx,${WORKBOOK_TYPE}`}
        disabled={disabled}
        onChosen={(files) => void choose(files)}
      />
      {unreadable && <p className="text-sm text-red-700">{t("accounting.import.unreadable")}</p>}
    </div>
  );
}
