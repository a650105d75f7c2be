// The journal's filters above its list: fiscal year, search words, supporting files, and the count.
import { useFormatLocale } from "../core/session";
import { useText } from "../i18n";
import { Field, inputClass, sizedInput } from "../kit";
import { fiscalYearLabel } from "./fiscalYearDates";
import { OUTSIDE_YEARS, type FilesFilter, type JournalSearch } from "./useJournalSearch";

const filesFilters: readonly { value: FilesFilter; label: string }[] = [
  { value: "all", label: "accounting.journal.allEntries" },
  { value: "with", label: "accounting.journal.withFiles" },
  { value: "without", label: "accounting.journal.withoutFiles" },
];

export function JournalSearchBar({ search, autoFocus }: { search: JournalSearch; autoFocus?: boolean }) {
  const t = useText();
  const locale = useFormatLocale();
  const years = [...(search.years.data ?? [])].sort((a, b) => b.start.localeCompare(a.start));
  return (
    <div className="flex flex-wrap items-end gap-3">
      <div className="w-60">
        <Field label={t("accounting.journal.year")}>
          <select className={inputClass} value={search.year} onChange={(event) => search.setYear(event.target.value)}>
            <option value="">{t("accounting.journal.allYears")}</option>
            {years.map((year) => (
              <option key={year.start} value={year.start}>
                {fiscalYearLabel(year, locale)}
              </option>
            ))}
            {years.length > 0 && <option value={OUTSIDE_YEARS}>{t("accounting.journal.outside")}</option>}
          </select>
        </Field>
      </div>
      {/* Wide enough for its placeholder, which names every kind of search. */}
      <div className="min-w-[min(100%,40rem)] flex-1">
        <Field label={t("accounting.journal.search")}>
          <input
            type="search"
            autoFocus={autoFocus}
            className={inputClass}
            placeholder={t("accounting.journal.searchHint")}
            value={search.query}
            onChange={(event) => search.setQuery(event.target.value)}
          />
        </Field>
      </div>
      <div>
        <Field label={t("accounting.journal.files")}>
          <select
            className={sizedInput("w-auto")}
            value={search.files}
            onChange={(event) => search.setFiles(event.target.value as FilesFilter)}
          >
            {filesFilters.map((filter) => (
              <option key={filter.value} value={filter.value}>
                {t(filter.label)}
              </option>
            ))}
          </select>
        </Field>
      </div>
      {search.matching && (
        <span className="pb-2 text-sm text-slate-500">{t("accounting.journal.found", {}, search.matching.length)}</span>
      )}
    </div>
  );
}
