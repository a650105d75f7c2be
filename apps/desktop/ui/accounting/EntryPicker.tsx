// Picks one booked entry for something (a file to attach, say) with the journal's own search.
import { formatDate } from "../core/format";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { primaryButton, secondaryButton } from "../kit";
import type { Entry } from "../records/types";
import { DescriptionLines } from "./DescriptionLines";
import { entryAmount } from "./entryAmount";
import { formatUnitAmount } from "./journalList";
import { JournalSearchBar } from "./JournalSearchBar";
import { useJournalSearch } from "./useJournalSearch";

const PICKER_ROWS = 20;

export interface EntryPickerProps {
  initialQuery?: string;
  /** The label of each entry's button. */
  action: string;
  onPick: (entry: Entry) => void;
  onCancel: () => void;
  busy?: boolean;
  loc: string;
}

export function EntryPicker({ initialQuery = "", action, onPick, onCancel, busy, loc }: EntryPickerProps) {
  const t = useText();
  const search = useJournalSearch(initialQuery);
  const { matching, scaleOf } = search;
  return (
    <div className="flex flex-col gap-3" data-testid="entry-picker">
      <JournalSearchBar search={search} autoFocus />
      {search.error !== undefined ? (
        <p className="text-red-700">{errorText(search.error, t)}</p>
      ) : matching === undefined || scaleOf === undefined ? (
        <p>{t("common.loading")}</p>
      ) : (
        <table className="w-full text-left text-sm">
          <tbody>
            {matching.slice(0, PICKER_ROWS).map((entry) => {
              const { amount, unit } = entryAmount(entry, search.currency);
              return (
                <tr key={entry.id} className="border-t border-slate-100 align-top *:py-1.5">
                  <td className="whitespace-nowrap pr-3">{formatDate(entry.date, loc)}</td>
                  <td className="pr-3">
                    <DescriptionLines text={entry.description} />
                  </td>
                  <td className="whitespace-nowrap pr-3 text-right tabular-nums">
                    {formatUnitAmount(amount, unit, scaleOf, loc)}
                  </td>
                  <td className="text-right">
                    <button type="button" className={primaryButton} disabled={busy} onClick={() => onPick(entry)}>
                      {action}
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <div>
        <button type="button" className={secondaryButton} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
    </div>
  );
}
