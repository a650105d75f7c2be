// Asking the service for the drafts of due recurring invoices, strictly one call after another.
import { apiRequest } from "../core/api";
import { recurringPaths } from "../records/paths";
import type { RecurringGenerated } from "../records/types";

/** Counts each batch as it comes, so that a failure after some batches still knows what was made. */
async function generateCounting(id: string, tally: { made: number }): Promise<void> {
  for (;;) {
    const answer = await apiRequest<RecurringGenerated>("POST", recurringPaths.generate(id));
    tally.made += answer.invoices.length;
    if (!answer.more) return;
  }
}

/** Makes every due draft of one template: the service answers in batches until it has no more. */
export async function generateDueDrafts(id: string): Promise<number> {
  const tally = { made: 0 };
  await generateCounting(id, tally);
  return tally.made;
}

export interface DraftRun {
  made: number;
  /** The failure that stopped the run; the drafts counted in `made` were made before it. */
  failure?: unknown;
}

/** The due drafts of the templates in the given order; the first failure stops the run. */
export async function makeDueDrafts(ids: readonly string[]): Promise<DraftRun> {
  const tally = { made: 0 };
  try {
    for (const id of ids) await generateCounting(id, tally);
  } catch (failure) {
    return { made: tally.made, failure };
  }
  return { made: tally.made };
}
