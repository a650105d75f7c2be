// How tool results put amounts, entries and report trees for a language model: amounts as exact
// decimal texts, absent values left out.
import type { JournalMatchContext } from "../accounting/journalSearch";
import { toDecimalString } from "../core/format";
import type { Entry, ReportGroup } from "../records/types";

/** A count of minor units as a decimal text; an absent amount stays absent. */
export function amount(value: number | null | undefined, scale: number): string | undefined {
  return value === undefined || value === null ? undefined : toDecimalString(value, scale);
}

/** As `amount`, and 0 is left out too. */
export function nonZeroAmount(value: number | null | undefined, scale: number): string | undefined {
  return value ? toDecimalString(value, scale) : undefined;
}

/** A rate in hundredths of a percent: 810 → "8.10%". */
export function percent(rate: number): string {
  return `${toDecimalString(rate, 2)}%`;
}

/** A list the result walks; the service must send it, else the call fails as unexpected. */
export function listOf<T>(list: readonly T[] | null | undefined, what: string): readonly T[] {
  if (!Array.isArray(list)) throw new Error(`the service's answer has no ${what}`);
  return list;
}

/** The context's currency is the unit of a line that names none. */
export function entrySummary(entry: Entry, context: JournalMatchContext) {
  return {
    id: entry.id,
    number: entry.number,
    date: entry.date,
    description: entry.description,
    lines: listOf(entry.postings, "entry lines").map((posting) => {
      const unit = posting.unit ?? context.currency;
      const scale = context.scaleOf(unit);
      return {
        account: posting.account,
        name: context.accountName(posting.account),
        debit: nonZeroAmount(posting.debit, scale),
        credit: nonZeroAmount(posting.credit, scale),
        unit,
      };
    }),
    source: entry.source ?? undefined,
    reversalOf: entry.reversalOf ?? undefined,
  };
}

export function compareEntriesNewestFirst(a: Entry, b: Entry): number {
  if (a.date !== b.date) return a.date < b.date ? 1 : -1;
  return b.number - a.number;
}

export interface ToolReportGroup {
  number: string;
  name: string;
  value?: string;
  children?: ToolReportGroup[];
}

export function reportGroupTree(groups: readonly ReportGroup[] | null | undefined, scale: number): ToolReportGroup[] {
  return listOf(groups, "report groups").map((group) => ({
    number: group.number,
    name: group.name,
    value: amount(group.value, scale),
    children: group.children?.length ? reportGroupTree(group.children, scale) : undefined,
  }));
}
