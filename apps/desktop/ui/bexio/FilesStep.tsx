// bexio's supporting files attached to the entries booked for the documents that use them; the
// files no entry was found for are listed, to attach by hand to an entry picked from the journal.
import { useMemo, useState } from "react";
import { apiRequest } from "../core/api";
import { errorText } from "../core/errorText";
import { useText } from "../i18n";
import { useFormatLocale } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { EntryPicker } from "../accounting/EntryPicker";
import { attachFile, uploadFile } from "../accounting/files";
import { Badge, DetailRow, secondaryButton } from "../kit";
import { attachmentsPath } from "../records/paths";
import type { Attachment } from "../records/types";
import { bexioDownloadFile, bexioGet } from "./bexioRead";
import {
  attachedEntriesBySource,
  attachFileByHand,
  bexioFileName,
  filePlacing,
  filesInUse,
  filesLeft,
  filesMinutes,
  filesToAttach,
  runFilesImport,
  type FilesRunDeps,
} from "./bexioFiles";
import type { StepProps } from "./ContactsStep";
import { ImportStepFooter, ImportTallyLine } from "./ImportStepParts";
import { bexioImportStore, fileUsageCache, type UnplacedFile } from "./importStore";
import { JournalExportInput } from "./JournalExportInput";
import { useJournalBasis, useJournalResult } from "./useJournalBasis";

const bexioFiles = { download: bexioDownloadFile, upload: uploadFile, attach: attachFile };

function setUnplaced(index: number, change: Partial<UnplacedFile>): void {
  bexioImportStore.setState((state) => ({
    unplaced: state.unplaced.map((item, at) => (at === index ? { ...item, ...change } : item)),
  }));
}

function UnplacedList({ running, loc, onAttached }: { running: boolean; loc: string; onAttached: () => void }) {
  const t = useText();
  const unplaced = bexioImportStore((state) => state.unplaced);
  const [picking, setPicking] = useState<number>();
  const [busy, setBusy] = useState(false);
  if (unplaced.length === 0) return null;

  const attachTo = async (index: number, entryId: string) => {
    setBusy(true);
    try {
      await attachFileByHand(unplaced[index].file, entryId, bexioFiles);
      setUnplaced(index, { attached: true, error: undefined });
      setPicking(undefined);
      onAttached();
    } catch (failure) {
      setUnplaced(index, { error: failure });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="space-y-2 text-sm">
      <p>{t("bexioImport.files.unplaced", {}, unplaced.length)}</p>
      <ul className="space-y-2" data-testid="bexio-unplaced">
        {unplaced.map((item, index) => (
          <li key={String(item.file.id)} className="rounded border border-slate-200 p-2">
            <div className="flex items-center gap-3">
              <span className="font-medium">{bexioFileName(item.file)}</span>
              <span className="text-slate-500">{item.documents.join(", ")}</span>
              <span className="ml-auto">
                {item.attached ? (
                  <Badge tone="green">{t("bexioImport.files.attachedByHand")}</Badge>
                ) : (
                  picking !== index && (
                    <button
                      type="button"
                      className={secondaryButton}
                      disabled={running}
                      onClick={() => setPicking(index)}
                    >
                      {t("bexioImport.files.attachTo")}
                    </button>
                  )
                )}
              </span>
            </div>
            {item.error !== undefined && <p className="text-red-700">{errorText(item.error, t)}</p>}
            {picking === index && (
              <EntryPicker
                initialQuery={item.documents.join(" ")}
                action={t("bexioImport.files.attachHere")}
                busy={busy}
                loc={loc}
                onPick={(entry) => void attachTo(index, entry.id)}
                onCancel={() => setPicking(undefined)}
              />
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function FilesStep({ read, runner, onNext }: StepProps) {
  const t = useText();
  const loc = useFormatLocale();
  const basis = useJournalBasis();
  const attachments = useApiGet<Pick<Attachment, "entryId" | "source">[]>(attachmentsPath(), { sameWhenAlike: true });
  const built = useJournalResult(basis, read, "");
  const placing = useMemo(
    () => (built && basis.entries ? filePlacing(read, built.entries, basis.entries) : undefined),
    [read, built, basis.entries],
  );
  const entriesFound = placing?.entriesFound ?? 0;
  const attached = useMemo(() => attachedEntriesBySource(attachments.data ?? []), [attachments.data]);
  // The usage cache grows only while a run goes on: its end is a change of what is left.
  const left = useMemo(
    () => (attachments.data ? filesLeft(read, attached, fileUsageCache, placing) : []),
    [attachments.data, read, attached, placing, runner.running],
  );
  const attachable = useMemo(() => filesToAttach(left, fileUsageCache, placing), [left, placing]);
  const loaded = basis.loaded && attachments.data !== undefined;
  const clean = built !== undefined && built.problems.length === 0;

  const importFiles = () =>
    runner.run("files", async (run) => {
      if (!placing) return;
      const deps: FilesRunDeps = {
        placing,
        usageCache: fileUsageCache,
        getUsage: bexioGet,
        ...bexioFiles,
        readAttachments: () => apiRequest("GET", attachmentsPath()),
        count: run.count,
        setProgress: run.setProgress,
        stopped: run.stopped,
      };
      const unplaced = await runFilesImport(attachable, deps);
      if (run.current()) bexioImportStore.setState({ unplaced });
      attachments.reload();
    });

  const loadError = basis.error ?? attachments.error;
  return (
    <div className="space-y-3">
      {loadError !== undefined && <p className="text-sm text-red-700">{errorText(loadError, t)}</p>}
      {!loaded && loadError === undefined && <p className="text-sm text-slate-500">{t("common.loading")}</p>}
      {basis.sheetMode && (
        <div className="space-y-2">
          <p className="text-sm">{t("bexioImport.files.fromFile")}</p>
          <JournalExportInput disabled={runner.running} />
          {built && !clean && <p className="text-sm text-red-700">{t("bexioImport.files.exportProblems")}</p>}
          {clean && entriesFound === 0 && <p className="text-sm text-red-700">{t("bexioImport.files.exportOther")}</p>}
        </div>
      )}
      {loaded && (
        <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1" data-testid="bexio-files-counts">
          <DetailRow label={t("bexioImport.files.inUse")} value={String(filesInUse(read).length)} />
          <DetailRow label={t("bexioImport.files.left")} value={String(left.length)} />
          {built && (
            <DetailRow
              label={t("bexioImport.files.entriesFound")}
              value={`${entriesFound} / ${built.entries.length}`}
            />
          )}
        </dl>
      )}
      {loaded && attachable.length > 0 && (
        <p className="text-sm text-slate-600">
          {t("bexioImport.files.time", { minutes: filesMinutes(attachable.length) })}
        </p>
      )}
      {loaded && left.length > 0 && attachable.length === 0 && (
        <p className="text-sm text-slate-600">{t("bexioImport.files.noneAttachable")}</p>
      )}
      <ImportTallyLine step="files" />
      <UnplacedList running={runner.running} loc={loc} onAttached={attachments.reload} />
      <ImportStepFooter
        runner={runner}
        importLabel={t("bexioImport.files.import", {}, attachable.length)}
        canImport={clean && entriesFound > 0 && attachable.length > 0}
        onImport={loaded && attachable.length > 0 ? () => void importFiles() : undefined}
        onNext={onNext}
      />
    </div>
  );
}
