// The contact list: search and filters kept in the address, and the form of the chosen contact in
// a panel at the bottom of the view.
import { memo, useEffect, useMemo, useRef } from "react";
import { Link, useLocation } from "react-router";
import { Building2, User } from "lucide-react";
import { useAddressQuery, useAddressText } from "../core/addressQuery";
import { ErrorNotice } from "../core/ErrorNotice";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { WindowedBody } from "../core/WindowedBody";
import { useText } from "../i18n";
import { Badge, inputClass, sizedInput, primaryButton, secondaryButton } from "../kit";
import { contactsPaths } from "../records/paths";
import type { Contact, ListEntry } from "../records/types";
import { contactImportPath, crmListsPath, newContactPath } from "../screenPaths/crm";
import { contactMatchesSearch } from "./contacts";
import { contactDisplayName } from "../core/contactText";
import { ContactForm } from "./ContactForm";
import { useCrmLists, type CrmLists } from "./useCrmLists";

// Beside a name on several lines the icon keeps its size.
export const TypeIcon = ({ type }: { type: Contact["type"] }) =>
  type === "company" ? (
    <Building2 size={16} aria-hidden className="shrink-0" />
  ) : (
    <User size={16} aria-hidden className="shrink-0" />
  );

function shownRows(contacts: Contact[], search: string, type: string | null, group: string | null): Contact[] {
  return contacts
    .filter((contact) => !type || contact.type === type)
    .filter((contact) => !group || (contact.groupIds ?? []).includes(group))
    .filter((contact) => contactMatchesSearch(contact, search))
    .sort((a, b) => a.number - b.number);
}

// A row draws again only when its contact or its highlight changes, not for every answer that
// reaches the list (the lookup lists arrive after the contacts) nor for another row's opening.
// A click on it reaches the table, which opens the contact. Its text comes from the table, so
// that a row holds no translation hook of its own.
const ContactRow = memo(function ContactRow({
  contact,
  edited,
  leadLabel,
}: {
  contact: Contact;
  edited: boolean;
  leadLabel: string;
}) {
  return (
    <tr
      id={`contact-${contact.id}`}
      data-contact-id={contact.id}
      data-testid="contact-row"
      className={`cursor-pointer border-t border-slate-100 hover:bg-slate-50 ${edited ? "bg-sky-50" : ""}`}
    >
      {/* Numbers never break; the name and place give way between their words, and the address,
          one long word, anywhere, so that the list fits the smallest window. */}
      <td className="whitespace-nowrap py-1.5">{contact.number}</td>
      <td>
        <span className="inline-flex items-center gap-2">
          <TypeIcon type={contact.type} />
          {contactDisplayName(contact)}
          {contact.lead && <Badge tone="amber">{leadLabel}</Badge>}
        </span>
      </td>
      <td>{contact.address?.city}</td>
      <td className="wrap-anywhere">{contact.email}</td>
      <td className="whitespace-nowrap">{contact.phone || contact.mobile}</td>
    </tr>
  );
});

/** The editor panel's greatest share of the window's height. */
const PANEL_SHARE = 0.7;

/**
 * Escape closes the editor as leaving the screen does: what was typed stays kept for the next
 * opening. It does only that: the search field, which has the focus when the list opens with its
 * editor, keeps its text instead of being emptied by the same key.
 */
function useEscapeCloses(open: boolean, close: () => void): void {
  const closeNow = useRef(close);
  closeNow.current = close;
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      closeNow.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);
}

export function ContactListPage() {
  const t = useText();
  const location = useLocation();
  const { query, change } = useAddressQuery();
  const type = query.get("type");
  const group = query.get("group");
  const deleted = query.get("deleted") === "true";
  const editing = query.get("edit");
  const contacts = useApiGet<Contact[]>(contactsPaths.list({ deleted }));
  const lists = useCrmLists();
  const { groups } = lists;
  const [search, setSearch] = useAddressText("q");
  useEscapeCloses(editing !== null, () => change("edit", undefined));

  const rows = useMemo(() => shownRows(contacts.data ?? [], search, type, group), [contacts.data, search, type, group]);
  const withoutEdit = new URLSearchParams(query);
  withoutEdit.delete("edit");
  const listAddress = `${location.pathname}${withoutEdit.size ? `?${withoutEdit}` : ""}`;

  // The row being edited is scrolled to the middle of what the panel leaves in view, whether it is
  // drawn yet or not.
  const editedRow = editing ? rows.findIndex((contact) => contact.id === editing) : -1;

  return (
    <div className="flex min-h-full flex-col space-y-4 p-6" data-testid="contact-list">
      <header className="flex flex-wrap items-center gap-3">
        <h1 className="text-xl font-semibold">{t("crm.contacts")}</h1>
        {contacts.data && <span className="text-sm text-slate-500">{t("crm.count", {}, rows.length)}</span>}
        <div className="ml-auto flex flex-wrap gap-2">
          <Link to={crmListsPath()} className={secondaryButton}>
            {t("crm.lists.title")}
          </Link>
          <Link to={contactImportPath()} className={secondaryButton}>
            {t("crm.import.button")}
          </Link>
          <Link to={newContactPath("company")} className={primaryButton}>
            {t("crm.newCompany")}
          </Link>
          <Link to={newContactPath("person")} className={primaryButton}>
            {t("crm.newPerson")}
          </Link>
        </div>
      </header>
      <ContactFilters
        search={search}
        onSearch={setSearch}
        type={type}
        group={group}
        deleted={deleted}
        groups={groups}
        change={change}
      />
      {contacts.loading && <p>{t("common.loading")}</p>}
      <ErrorNotice error={contacts.error} />
      {contacts.data?.length === 0 && <p>{t("common.empty")}</p>}
      {contacts.data && contacts.data.length > 0 && rows.length === 0 && <p>{t("crm.noMatch")}</p>}
      {rows.length > 0 && (
        <table
          className="w-full text-left text-sm"
          onClick={(event) => {
            const row = (event.target as Element).closest<HTMLElement>("tr[data-contact-id]");
            if (row?.dataset.contactId) change("edit", row.dataset.contactId);
          }}
        >
          <thead className="text-slate-500">
            <tr>
              <th className="py-1">{t("crm.number")}</th>
              <th>{t("crm.name")}</th>
              <th>{t("crm.fields.city")}</th>
              <th>{t("crm.email")}</th>
              <th>{t("crm.fields.phone")}</th>
            </tr>
          </thead>
          <WindowedBody
            rows={rows}
            rowKey={(contact) => contact.id}
            columns={5}
            reveal={editedRow}
            coveredBelow={editing ? PANEL_SHARE * window.innerHeight : 0}
          >
            {(contact) => (
              <ContactRow
                key={contact.id}
                contact={contact}
                edited={contact.id === editing}
                leadLabel={t("crm.lead")}
              />
            )}
          </WindowedBody>
        </table>
      )}
      {editing && (
        <ContactEditPanel
          contactId={editing}
          contacts={contacts}
          deleted={deleted}
          lists={lists}
          listAddress={listAddress}
          change={change}
        />
      )}
    </div>
  );
}

/** How the list's address changes one of its query values. */
type ChangeQuery = (key: string, value: string | undefined) => void;

interface ContactFiltersProps {
  search: string;
  onSearch: (text: string) => void;
  type: string | null;
  group: string | null;
  deleted: boolean;
  groups: readonly ListEntry[];
  change: ChangeQuery;
}

/** The search and the filters above the list, kept in the address. */
function ContactFilters({ search, onSearch, type, group, deleted, groups, change }: ContactFiltersProps) {
  const t = useText();
  return (
    <div className="flex flex-wrap items-center gap-3">
      <input
        type="search"
        autoFocus
        className={`${inputClass} max-w-xl`}
        placeholder={t("crm.search")}
        aria-label={t("crm.search")}
        value={search}
        onChange={(event) => onSearch(event.target.value)}
      />
      <select
        aria-label={t("crm.types.all")}
        className={sizedInput("w-auto")}
        value={type ?? ""}
        onChange={(event) => change("type", event.target.value)}
      >
        <option value="">{t("crm.types.all")}</option>
        <option value="company">{t("crm.types.company")}</option>
        <option value="person">{t("crm.types.person")}</option>
      </select>
      {groups.length > 0 && (
        <select
          aria-label={t("crm.allGroups")}
          className={sizedInput("w-auto")}
          value={group ?? ""}
          onChange={(event) => change("group", event.target.value)}
        >
          <option value="">{t("crm.allGroups")}</option>
          {groups.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.name}
            </option>
          ))}
        </select>
      )}
      <label className="inline-flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          checked={deleted}
          onChange={(event) => change("deleted", event.target.checked ? "true" : undefined)}
        />
        {t("crm.showDeleted")}
      </label>
    </div>
  );
}

interface ContactEditPanelProps {
  contactId: string;
  contacts: ApiGet<Contact[]>;
  /** Deleted contacts are listed: they are not the live ones the form may take as read. */
  deleted: boolean;
  lists: CrmLists;
  /** The list's address without the contact being edited. */
  listAddress: string;
  change: ChangeQuery;
}

/** The chosen contact's form, in a panel at the foot of the view. */
function ContactEditPanel({ contactId, contacts, deleted, lists, listAddress, change }: ContactEditPanelProps) {
  const t = useText();
  return (
    <>
      <div style={{ height: `${PANEL_SHARE * 100}vh` }} aria-hidden />
      {/* Inside the main column, so that the side bar stays free; sticky at the foot of the
          view, and down to the column's bottom edge whatever the page's padding. */}
      <section
        aria-label={t("crm.editTitle")}
        className="sticky bottom-0 z-10 -mx-6 -mb-6 mt-auto overflow-y-auto border-t border-slate-300 bg-white px-4 pt-4 shadow-lg"
        style={{ maxHeight: `${PANEL_SHARE * 100}vh` }}
      >
        <ContactForm
          key={contactId}
          contactId={contactId}
          contacts={deleted ? undefined : contacts}
          lists={lists}
          backTo={listAddress}
          onOpen={(other) => change("edit", other)}
          onDone={(saved) => {
            change("edit", undefined);
            if (saved) contacts.reload();
          }}
        />
      </section>
    </>
  );
}
