// bexio's supporting files placed on the entries booked for the documents that use them: which
// files are left, which journal lines a file's usages point to, and the run that downloads,
// stores and attaches them one after the other at bexio's pace.
import { attachmentTypes, fileMimeType, maxAttachmentSize, type FileMetadata } from "../accounting/files";
import { keptUntilSignOut } from "../base/signOut";
import type { Attachment, Entry } from "../records/types";
import type { BexioData, BexioRecord } from "./bexioRead";
import type { TallyKind, UnplacedFile } from "./importStore";
import { isAbortingImportError } from "./importStore";
import type { JournalImportEntry } from "./journalEntries";

export const bexioFileSource = (id: unknown) => `import:bexio:file:${String(id)}`;

/** The name to store a bexio file under: its own when it has an extension, else one added from bexio's. */
export function bexioFileName(file: BexioRecord): string {
  const name = String(file.name ?? "");
  if (name.includes(".")) return name;
  const extension = String(file.extension ?? "")
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "");
  return `${name}.${extension || "pdf"}`;
}

/** Only a bexio id of digits goes into a request path; anything else is refused before asking. */
function checkedFileId(id: unknown): string {
  const text = String(id ?? "");
  if (!/^\d{1,15}$/.test(text)) throw "bexio.failed";
  return text;
}

const USAGE_CLASSES: Readonly<Record<string, string>> = {
  invoice: "KbInvoice",
  credit_voucher: "KbCreditVoucher",
  bill: "KbBill",
};

/** Where a usage may point in bexio's journal: built once per journal, then asked per file. */
export interface JournalLineIndex {
  /** ref_class + ":" + ref_id → the ids of the lines booked for that document. */
  byDocument: Map<string, number[]>;
  /** Manual entry id → the ids of its lines. */
  manual: Map<string, number[]>;
  lineIds: Set<number>;
}

/** Lines indexed between two pauses when the index is built in turns of the page. */
const INDEX_SLICE = 5_000;

/** Fills the index, pausing (a yield) after each slice of lines. */
function* lineIndexing(data: Pick<BexioData, "journal" | "manualEntries">, index: JournalLineIndex): Generator<void> {
  let count = 0;
  for (const line of data.journal) {
    const id = Number(line.id);
    index.lineIds.add(id);
    if (line.ref_class !== null && line.ref_class !== undefined) {
      const key = `${String(line.ref_class)}:${String(line.ref_id)}`;
      const ids = index.byDocument.get(key);
      if (ids) ids.push(id);
      else index.byDocument.set(key, [id]);
    }
    if (++count % INDEX_SLICE === 0) yield;
  }
  for (const entry of data.manualEntries) {
    const lines = Array.isArray(entry.entries) ? (entry.entries as BexioRecord[]) : [];
    index.manual.set(
      String(entry.id),
      lines.map((line) => Number(line.id)),
    );
  }
}

const emptyLineIndex = (): JournalLineIndex => ({ byDocument: new Map(), manual: new Map(), lineIds: new Set() });

function drain(steps: Generator<void>): void {
  for (let step = steps.next(); !step.done; step = steps.next());
}

export function journalLineIndex(data: Pick<BexioData, "journal" | "manualEntries">): JournalLineIndex {
  const index = emptyLineIndex();
  drain(lineIndexing(data, index));
  return index;
}

/** The journal line ids behind a file's usages, distinct and ascending. */
function journalIdsOfUsages(usages: readonly unknown[], index: JournalLineIndex): number[] {
  const found = new Set<number>();
  for (const usage of usages as BexioRecord[]) {
    const id = String(usage?.id);
    const journalClass = USAGE_CLASSES[String(usage?.ref_class)];
    const ofDocument = journalClass ? index.byDocument.get(`${journalClass}:${id}`) : undefined;
    const ofManual = index.manual.get(id);
    const ids =
      ofDocument ?? (ofManual && ofManual.length > 0 ? ofManual : index.lineIds.has(Number(id)) ? [Number(id)] : []);
    ids.forEach((lineId) => found.add(lineId));
  }
  return [...found].sort((a, b) => a - b);
}

/** The bexio journal line ids behind a file's usages, distinct and ascending. */
export const bexioFileJournalIds = (usages: readonly unknown[], data: Pick<BexioData, "journal" | "manualEntries">) =>
  journalIdsOfUsages(usages, journalLineIndex(data));

/** The documents a file's usages name, for finding its entry by hand. */
const usageDocuments = (usages: readonly unknown[]) =>
  (usages as BexioRecord[]).map((usage) => String(usage?.document_nr ?? "").trim()).filter((nr) => nr !== "");

/** The journal's side of the placing. */
interface JournalSide {
  /** Where the usages point in bexio's journal. */
  lines: JournalLineIndex;
  /** bexio journal line id → the source of the built entry that holds it. */
  sourceOfLine: Map<number, string>;
}

export interface FilePlacing {
  /** Indexed on first use: only a file whose usages are known asks, so the step opens without it. */
  journal: () => JournalSide;
  /** Indexes it in turns of the page, for a run about to ask. */
  prepareJournal: () => Promise<void>;
  /** The books' entries by source. */
  bookedBySource: Map<string, Entry>;
  /** How many of the built entries the books hold. */
  entriesFound: number;
}

// The journal's side of the placing, for the journal read and built last: the same while the
// user stays signed in, whenever the step is drawn or opened again.
let keptJournalSide: { data: unknown; built: unknown; side: JournalSide } | undefined;
let sideForgotten = 0;
keptUntilSignOut({
  forget: () => {
    keptJournalSide = undefined;
    sideForgotten += 1;
  },
});

type JournalData = Pick<BexioData, "journal" | "manualEntries">;

function* sideBuilding(data: JournalData, built: readonly JournalImportEntry[], side: JournalSide): Generator<void> {
  yield* lineIndexing(data, side.lines);
  let count = 0;
  for (const entry of built) {
    for (const id of entry.ids) side.sourceOfLine.set(id, entry.source);
    if (++count % INDEX_SLICE === 0) yield;
  }
}

const keptSide = (data: JournalData, built: readonly JournalImportEntry[]) =>
  keptJournalSide?.data === data && keptJournalSide.built === built ? keptJournalSide.side : undefined;

const emptySide = (): JournalSide => ({ lines: emptyLineIndex(), sourceOfLine: new Map() });

function journalSide(data: JournalData, built: readonly JournalImportEntry[]): JournalSide {
  const kept = keptSide(data, built);
  if (kept) return kept;
  const side = emptySide();
  drain(sideBuilding(data, built, side));
  keptJournalSide = { data, built, side };
  return side;
}

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The same side, built with a turn of the page after each slice; nothing is kept past a sign-out meanwhile. */
async function prepareJournalSide(data: JournalData, built: readonly JournalImportEntry[]): Promise<void> {
  if (keptSide(data, built)) return;
  const forgotten = sideForgotten;
  const side = emptySide();
  const steps = sideBuilding(data, built, side);
  for (let step = steps.next(); !step.done; step = steps.next()) await nextTurn();
  if (forgotten === sideForgotten && !keptSide(data, built)) keptJournalSide = { data, built, side };
}

// The books' entries by source, for the books read last: a step opened again reads them again,
// and while nothing was booked the answer gives the same list (see useJournalBasis).
let keptBooks: { books: readonly Entry[]; bySource: Map<string, Entry> } | undefined;
keptUntilSignOut({ forget: () => (keptBooks = undefined) });

function bookedBySourceOf(books: readonly Entry[]): Map<string, Entry> {
  if (keptBooks?.books === books) return keptBooks.bySource;
  const bySource = new Map<string, Entry>();
  for (const entry of books) if (entry.source) bySource.set(entry.source, entry);
  keptBooks = { books, bySource };
  return bySource;
}

// How many built entries are booked, for the journal and books seen last.
let keptFound: { built: unknown; bySource: unknown; count: number } | undefined;
keptUntilSignOut({ forget: () => (keptFound = undefined) });

function entriesFoundIn(built: readonly JournalImportEntry[], bySource: Map<string, Entry>): number {
  if (keptFound?.built === built && keptFound.bySource === bySource) return keptFound.count;
  let count = 0;
  for (const entry of built) if (bySource.has(entry.source)) count += 1;
  keptFound = { built, bySource, count };
  return count;
}

export function filePlacing(
  data: Pick<BexioData, "journal" | "manualEntries">,
  built: readonly JournalImportEntry[],
  books: readonly Entry[],
): FilePlacing {
  const bookedBySource = bookedBySourceOf(books);
  return {
    journal: () => journalSide(data, built),
    prepareJournal: () => prepareJournalSide(data, built),
    bookedBySource,
    entriesFound: entriesFoundIn(built, bookedBySource),
  };
}

/** The books' entries that a file belongs on, each once. */
export function entriesOfFile(usages: readonly unknown[], placing: FilePlacing): Entry[] {
  const entries = new Map<string, Entry>();
  const { lines, sourceOfLine } = placing.journal();
  for (const id of journalIdsOfUsages(usages, lines)) {
    const source = sourceOfLine.get(id);
    const entry = source === undefined ? undefined : placing.bookedBySource.get(source);
    if (entry) entries.set(entry.id, entry);
  }
  return [...entries.values()];
}

/** The entry ids holding an attachment of each source. */
export function attachedEntriesBySource(
  attachments: readonly Pick<Attachment, "entryId" | "source">[],
): Map<string, Set<string>> {
  const bySource = new Map<string, Set<string>>();
  for (const attachment of attachments) {
    if (!attachment.source) continue;
    bySource.set(attachment.source, (bySource.get(attachment.source) ?? new Set()).add(attachment.entryId));
  }
  return bySource;
}

export const filesInUse = (data: Pick<BexioData, "files">) => data.files.filter((file) => file.is_referenced === true);

/**
 * The files still to attach: those whose source no attachment carries, and those whose usage this
 * visit knows and whose entries are not all attached yet (a run that failed half-way through one).
 */
export function filesLeft(
  data: Pick<BexioData, "files">,
  attached: Map<string, Set<string>>,
  usageCache: ReadonlyMap<string, unknown[]>,
  placing: FilePlacing | undefined,
): BexioRecord[] {
  return filesInUse(data).filter((file) => {
    const holders = attached.get(bexioFileSource(file.id));
    if (!holders) return true;
    const usages = usageCache.get(String(file.id));
    if (!usages || !placing) return false;
    return entriesOfFile(usages, placing).some((entry) => !holders.has(entry.id));
  });
}

const acceptedType = (type: string) => (attachmentTypes as readonly string[]).includes(type);

/** Whether a file can go to the store at all: a run skips it whatever the books hold. */
function storable(record: BexioRecord): boolean {
  const type = fileMimeType({ name: bexioFileName(record), type: String(record.mime_type ?? "") });
  return Number(record.size_in_bytes) <= maxAttachmentSize && acceptedType(type);
}

/**
 * Of the files left, those a run can attach: storable ones not already known (from an earlier
 * run's look-up) to be used by no entry here. Offering the others again would only skip them again.
 */
export function filesToAttach(
  left: readonly BexioRecord[],
  usageCache: ReadonlyMap<string, unknown[]>,
  placing: FilePlacing | undefined,
): BexioRecord[] {
  return left.filter((file) => {
    if (!storable(file)) return false;
    const usages = usageCache.get(String(file.id));
    return !usages || !placing || entriesOfFile(usages, placing).length > 0;
  });
}

export const filesMinutes = (left: number) => Math.max(1, Math.ceil((left * 2.2) / 60));

/** What the run needs from outside: bexio, the file store and the books. */
export interface FilesRunDeps {
  placing: FilePlacing;
  usageCache: Map<string, unknown[]>;
  getUsage: (path: string) => Promise<unknown>;
  /** The bytes of the bexio file of this id. */
  download: (id: string) => Promise<Uint8Array>;
  upload: (file: File) => Promise<FileMetadata>;
  attach: (entryId: string, metadata: FileMetadata, source: string) => Promise<void>;
  readAttachments: () => Promise<Pick<Attachment, "entryId" | "source">[]>;
  count: (kind: TallyKind, error?: unknown) => void;
  setProgress: (done: number, of: number) => void;
  stopped: () => boolean;
}

/** The file's bytes as a file named for the store; a download above the limit is not kept. */
async function downloadedFile(
  record: BexioRecord,
  type: string,
  download: FilesRunDeps["download"],
): Promise<File | undefined> {
  const bytes = await download(checkedFileId(record.id));
  if (bytes.length > maxAttachmentSize) return undefined;
  return new File([bytes as Uint8Array<ArrayBuffer>], bexioFileName(record), { type });
}

async function usagesOf(record: BexioRecord, deps: FilesRunDeps): Promise<unknown[]> {
  const key = String(record.id);
  const cached = deps.usageCache.get(key);
  if (cached) return cached;
  const answer = await deps.getUsage(`/3.0/files/${checkedFileId(record.id)}/usage`);
  const usages = Array.isArray(answer) ? answer : [];
  deps.usageCache.set(key, usages);
  return usages;
}

/** One file: skipped, unplaced, already there or attached to each of its entries that lacks it. */
async function placeFile(
  record: BexioRecord,
  attached: Map<string, Set<string>>,
  unplaced: UnplacedFile[],
  deps: FilesRunDeps,
): Promise<void> {
  if (!storable(record)) return deps.count("skipped");
  const type = fileMimeType({ name: bexioFileName(record), type: String(record.mime_type ?? "") });
  const usages = await usagesOf(record, deps);
  const entries = entriesOfFile(usages, deps.placing);
  if (entries.length === 0) {
    unplaced.push({ file: record, documents: usageDocuments(usages) });
    return deps.count("skipped");
  }
  const source = bexioFileSource(record.id);
  const holders = attached.get(source) ?? new Set<string>();
  const missing = entries.filter((entry) => !holders.has(entry.id));
  if (missing.length === 0) return deps.count("already");
  const file = await downloadedFile(record, type, deps.download);
  if (!file) return deps.count("skipped");
  const metadata = await deps.upload(file);
  for (const entry of missing) await deps.attach(entry.id, metadata, source);
  deps.count("done");
}

/**
 * Attaches every file left, in bexio's order; answers the files no entry was found for. A failure
 * that would strike every further file ends the run (and is thrown); any other counts one failure.
 */
export async function runFilesImport(left: readonly BexioRecord[], deps: FilesRunDeps): Promise<UnplacedFile[]> {
  const attached = attachedEntriesBySource(await deps.readAttachments());
  await deps.placing.prepareJournal();
  const unplaced: UnplacedFile[] = [];
  for (const [index, record] of left.entries()) {
    if (deps.stopped()) break;
    deps.setProgress(index, left.length);
    try {
      await placeFile(record, attached, unplaced, deps);
    } catch (failure) {
      if (isAbortingImportError(failure)) throw failure;
      deps.count("failed", failure);
    }
  }
  return unplaced;
}

/** Attaching by hand: the file downloaded, stored and put on the picked entry. */
export async function attachFileByHand(
  record: BexioRecord,
  entryId: string,
  deps: Pick<FilesRunDeps, "download" | "upload" | "attach">,
): Promise<void> {
  const type = fileMimeType({ name: bexioFileName(record), type: String(record.mime_type ?? "") });
  const file = await downloadedFile(record, type, deps.download);
  if (!file) throw "accounting.fileTooLarge";
  await deps.attach(entryId, await deps.upload(file), bexioFileSource(record.id));
}
