import { useText } from "../i18n";

/** The check box at a list's right that shows the archived records in place of the live ones. */
export function ArchivedSwitch({ checked, onChange }: { checked: boolean; onChange: (checked: boolean) => void }) {
  const t = useText();
  return (
    <label className="flex items-center gap-2 text-sm font-normal">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {t("accounting.archived")}
    </label>
  );
}
