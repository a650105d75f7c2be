// bexio's contacts through the contact import's mapping, checks and duplicate rule: the preview
// counts what is new, already here or has problems; the import sends only the new ones.
import { useMemo } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { useApiGet } from "../core/useApiGet";
import { distinctMappedValues, listKindOfField } from "../crm/importFields";
import { buildImportRows, type ContactImportRow } from "../crm/importRows";
import { runContactImport } from "../crm/importRun";
import { shownValueMappings } from "../crm/importScreen";
import { useCrmLists } from "../crm/useCrmLists";
import { useText } from "../i18n";
import { DetailRow } from "../kit";
import { contactsPaths, lookupListPaths } from "../records/paths";
import type { Contact, ListEntry } from "../records/types";
import type { BexioData } from "./bexioRead";
import { bexioContactColumns, bexioContactRows } from "./contactRows";
import { ImportStepFooter, ImportTallyLine } from "./ImportStepParts";
import { bexioImportStore, type ImportRunner } from "./importStore";

export interface StepProps {
  read: BexioData;
  runner: ImportRunner;
  onNext: () => void;
}

const isFresh = (row: ContactImportRow) => row.problems.length === 0 && row.duplicateOf === undefined;

export function ContactsStep({ read, runner, onNext }: StepProps) {
  const t = useText();
  const contacts = useApiGet<Contact[]>(contactsPaths.list());
  const lists = useCrmLists();
  const { groups, industries, salutations, titles } = lists;
  const importLists = useMemo(
    () => ({ groups, industries, salutations, titles }),
    [groups, industries, salutations, titles],
  );
  const sheet = useMemo(
    () =>
      bexioContactRows(read.contacts, {
        salutations: read.salutations,
        titles: read.titles,
        groups: read.contactGroups,
        countries: read.countries,
        languages: read.languages,
      }),
    [read],
  );
  const distinct = useMemo(() => distinctMappedValues(sheet, bexioContactColumns), [sheet]);
  // Built only once the contacts and the four lists are in and none failed: before, every
  // salutation, title and group would look new and be created a second time.
  const dataIn =
    contacts.data !== undefined && lists.loaded && contacts.error === undefined && lists.error === undefined;
  const rows = useMemo(
    () =>
      dataIn && contacts.data
        ? buildImportRows(
            sheet,
            bexioContactColumns,
            shownValueMappings(distinct, importLists, {}),
            { defaultType: "guess" },
            contacts.data,
          )
        : undefined,
    [dataIn, sheet, distinct, importLists, contacts.data],
  );
  const fresh = rows?.filter(isFresh) ?? [];

  const importContacts = () =>
    runner.run("contacts", async (run) => {
      await runContactImport(fresh, {
        createEntry: (entry) =>
          apiRequest<ListEntry>("POST", lookupListPaths(listKindOfField[entry.target]).list(), { name: entry.name }),
        reloadLists: (kinds) => kinds.forEach(lists.reload),
        rebuild: (created) =>
          buildImportRows(
            sheet,
            bexioContactColumns,
            shownValueMappings(distinct, importLists, created),
            { defaultType: "guess" },
            [],
          ),
        createContact: (contact) => apiRequest<Contact>("POST", contactsPaths.list(), contact),
        onOutcome: (_line, outcome) => (outcome.done ? run.count("done") : run.count("failed", outcome.error)),
        onProgress: ({ done, of }) => run.setProgress(done, of),
        stopped: run.stopped,
      });
      contacts.reload();
    });

  // Read again after a run, the contacts it imported are here too: said so, the count agrees with the tally's.
  const importedNow = bexioImportStore((state) =>
    state.running !== undefined ? 0 : (state.tallies.contacts?.done ?? 0),
  );
  const alreadyHere = (count: number) =>
    importedNow > 0
      ? t("bexioImport.contacts.alreadyWithImported", { here: count, imported: importedNow })
      : String(count);

  return (
    <div className="space-y-3">
      <ErrorNotice error={contacts.error ?? lists.error} />
      {rows ? (
        <dl className="grid grid-cols-[max-content_1fr] gap-x-4 gap-y-1" data-testid="bexio-contact-counts">
          <DetailRow label={t("bexioImport.contacts.inBexio")} value={String(read.contacts.length)} />
          <DetailRow label={t("bexioImport.contacts.fresh")} value={String(fresh.length)} />
          <DetailRow
            label={t("bexioImport.contacts.duplicates")}
            value={alreadyHere(rows.filter((row) => row.duplicateOf !== undefined).length)}
          />
          <DetailRow
            label={t("bexioImport.contacts.problems")}
            value={String(rows.filter((row) => row.problems.length > 0).length)}
          />
        </dl>
      ) : (
        contacts.error === undefined &&
        lists.error === undefined && <p className="text-sm text-slate-500">{t("common.loading")}</p>
      )}
      <p className="text-sm text-slate-600">{t("bexioImport.contacts.help")}</p>
      <ImportTallyLine step="contacts" />
      <ImportStepFooter
        runner={runner}
        importLabel={t("bexioImport.contacts.import", {}, fresh.length)}
        canImport={fresh.length > 0}
        onImport={rows ? () => void importContacts() : undefined}
        onNext={onNext}
      />
    </div>
  );
}
