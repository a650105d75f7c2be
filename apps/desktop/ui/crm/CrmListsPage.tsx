// The lookup lists that classify contacts, and the relation types named from both sides.
import { collator } from "../core/format";
import { useMemo, useState, type ReactNode } from "react";
import { Link } from "react-router";
import { Check, Pencil, Trash2, X } from "lucide-react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { enterSubmitsNothing } from "../core/focusNext";
import { useFormatLocale } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useRunAndReload } from "../core/useRunAndReload";
import { useText } from "../i18n";
import { inputClass, secondaryButton, Section } from "../kit";
import { lookupListPaths, relationTypesPaths, type LookupList } from "../records/paths";
import type { ListEntry, RelationType } from "../records/types";
import { contactListPath } from "../screenPaths/crm";
import { LOOKUP_LISTS, useCrmLists } from "./useCrmLists";

export function CrmListsPage() {
  const t = useText();
  const lists = useCrmLists();
  return (
    <div className="space-y-4 p-6" data-testid="crm-lists">
      <Link to={contactListPath()} className="text-sm underline">
        {t("crm.back")}
      </Link>
      <h1 className="text-xl font-semibold">{t("crm.lists.title")}</h1>
      <p className="text-sm text-slate-600">{t("crm.lists.help")}</p>
      <ErrorNotice error={lists.error} />
      <div className="grid gap-4 lg:grid-cols-2">
        {LOOKUP_LISTS.map((kind) => (
          <LookupListEditor key={kind} kind={kind} entries={lists[kind]} reload={() => lists.reload(kind)} />
        ))}
        <RelationTypesEditor />
      </div>
    </div>
  );
}

function IconButton({
  title,
  onClick,
  children,
  submit,
}: {
  title: string;
  onClick?: () => void;
  children: ReactNode;
  submit?: boolean;
}) {
  return (
    <button
      type={submit ? "submit" : "button"}
      title={title}
      aria-label={title}
      onClick={onClick}
      className="rounded p-1 hover:bg-slate-100"
    >
      {children}
    </button>
  );
}

interface Row {
  id: string;
  names: string[];
  revision: number;
}

interface EditableListProps {
  title: string;
  help?: string;
  rows: Row[];
  placeholders: string[];
  /** Whether the typed names may be sent. */
  complete: (names: string[]) => boolean;
  onAdd: (names: string[]) => Promise<unknown>;
  onRename: (row: Row, names: string[]) => Promise<unknown>;
  onDelete: (row: Row) => Promise<unknown>;
  reload: () => void;
}

/** A list of named entries with rename, delete at once and an add row; shared by both editors. */
function EditableList({
  title,
  help,
  rows,
  placeholders,
  complete,
  onAdd,
  onRename,
  onDelete,
  reload,
}: EditableListProps) {
  const t = useText();
  const { error, setError, run } = useRunAndReload(reload);
  const blank = placeholders.map(() => "");
  const [adding, setAdding] = useState(blank);
  const [renaming, setRenaming] = useState<{ row: Row; names: string[] }>();
  // Enter adds or renames only where one name is all there is to type.
  const onKeyDown = placeholders.length > 1 ? enterSubmitsNothing : undefined;

  const field = (names: string[], set: (names: string[]) => void, index: number, autoFocus = false) => (
    <input
      key={index}
      autoFocus={autoFocus}
      className={inputClass}
      placeholder={placeholders[index] || undefined}
      // A list of one name per entry shows no example: the list's own title names its field.
      aria-label={placeholders[index] ? undefined : title}
      value={names[index]}
      onChange={(event) => set(names.map((name, at) => (at === index ? event.target.value : name)))}
    />
  );
  const reloadAfterError = () => {
    setError(undefined);
    setRenaming(undefined);
    reload();
  };

  return (
    <Section title={title}>
      {help && <p className="mb-2 text-sm text-slate-600">{help}</p>}
      {rows.length === 0 && <p className="text-sm text-slate-500">{t("common.empty")}</p>}
      <ul className="space-y-1">
        {rows.map((row) =>
          renaming?.row.id === row.id ? (
            <li key={row.id}>
              <form
                className="flex items-center gap-2"
                onKeyDown={onKeyDown}
                onSubmit={(event) => {
                  event.preventDefault();
                  void run(() => onRename(renaming.row, renaming.names)).then((done) => done && setRenaming(undefined));
                }}
              >
                {renaming.names.map((_, index) =>
                  field(renaming.names, (names) => setRenaming({ row: renaming.row, names }), index, index === 0),
                )}
                <IconButton title={t("common.save")} submit>
                  <Check size={16} aria-hidden />
                </IconButton>
                <IconButton title={t("common.cancel")} onClick={() => setRenaming(undefined)}>
                  <X size={16} aria-hidden />
                </IconButton>
              </form>
            </li>
          ) : (
            <li key={row.id} className="flex items-center gap-2" data-testid="list-entry">
              <span>{row.names[0]}</span>
              {row.names.slice(1).map((name) => (
                <span key={name} className="text-slate-400">
                  {name}
                </span>
              ))}
              <span className="ml-auto flex">
                <IconButton title={t("crm.lists.rename")} onClick={() => setRenaming({ row, names: [...row.names] })}>
                  <Pencil size={14} aria-hidden />
                </IconButton>
                <IconButton title={t("crm.delete")} onClick={() => void run(() => onDelete(row))}>
                  <Trash2 size={14} aria-hidden />
                </IconButton>
              </span>
            </li>
          ),
        )}
      </ul>
      <form
        className="mt-3 flex items-center gap-2"
        onKeyDown={onKeyDown}
        onSubmit={(event) => {
          event.preventDefault();
          void run(() => onAdd(adding)).then((done) => done && setAdding(blank));
        }}
      >
        {adding.map((_, index) => field(adding, setAdding, index))}
        <button type="submit" className={secondaryButton} disabled={!complete(adding)}>
          {t("crm.lists.add")}
        </button>
      </form>
      <div className="mt-2">
        <ErrorNotice error={error} onReload={reloadAfterError} />
      </div>
    </Section>
  );
}

export function LookupListEditor({
  kind,
  entries,
  reload,
}: {
  kind: LookupList;
  entries: ListEntry[];
  reload: () => void;
}) {
  const t = useText();
  const paths = lookupListPaths(kind);
  const rows = entries.map((entry) => ({ id: entry.id, names: [entry.name], revision: entry.revision }));
  return (
    <EditableList
      title={t(`crm.lists.${kind}`)}
      rows={rows}
      placeholders={[""]}
      complete={([name]) => name.trim() !== ""}
      onAdd={([name]) => apiRequest("POST", paths.list(), { name })}
      // The revision as the list holds it now: a rename started before a reload sends the newer one.
      onRename={(row, [name]) =>
        apiRequest("PUT", paths.one(row.id), {
          name,
          revision: entries.find((entry) => entry.id === row.id)?.revision ?? row.revision,
        })
      }
      onDelete={(row) => apiRequest("DELETE", paths.one(row.id))}
      reload={reload}
    />
  );
}

export function RelationTypesEditor() {
  const t = useText();
  const locale = useFormatLocale();
  const types = useApiGet<RelationType[]>(relationTypesPaths.list());
  const rows = useMemo(() => {
    const byName = collator(locale);
    return [...(types.data ?? [])]
      .sort((a, b) => byName.compare(a.name, b.name))
      .map((type) => ({ id: type.id, names: [type.name, type.reverseName], revision: type.revision }));
  }, [types.data, locale]);
  if (types.error) return <ErrorNotice error={types.error} />;
  return (
    <EditableList
      title={t("crm.lists.relationTypes")}
      help={t("crm.lists.relationTypesHelp")}
      rows={rows}
      placeholders={[t("crm.lists.nameExample"), t("crm.lists.reverseNameExample")]}
      complete={(names) => names.every((name) => name.trim() !== "")}
      onAdd={([name, reverseName]) => apiRequest("POST", relationTypesPaths.list(), { name, reverseName })}
      // The revision read when the rename began.
      onRename={(row, [name, reverseName]) =>
        apiRequest("PUT", relationTypesPaths.one(row.id), { name, reverseName, revision: row.revision })
      }
      onDelete={(row) => apiRequest("DELETE", relationTypesPaths.one(row.id))}
      reload={types.reload}
    />
  );
}
