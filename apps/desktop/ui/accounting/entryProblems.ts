// The problems of a manual entry as the form shows them: the date's at once, the others after
// the first attempt to book, each in words with its line.
import { formatScaled } from "../core/format";
import type { Translate } from "../i18n";
import type { EntryProblem, EntryProblemFound } from "./entryCheck";
import type { ScaleOf } from "./scale";

const DATE_PROBLEMS: readonly EntryProblem[] = ["noFiscalYear", "yearClosed"];

export const isDateProblem = (problem: EntryProblemFound) => DATE_PROBLEMS.includes(problem.code);

/** Before the first attempt only the date's problems show; after it all of them. */
export function shownProblems(problems: readonly EntryProblemFound[], tried: boolean): EntryProblemFound[] {
  return tried ? [...problems] : problems.filter(isDateProblem);
}

export interface ProblemWording {
  t: Translate;
  currency: string;
  scaleOf: ScaleOf;
  locale: string;
}

export function problemText(problem: EntryProblemFound, { t, currency, scaleOf, locale }: ProblemWording): string {
  const difference = problem.difference ?? 0;
  const unit = problem.unit ?? currency;
  const text = t(`accounting.manualEntry.problems.${problem.code}`, {
    account: problem.account ?? "",
    unit,
    currency,
    difference: formatScaled(Math.abs(difference), scaleOf(unit), locale),
    side: t(difference > 0 ? "accounting.manualEntry.moreDebit" : "accounting.manualEntry.moreCredit"),
  });
  return problem.line === undefined
    ? text
    : `${t("accounting.manualEntry.lineNo", { line: problem.line + 1 })} · ${text}`;
}
