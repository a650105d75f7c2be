// The relations section of a contact: on its page every change goes to the service at once,
// inside the contact form the changes wait, kept with the form's draft, until the contact is saved.
import { useDeferredValue, useMemo, useRef, useState } from "react";
import { Link } from "react-router";
import { X, Undo2 } from "lucide-react";
import { apiRequest } from "../core/api";
import { DateInput, datesReadable } from "../core/DateInput";
import { ErrorNotice } from "../core/ErrorNotice";
import { collator, formatDate, formatPercent, parsePercent, withPercentSign } from "../core/format";
import { useFormatLocale } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { useText } from "../i18n";
import { Badge, inputClass, secondaryButton, Section } from "../kit";
import { contactsPaths, relationsPaths, relationTypesPaths } from "../records/paths";
import type { Contact, Relation, RelationType } from "../records/types";
import { contactPagePath } from "../screenPaths/crm";
import { contactDisplayName } from "../core/contactText";
import {
  currentFirst,
  isFormerRelation,
  newPendingKey,
  OTHER_RELATION,
  relationView,
  type PendingRelations,
  type RelationBody,
} from "./relations";

/** What the relations section shows, read by the screen as soon as it knows the contact's id. */
export interface RelationReads {
  relations: ApiGet<Relation[]>;
  contacts: ApiGet<Contact[]>;
  types: ApiGet<RelationType[]>;
}

/**
 * Reads a contact's relations, the live contacts they name and the relation types; the live
 * contacts are read only when the screen has not read them already. A null id reads nothing.
 */
export function useRelationReads(contactId: string | null, contactsRead?: ApiGet<Contact[]>): RelationReads {
  const relations = useApiGet<Relation[]>(contactId === null ? null : relationsPaths.list(contactId));
  const ownContacts = useApiGet<Contact[]>(contactId === null || contactsRead ? null : contactsPaths.list());
  const types = useApiGet<RelationType[]>(contactId === null ? null : relationTypesPaths.list());
  return { relations, contacts: contactsRead ?? ownContacts, types };
}

export interface ContactRelationsProps {
  contact: Contact;
  reads: RelationReads;
  onOpen?: (contactId: string) => void;
  /** Pending mode: both given. */
  pending?: PendingRelations;
  onPending?: (pending: PendingRelations) => void;
}

interface Row {
  id: string;
  relation: RelationBody;
  toAdd: boolean;
}

export function ContactRelations({ contact, reads, onOpen, pending, onPending }: ContactRelationsProps) {
  const t = useText();
  const { relations, contacts, types } = reads;
  const [error, setError] = useState<unknown>();
  const pendingMode = pending !== undefined && onPending !== undefined;
  const editable = !contact.deletedAt;

  const known = useMemo(
    () => new Map([...(contacts.data ?? []), contact].map((known) => [known.id, known])),
    [contacts.data, contact],
  );
  const typesById = useMemo(() => new Map((types.data ?? []).map((type) => [type.id, type])), [types.data]);
  const rows = useMemo(() => {
    const loaded: Row[] = (relations.data ?? []).map((relation) => ({ id: relation.id, relation, toAdd: false }));
    const added: Row[] = pendingMode
      ? pending.added.map((item) => ({ id: item.key, relation: item.body, toAdd: true }))
      : [];
    const bothKnown = [...loaded, ...added].filter(
      (row) => known.has(row.relation.contactId) && known.has(row.relation.relatedId),
    );
    return currentFirst(bothKnown, (row) => row.relation);
  }, [relations.data, pending, pendingMode, known]);

  const run = async (action: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await action();
      relations.reload();
    } catch (failure) {
      setError(failure);
      throw failure;
    }
  };

  const remove = (row: Row) => {
    if (pendingMode) {
      onPending(
        row.toAdd
          ? { ...pending, added: pending.added.filter((item) => item.key !== row.id) }
          : { ...pending, removed: [...pending.removed, row.id] },
      );
      return;
    }
    void run(() => apiRequest("DELETE", relationsPaths.one(row.id))).catch(() => undefined);
  };
  const keep = (id: string) =>
    pendingMode && onPending({ ...pending, removed: pending.removed.filter((removed) => removed !== id) });
  const add = (body: RelationBody): Promise<unknown> => {
    if (pendingMode) {
      onPending({ ...pending, added: [...pending.added, { key: newPendingKey(), body }] });
      return Promise.resolve();
    }
    return run(() => apiRequest("POST", relationsPaths.list(), body));
  };

  const loadError = relations.error ?? contacts.error ?? types.error;
  const loaded = relations.data !== undefined && contacts.data !== undefined && types.data !== undefined;
  return (
    <Section title={t("crm.sections.relations")}>
      <div className="space-y-2" data-testid="relations">
        <ErrorNotice error={loadError} />
        {loaded && rows.length === 0 && <p className="text-sm text-slate-500">{t("crm.relations.none")}</p>}
        <ul className="space-y-1">
          {rows.map((row) => (
            <RelationRow
              key={row.id}
              row={row}
              contactId={contact.id}
              other={known.get(relationView(row.relation, contact.id, typesById).otherId)!}
              typesById={typesById}
              removing={pendingMode && pending.removed.includes(row.id)}
              onOpen={onOpen}
              onRemove={editable ? () => remove(row) : undefined}
              onKeep={editable ? () => keep(row.id) : undefined}
            />
          ))}
        </ul>
        {editable && loaded && (
          <AddRelationForm contact={contact} contacts={contacts.data ?? []} types={types.data ?? []} onAdd={add} />
        )}
        <ErrorNotice error={error} />
      </div>
    </Section>
  );
}

interface RelationRowProps {
  row: Row;
  contactId: string;
  other: Contact;
  typesById: ReadonlyMap<string, RelationType>;
  removing: boolean;
  onOpen?: (contactId: string) => void;
  onRemove?: () => void;
  onKeep?: () => void;
}

function RelationRow({ row, contactId, other, typesById, removing, onOpen, onRemove, onKeep }: RelationRowProps) {
  const t = useText();
  const locale = useFormatLocale();
  const { relation } = row;
  const view = relationView(relation, contactId, typesById);
  const former = isFormerRelation(relation);
  const words = view.words || "—";
  const name = onOpen ? (
    <button type="button" className="underline" onClick={() => onOpen(other.id)}>
      {contactDisplayName(other)}
    </button>
  ) : (
    <Link className="underline" to={contactPagePath(other.id)}>
      {contactDisplayName(other)}
    </Link>
  );
  const period =
    relation.since || relation.until
      ? `(${[relation.since, relation.until]
          .map((date) => (date ? formatDate(date, locale) : ""))
          .join(" – ")
          .trim()})`
      : "";
  return (
    <li
      data-testid="relation-row"
      className={`flex flex-wrap items-center gap-1 text-sm ${former || removing ? "text-slate-400" : ""} ${removing ? "line-through" : ""}`}
    >
      {view.forward ? (
        <>
          <span>{words}</span> {name}
        </>
      ) : (
        <>
          {name} <span>{words}</span> <span>{t("crm.relations.thisContact")}</span>
        </>
      )}
      {relation.function && <span>· {relation.function}</span>}
      {relation.percentage !== undefined && relation.percentage !== null && (
        <span>· {withPercentSign(formatPercent(relation.percentage, locale))}</span>
      )}
      {period && <span>{period}</span>}
      {former && <Badge>{t("crm.relations.former")}</Badge>}
      {row.toAdd && <Badge tone="green">{t("crm.relations.toAdd")}</Badge>}
      {removing && <Badge tone="red">{t("crm.relations.toRemove")}</Badge>}
      {removing
        ? onKeep && (
            <button type="button" title={t("crm.relations.keep")} aria-label={t("crm.relations.keep")} onClick={onKeep}>
              <Undo2 size={14} aria-hidden />
            </button>
          )
        : onRemove && (
            <button
              type="button"
              title={t("crm.relations.remove")}
              aria-label={t("crm.relations.remove")}
              onClick={onRemove}
            >
              <X size={14} aria-hidden />
            </button>
          )}
    </li>
  );
}

export interface AddRelationFormProps {
  contact: Contact;
  contacts: Contact[];
  types: RelationType[];
  onAdd: (body: RelationBody) => Promise<unknown>;
}

interface AddRow {
  typeId: string;
  relatedId: string;
  description: string;
  function: string;
  since: string;
  until: string;
  percentage: string;
}

const NO_CHOICES: { id: string; label: string }[] = [];

export function AddRelationForm({ contact, contacts, types, onAdd }: AddRelationFormProps) {
  const t = useText();
  const locale = useFormatLocale();
  const empty = (): AddRow => ({
    typeId: types[0]?.id ?? OTHER_RELATION,
    relatedId: "",
    description: "",
    function: "",
    since: "",
    until: "",
    percentage: "",
  });
  const [row, setRow] = useState(empty);
  const [invalid, setInvalid] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const byName = collator(locale);
  const sortedTypes = useMemo(() => [...types].sort((a, b) => byName.compare(a.name, b.name)), [types, byName]);
  const others = useMemo(
    () =>
      contacts
        .filter((other) => other.id !== contact.id)
        .map((other) => ({
          id: other.id,
          label: `${contactDisplayName(other)} (${other.number})`,
          name: contactDisplayName(other),
        }))
        .sort((a, b) => byName.compare(a.name, b.name)),
    [contacts, contact.id, byName],
  );
  // A company's contacts are a thousand choices: they are drawn in a pass of their own just after
  // the section, so that the form around them shows without waiting for them.
  const shownOthers = useDeferredValue(others, NO_CHOICES);
  const set = (field: keyof AddRow) => (value: string) => setRow((current) => ({ ...current, [field]: value }));

  const link = () => {
    if (!datesReadable(box.current)) return;
    const share = parsePercent(row.percentage);
    setInvalid(share.kind === "invalid");
    if (share.kind === "invalid") return;
    const texts: Partial<RelationBody> = {};
    const put = (key: "description" | "typeId" | "function" | "since" | "until", value: string) => {
      if (value.trim() !== "") texts[key] = value.trim();
    };
    if (row.typeId === OTHER_RELATION) put("description", row.description);
    else put("typeId", row.typeId);
    put("function", row.function);
    put("since", row.since);
    put("until", row.until);
    const body: RelationBody = { contactId: contact.id, relatedId: row.relatedId, ...texts };
    if (share.kind === "value") body.percentage = share.value;
    // A failed add keeps what was typed, so that it can be sent again.
    onAdd(body).then(
      () => setRow(empty()),
      () => undefined,
    );
  };

  return (
    <div
      ref={box}
      className="flex flex-wrap items-end gap-2 border-t border-slate-200 pt-2 text-sm"
      data-testid="add-relation"
    >
      <span className="pb-1.5">{contactDisplayName(contact)}</span>
      <label className="block">
        <span className="block text-xs text-slate-500">{t("crm.relations.type")}</span>
        <select className={inputClass} value={row.typeId} onChange={(event) => set("typeId")(event.target.value)}>
          {sortedTypes.map((type) => (
            <option key={type.id} value={type.id}>
              {type.name}
            </option>
          ))}
          <option value={OTHER_RELATION}>{t("crm.relations.other")}</option>
        </select>
      </label>
      <label className="block">
        <span className="block text-xs text-slate-500">{t("crm.relations.with")}</span>
        <select className={inputClass} value={row.relatedId} onChange={(event) => set("relatedId")(event.target.value)}>
          <option value="">{t("crm.relations.choose")}</option>
          {shownOthers.map((other) => (
            <option key={other.id} value={other.id}>
              {other.label}
            </option>
          ))}
        </select>
      </label>
      {row.typeId === OTHER_RELATION && (
        <TextBox label={t("crm.relations.description")} value={row.description} onChange={set("description")} />
      )}
      <TextBox label={t("crm.relations.function")} value={row.function} onChange={set("function")} />
      <label className="block w-32">
        <span className="block text-xs text-slate-500">{t("crm.relations.since")}</span>
        <DateInput className={inputClass} value={row.since} onChange={set("since")} />
      </label>
      <label className="block w-32">
        <span className="block text-xs text-slate-500">{t("crm.relations.until")}</span>
        <DateInput className={inputClass} value={row.until} onChange={set("until")} />
      </label>
      <TextBox label={t("crm.relations.percentage")} value={row.percentage} onChange={set("percentage")} narrow />
      <button type="button" className={secondaryButton} disabled={row.relatedId === ""} onClick={link}>
        {t("crm.relations.add")}
      </button>
      {invalid && <ErrorNotice error="crm.percentageInvalid" />}
    </div>
  );
}

function TextBox({
  label,
  value,
  onChange,
  narrow,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  narrow?: boolean;
}) {
  return (
    <label className={`block ${narrow ? "w-20" : ""}`}>
      <span className="block text-xs text-slate-500">{label}</span>
      <input className={inputClass} value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}
