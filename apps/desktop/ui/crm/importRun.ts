// One import run: the lookup entries the lines need, created first and each once, then one new
// contact per line, whatever became of the lines before it.
import type { LookupList } from "../records/paths";
import type { Contact, ListEntry } from "../records/types";
import { listKindOfField } from "./importFields";
import type { ContactImportRow, ImportContact, NewListEntry } from "./importRows";
import { entriesToCreate, type ImportOutcome } from "./importScreen";
import type { ValueMappings } from "./importValues";

export interface ImportProgress {
  done: number;
  of: number;
}

export interface ImportRunSteps {
  createEntry: (entry: NewListEntry) => Promise<ListEntry>;
  /** Called once the entries are made or one failed, with every list that had entries to create. */
  reloadLists: (lists: LookupList[]) => void;
  /** All data rows built again, in order, with the new entries' ids as the meanings of their names. */
  rebuild: (created: ValueMappings) => readonly ContactImportRow[];
  createContact: (contact: ImportContact) => Promise<Contact>;
  onOutcome: (line: number, outcome: ImportOutcome) => void;
  onProgress: (progress: ImportProgress) => void;
  /** Asked before each contact; once it answers true no further contact is sent. */
  stopped?: () => boolean;
}

/** Imports the given lines; a failed entry is thrown before any contact is sent. */
export async function runContactImport(given: readonly ContactImportRow[], steps: ImportRunSteps): Promise<void> {
  const entries = entriesToCreate(given);
  const created: ValueMappings = {};
  try {
    for (const entry of entries) {
      const made = await steps.createEntry(entry);
      created[entry.target] = { ...created[entry.target], [entry.name]: made.id };
    }
  } finally {
    steps.reloadLists([...new Set(entries.map((entry) => listKindOfField[entry.target]))]);
  }
  const rebuilt = steps.rebuild(created);
  steps.onProgress({ done: 0, of: given.length });
  for (const [index, row] of given.entries()) {
    if (steps.stopped?.()) return;
    const contact = rebuilt[row.line - 2]?.contact ?? row.contact;
    try {
      const saved = await steps.createContact(contact);
      steps.onOutcome(row.line, { done: true, number: saved.number });
    } catch (error) {
      steps.onOutcome(row.line, { done: false, error });
    }
    steps.onProgress({ done: index + 1, of: given.length });
  }
}
