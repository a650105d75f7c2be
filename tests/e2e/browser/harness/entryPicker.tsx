// The entry picker over the stand-in's journal: the entry it picked, and whether it was cancelled.
import { useState } from "react";
import { EntryPicker } from "../../../../apps/desktop/ui/accounting/EntryPicker";

export function EntryPickerProbe() {
  const initialQuery = new URLSearchParams(location.search).get("q") ?? "";
  const [picked, setPicked] = useState("");
  return (
    <div className="flex flex-col gap-2">
      <EntryPicker
        initialQuery={initialQuery}
        action="Take it"
        loc="en-CH"
        onPick={(entry) => setPicked(String(entry.number))}
        onCancel={() => setPicked("cancelled")}
      />
      <p data-testid="picked">{picked}</p>
    </div>
  );
}
