// Asking the service for the drafts of due recurring invoices, strictly one call after another.
import { apiRequest } from "../core/api";
import { recurringPaths } from "../records/paths";
import type { RecurringGenerated } from "../records/types";

/**
 * Makes every due draft of one template: the service answers in batches until it has no more.
 * Each batch is told as it comes, so that a failure after some batches still knows what was made.
 */
export async function generateDueDrafts(
  id: string,
  onBatch: (made: number) => void = () => undefined,
): Promise<number> {
  let made = 0;
  for (;;) {
    const answer = await apiRequest<RecurringGenerated>("POST", recurringPaths.generate(id));
    made += answer.invoices.length;
    onBatch(answer.invoices.length);
    if (!answer.more) return made;
  }
}

export interface DraftRun {
  made: number;
  /** The failure that stopped the run; the drafts counted in `made` were made before it. */
  failure?: unknown;
}

/** The due drafts of the templates in the given order; the first failure stops the run. */
export async function makeDueDrafts(ids: readonly string[]): Promise<DraftRun> {
  let made = 0;
  try {
    for (const id of ids) await generateDueDrafts(id, (batch) => (made += batch));
  } catch (failure) {
    return { made, failure };
  }
  return { made };
}
