// The files run with bexio and the books faked: what is asked, what is attached where, and what
// stays left after a failure half-way through a file's entries.
import { describe, expect, it } from "vitest";
import type { FileMetadata } from "../accounting/files";
import type { Entry } from "../records/types";
import type { BexioRecord } from "./bexioRead";
import {
  attachedEntriesBySource,
  bexioFileJournalIds,
  bexioFileName,
  filePlacing,
  filesLeft,
  filesToAttach,
  runFilesImport,
  type FilesRunDeps,
} from "./bexioFiles";
import type { TallyKind } from "./importStore";

const data = {
  journal: [
    { id: 10, ref_class: "KbInvoice", ref_id: 1 },
    { id: 11, ref_class: "KbInvoice", ref_id: 1 },
    { id: 20, ref_class: "KbInvoice", ref_id: 2 },
    { id: 30, ref_class: null, ref_id: null },
    { id: 31, ref_class: null, ref_id: null },
    { id: 40, ref_class: "KbBill", ref_id: 9 },
  ],
  manualEntries: [
    { id: 7, entries: [{ id: 30 }, { id: 31 }] },
    { id: 8, entries: [] },
  ],
};
const books: Entry[] = [
  { id: "e1", number: 1, date: "2025-01-10", description: "RE-1", postings: [], source: "import:bexio:api:10" },
  { id: "e2", number: 2, date: "2025-01-11", description: "RE-2", postings: [], source: "import:bexio:api:20" },
  { id: "e3", number: 3, date: "2025-01-12", description: "M", postings: [], source: "import:bexio:api:30" },
];
const built = [
  { ids: [10, 11], source: "import:bexio:api:10" },
  { ids: [20], source: "import:bexio:api:20" },
  { ids: [30, 31], source: "import:bexio:api:30" },
  { ids: [40], source: "import:bexio:api:40" },
];
const placing = filePlacing(data, built as never, books);

const file = (id: number, more: BexioRecord = {}): BexioRecord => ({
  id,
  name: `f${id}.pdf`,
  extension: "pdf",
  mime_type: "application/pdf",
  size_in_bytes: 10,
  is_referenced: true,
  ...more,
});
const usages: Record<number, unknown[]> = {
  1: [
    { ref_class: "invoice", id: 1, document_nr: "RE-1" },
    { ref_class: "invoice", id: 2, document_nr: "RE-2" },
  ],
  2: [{ ref_class: "manual_entry", id: 7, document_nr: "M-7" }],
  3: [{ ref_class: "bill", id: 9, document_nr: "LR-9" }],
  4: [{ ref_class: "invoice", id: 1, document_nr: "RE-1" }],
};

function fakes(options: { failAttachTo?: string; downloadSize?: number } = {}) {
  const asked: string[] = [];
  const attached: [string, string, string][] = [];
  const tally: [TallyKind, unknown][] = [];
  const attachments: { entryId: string; source: string }[] = [];
  const deps: FilesRunDeps = {
    placing,
    usageCache: new Map(),
    getUsage: async (path) => (asked.push(path), usages[Number(path.split("/")[3])]),
    download: async (id) => (asked.push(`download ${id}`), new Uint8Array(options.downloadSize ?? 10)),
    upload: async (blob) =>
      ({ name: blob.name, type: blob.type, size: blob.size, sha256: "0".repeat(64) }) satisfies FileMetadata,
    attach: async (entryId, metadata, source) => {
      if (entryId === options.failAttachTo) throw "common.unreachable";
      attached.push([entryId, metadata.name, source]);
      attachments.push({ entryId, source });
    },
    readAttachments: async () => [...attachments],
    count: (kind, error) => void tally.push([kind, error]),
    setProgress: () => undefined,
    stopped: () => false,
  };
  return { deps, asked, attached, tally, attachments };
}

describe("bexioFileJournalIds and bexioFileName", () => {
  it("finds the lines of documents, of a manual entry, and of a journal line named by id", () => {
    expect(
      bexioFileJournalIds(
        [
          ...usages[1],
          ...usages[2],
          { ref_class: "other", id: 40 },
          { ref_class: "other", id: 8 },
          { ref_class: "offer", id: 99 },
        ],
        data,
      ),
    ).toEqual([10, 11, 20, 30, 31, 40]);
  });

  it.each([
    [{ name: "Quittung", extension: "JPG" }, "Quittung.jpg"],
    [{ name: "Beleg", extension: "" }, "Beleg.pdf"],
    [{ name: "Beleg", extension: ".p/d\\f" }, "Beleg.pdf"],
    [{ name: "Scan.png", extension: "pdf" }, "Scan.png"],
  ])("names %j as %s", (record, name) => {
    expect(bexioFileName(record)).toBe(name);
  });
});

describe("runFilesImport", () => {
  it("attaches a file used by two invoices to both entries and counts it once; an oversized one asks nothing", async () => {
    const run = fakes();
    const unplaced = await runFilesImport([file(1), file(5, { size_in_bytes: 21 * 1024 * 1024 }), file(3)], run.deps);
    expect(run.attached).toEqual([
      ["e1", "f1.pdf", "import:bexio:file:1"],
      ["e2", "f1.pdf", "import:bexio:file:1"],
    ]);
    expect(run.tally.map(([kind]) => kind)).toEqual(["done", "skipped", "skipped"]);
    expect(run.asked).toEqual(["/3.0/files/1/usage", "download 1", "/3.0/files/3/usage"]);
    expect(unplaced).toEqual([{ file: file(3), documents: ["LR-9"] }]);
  });

  it("skips a download that turns out larger than the limit its record gave", async () => {
    const run = fakes({ downloadSize: 20 * 1024 * 1024 + 1 });
    await runFilesImport([file(2)], run.deps);
    expect(run.tally.map(([kind]) => kind)).toEqual(["skipped"]);
    expect(run.attached).toEqual([]);
  });

  it("keeps a file left after a failure between its entries, and attaches the rest on the next run without asking bexio again", async () => {
    const run = fakes({ failAttachTo: "e2" });
    await runFilesImport([file(1)], run.deps);
    expect(run.tally).toEqual([["failed", "common.unreachable"]]);
    const attachedNow = attachedEntriesBySource(run.attachments);
    const record = { files: [file(1)], ...data };
    expect(filesLeft(record, attachedNow, run.deps.usageCache, placing)).toEqual([file(1)]);
    // Without this visit's usage the books alone can't tell: the file counts as attached.
    expect(filesLeft(record, attachedNow, new Map(), placing)).toEqual([]);

    run.asked.length = 0;
    const attachedSecond: string[] = [];
    const attach: FilesRunDeps["attach"] = async (entryId, _metadata, source) => {
      attachedSecond.push(entryId);
      run.attachments.push({ entryId, source });
    };
    await runFilesImport([file(1)], { ...run.deps, attach });
    expect(attachedSecond).toEqual(["e2"]);
    expect(run.asked).toEqual(["download 1"]);
    expect(filesLeft(record, attachedEntriesBySource(run.attachments), run.deps.usageCache, placing)).toEqual([]);
  });

  it("ends the run at a failure that would strike every further file, and refuses an id that is no bexio id", async () => {
    const run = fakes();
    run.deps.getUsage = async () => {
      throw "bexio.rateLimited";
    };
    await expect(runFilesImport([file(1), file(2)], run.deps)).rejects.toBe("bexio.rateLimited");
    const odd = fakes();
    await runFilesImport([file(1, { id: "../1" })], odd.deps);
    expect(odd.tally).toEqual([["failed", "bexio.failed"]]);
    expect(odd.asked).toEqual([]);
  });
});

// What a run would only skip again is not offered again: the step's offer agrees with its tally.
describe("filesToAttach", () => {
  it("offers again neither the files a run skipped for good nor those used by no entry here", async () => {
    const run = fakes();
    const left = [
      file(1),
      file(5, { size_in_bytes: 21 * 1024 * 1024 }),
      file(6, { name: "f6.docx", extension: "docx", mime_type: "application/msword" }),
      file(3),
    ];
    expect(filesToAttach(left, run.deps.usageCache, placing)).toEqual([file(1), file(3)]);
    await runFilesImport(left, run.deps);
    expect(run.tally.map(([kind]) => kind)).toEqual(["done", "skipped", "skipped", "skipped"]);
    expect(
      filesToAttach([file(5, { size_in_bytes: 21 * 1024 * 1024 }), file(3)], run.deps.usageCache, placing),
    ).toEqual([]);
  });
});
