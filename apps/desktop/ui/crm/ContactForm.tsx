// The form in which a contact is created or edited, on its own route or inline in the list's
// bottom editor. What is typed is kept as a draft until it is saved or given up.
import { useEffect, useMemo, useRef, useState } from "react";
import { Link, useNavigate, useParams, useSearchParams } from "react-router";
import { ApiError, apiRequest } from "../core/api";
import { CountrySelect } from "../core/CountrySelect";
import { DateInput } from "../core/DateInput";
import { useDraft, useRecordDraft } from "../core/drafts";
import { ErrorNotice } from "../core/ErrorNotice";
import { errorText } from "../core/errorText";
import { enterSubmitsNothing } from "../core/focusNext";
import { KeptNotice } from "../core/KeptNotice";
import { LockNotice } from "../core/LockNotice";
import { scrollerOf } from "../core/scroller";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { WrappingLineField } from "../core/WrappingLineField";
import { userName, useUsers } from "../core/users";
import { languages, useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton, Section } from "../kit";
import { contactsPaths } from "../records/paths";
import type { Contact, ContactType, ListEntry } from "../records/types";
import { contactListPath, contactPagePath, crmListsPath } from "../screenPaths/crm";
import {
  buildContactBody,
  contactToDraft,
  findPossibleDuplicates,
  newContactDraft,
  type AddressDraft,
  type ContactFormData,
  type FurtherAddressDraft,
} from "./contacts";
import { contactDisplayName } from "../core/contactText";
import { ContactRelations, useRelationReads } from "./ContactRelations";
import { applyPendingRelations, hasPendingRelations, NO_PENDING_RELATIONS, type PendingRelations } from "./relations";
import { useCrmLists, type CrmLists } from "./useCrmLists";
import { homeCountry } from "../records/helpers";

export interface ContactFormProps {
  contactId?: string;
  /** Given: the form is inline and reports here instead of navigating. */
  onDone?: (saved: boolean) => void;
  backTo?: string;
  onOpen?: (contactId: string) => void;
  /** The live contacts as the screen around the form has read them already, so they are not read again. */
  contacts?: ApiGet<Contact[]>;
  /** The lookup lists as the screen around the form has read them already, so they are not read again. */
  lists?: CrmLists;
}

export function useHomeCountry(): string {
  return homeCountry(useMe()?.tenant ?? {});
}

export function ContactForm({
  contactId,
  onDone,
  backTo,
  onOpen,
  contacts: readAround,
  lists: listsAround,
}: ContactFormProps) {
  const t = useText();
  const params = useParams();
  const [query] = useSearchParams();
  const navigate = useNavigate();
  const id = contactId ?? params.id;
  const inline = onDone !== undefined;
  const country = useHomeCountry();
  const locale = useFormatLocale();
  const key = `contact:${id ?? "new"}`;

  const record = useApiGet<Contact>(id ? contactsPaths.one(id) : null);
  const ownRead = useApiGet<Contact[]>(readAround ? null : contactsPaths.list());
  const contacts = readAround ?? ownRead;
  const relationReads = useRelationReads(id ?? null, contacts);
  const ownLists = useCrmLists(listsAround === undefined);
  const lists = listsAround ?? ownLists;
  const { users } = useUsers();
  const placeTitle = id
    ? [t("crm.editTitle"), ...(record.data ? [contactDisplayName(record.data)] : [])].join(" · ")
    : t(query.get("type") === "person" ? "crm.newPerson" : "crm.newCompany");
  const form = useRecordDraft<ContactFormData, Contact>(
    key,
    record.data,
    (loaded) => contactToDraft(loaded, country, locale),
    placeTitle,
  );
  const relations = useDraft<PendingRelations>(`${key}:relations`, undefined, placeTitle);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<unknown>();
  const footer = useRef<HTMLElement>(null);

  const newType: ContactType = query.get("type") === "person" ? "person" : "company";
  const { draft, start } = form;
  useEffect(() => {
    if (!id && draft === undefined) start(newContactDraft(newType, country));
  }, [id, draft, start, newType, country]);

  const duplicates = useMemo(
    () => (draft && contacts.data ? findPossibleDuplicates(draft, contacts.data, id) : []),
    [draft, contacts.data, id],
  );

  const backTarget = id ? contactPagePath(id) : contactListPath();
  const forgetBoth = () => {
    form.forget();
    relations.forget();
  };
  const edit = (changes: Partial<ContactFormData>) => form.edit((current) => ({ ...current!, ...changes }));

  if (record.error || record.data?.deletedAt) {
    const notice = record.error ? (
      <ErrorNotice error={record.error} />
    ) : (
      <p data-testid="contact-deleted">{errorText("common.deleted", t)}</p>
    );
    if (!inline) return notice;
    // In the list's panel: a way out, and for a deleted contact the way to its page, where it is restored.
    return (
      <div className="space-y-3 pb-4">
        {notice}
        <div className="flex flex-wrap items-center gap-3">
          {record.data && id && (
            <Link to={contactPagePath(id)} state={{ from: backTo }} className={secondaryButton}>
              {t("crm.openContact")}
            </Link>
          )}
          <button type="button" className={secondaryButton} onClick={() => onDone(false)}>
            {t("common.close")}
          </button>
        </div>
      </div>
    );
  }
  if (!draft) return <p className="pb-4">{t("common.loading")}</p>;
  // The discount's refusal goes once the discount reads (set while drawing: drawn again at once).
  if (isFormRefusal(error) && !("error" in buildContactBody(draft))) setError(undefined);

  const finish = (saved: Contact) => {
    relations.forget();
    if (inline) onDone(true);
    else navigate(contactPagePath(saved.id), { replace: true });
  };

  const save = async () => {
    const built = buildContactBody(draft);
    if ("error" in built)
      return setError("country" in built ? new ApiError(400, built.error, { country: built.country }) : built.error);
    setSaving(true);
    setError(undefined);
    let saved: Contact;
    try {
      saved = id
        ? await apiRequest<Contact>("PUT", contactsPaths.one(id), {
            ...built.body,
            revision: form.revision ?? record.data?.revision,
          })
        : await apiRequest<Contact>("POST", contactsPaths.list(), built.body);
    } catch (failure) {
      setError(failure);
      setSaving(false);
      return;
    }
    form.forget();
    if (hasPendingRelations(relations.draft)) {
      const outcome = await applyPendingRelations(relations.draft!);
      if (outcome.error !== undefined) {
        form.start(contactToDraft(saved, country, locale), saved.revision);
        record.reload();
        relations.edit(outcome.left);
        setError(outcome.error);
        setSaving(false);
        return;
      }
    }
    finish(saved);
  };

  const reloadAfterConflict = () => {
    form.dropStale();
    setError(undefined);
    setSaving(false);
    record.reload();
  };

  const startAnew = () =>
    start(
      record.data ? contactToDraft(record.data, country, locale) : newContactDraft(newType, country),
      record.data?.revision,
    );

  const cancel = () => {
    forgetBoth();
    if (inline) onDone(false);
    else navigate(backTo ?? backTarget);
  };

  const title = !id ? t(draft.type === "company" ? "crm.newCompany" : "crm.newPerson") : t("crm.editTitle");
  const shownName = record.data ? contactDisplayName(record.data) : "";
  return (
    <form
      className={`space-y-4 ${inline ? "" : "p-3 xl:p-6"}`}
      data-testid="contact-form"
      onKeyDown={enterSubmitsNothing}
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
      onFocus={(event) => keepAboveFooter(event.target, footer.current)}
    >
      {!inline && (
        <Link to={backTarget} onClick={forgetBoth} className="text-sm underline">
          {shownName || t("crm.back")}
        </Link>
      )}
      <KeptNotice restored={form.restored} onDiscard={startAnew} />
      <header className="flex flex-wrap items-center gap-3">
        <h1 className="text-xl font-semibold">
          {title}
          {inline && shownName && ` · ${shownName}`}
        </h1>
        {inline && id && (
          <Link to={contactPagePath(id)} state={{ from: backTo }} className="text-sm underline">
            {t("crm.openContact")}
          </Link>
        )}
        {!id && <TypeSwitch value={draft.type} onChange={(type) => edit({ type })} />}
      </header>
      <LockNotice resource={id ? `contact:${id}` : undefined} />
      {duplicates.length > 0 && (
        <p
          role="status"
          data-testid="duplicates"
          className="rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
        >
          {t("crm.duplicates")}{" "}
          {duplicates.map((duplicate, index) => (
            <span key={duplicate.id}>
              {index > 0 && ", "}
              <Link to={contactPagePath(duplicate.id)} className="underline">
                {contactDisplayName(duplicate)} ({duplicate.number})
              </Link>
            </span>
          ))}
        </p>
      )}
      <DetailsSection draft={draft} edit={edit} salutations={lists.salutations} titles={lists.titles} />
      <AddressesSection draft={draft} edit={edit} country={country} />
      <ClassificationSection
        draft={draft}
        edit={edit}
        groups={lists.groups}
        industries={lists.industries}
        users={users}
      />
      {id && record.data && (
        <ContactRelations
          contact={record.data}
          reads={relationReads}
          onOpen={onOpen}
          pending={relations.draft ?? NO_PENDING_RELATIONS}
          onPending={(next) => relations.edit(next)}
        />
      )}
      <Section title={t("crm.sections.notes")}>
        <textarea
          aria-label={t("crm.sections.notes")}
          className={`${inputClass} min-h-24`}
          value={draft.notes}
          onChange={(event) => edit({ notes: event.target.value })}
        />
      </Section>
      <footer
        ref={footer}
        className="sticky bottom-0 flex flex-wrap items-center gap-3 border-t border-slate-200 bg-white py-3"
      >
        <ErrorNotice error={error} onReload={reloadAfterConflict} />
        <button type="submit" className={primaryButton} disabled={saving}>
          {t("common.save")}
        </button>
        <button type="button" className={secondaryButton} onClick={cancel}>
          {t("common.cancel")}
        </button>
      </footer>
    </form>
  );
}

/**
 * A field that takes the focus behind the footer, which stays over the form's foot, is scrolled
 * up above it. Measured a frame later, once the browser has scrolled the field into its view.
 */
function keepAboveFooter(field: Element, footer: HTMLElement | null): void {
  if (!footer || footer.contains(field)) return;
  requestAnimationFrame(() => {
    const hidden = field.getBoundingClientRect().bottom - footer.getBoundingClientRect().top;
    if (hidden > 0) (scrollerOf(field) ?? window).scrollBy({ top: hidden + FOCUS_GAP });
  });
}

/** Room left between a focused field and the footer, in pixels. */
const FOCUS_GAP = 8;

function TypeSwitch({ value, onChange }: { value: ContactType; onChange: (type: ContactType) => void }) {
  const t = useText();
  return (
    <div role="group" className="inline-flex overflow-hidden rounded border border-slate-300 text-sm">
      {(["company", "person"] as const).map((type) => (
        <button
          key={type}
          type="button"
          aria-pressed={value === type}
          className={`px-3 py-1 ${value === type ? "bg-midnight text-white" : "hover:bg-slate-100"}`}
          onClick={() => onChange(type)}
        >
          {t(`crm.types.${type}`)}
        </button>
      ))}
    </div>
  );
}

type Edit = (changes: Partial<ContactFormData>) => void;

type TextKey = { [K in keyof ContactFormData]: ContactFormData[K] extends string ? K : never }[keyof ContactFormData];

function TextField({
  field,
  label,
  draft,
  edit,
  type = "text",
  wide,
}: {
  field: TextKey;
  label: string;
  draft: ContactFormData;
  edit: Edit;
  type?: string;
  wide?: boolean;
}) {
  return (
    <Field label={label} wide={wide}>
      <input
        type={type}
        className={inputClass}
        value={draft[field]}
        onChange={(event) => edit({ [field]: event.target.value })}
      />
    </Field>
  );
}

function EntrySelect({
  label,
  value,
  entries,
  onChange,
}: {
  label: string;
  value: string;
  entries: ListEntry[];
  onChange: (id: string) => void;
}) {
  return (
    <Field label={label}>
      <select className={inputClass} value={value} onChange={(event) => onChange(event.target.value)}>
        <option value="" />
        {entries.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {entry.name}
          </option>
        ))}
      </select>
    </Field>
  );
}

function DetailsSection({
  draft,
  edit,
  salutations,
  titles,
}: {
  draft: ContactFormData;
  edit: Edit;
  salutations: ListEntry[];
  titles: ListEntry[];
}) {
  const t = useText();
  const text = (field: TextKey, key: string, options: { type?: string; wide?: boolean } = {}) => (
    <TextField field={field} label={t(`crm.fields.${key}`)} draft={draft} edit={edit} {...options} />
  );
  return (
    <Section title={t("crm.sections.details")}>
      <div className="grid grid-cols-2 gap-3">
        {draft.type === "company" ? (
          <>
            {/* A company's name may be longer than the row: it wraps in its field, so that all of it is seen as it is typed. */}
            <Field label={t("crm.fields.companyName")} wide>
              <WrappingLineField
                label={t("crm.fields.companyName")}
                className={inputClass}
                value={draft.name}
                onChange={(name) => edit({ name })}
              />
            </Field>
            {text("nameAddition", "nameAddition", { wide: true })}
            {text("uid", "uid")}
            {text("vatNumber", "vatNumber")}
          </>
        ) : (
          <>
            <EntrySelect
              label={t("crm.fields.salutation")}
              value={draft.salutationId}
              entries={salutations}
              onChange={(salutationId) => edit({ salutationId })}
            />
            <EntrySelect
              label={t("crm.fields.title")}
              value={draft.titleId}
              entries={titles}
              onChange={(titleId) => edit({ titleId })}
            />
            {text("firstName", "firstName")}
            {text("middleName", "middleName")}
            {text("lastName", "lastName", { wide: true })}
          </>
        )}
        {/* An address is one word that never breaks: each has the whole row. */}
        {text("email", "email", { type: "email", wide: true })}
        {text("emailSecondary", "emailSecondary", { type: "email", wide: true })}
        {text("phone", "phone", { type: "tel" })}
        {text("phoneSecondary", "phoneSecondary", { type: "tel" })}
        {text("mobile", "mobile", { type: "tel" })}
        {text("website", "website")}
        <Field label={t(draft.type === "company" ? "crm.fields.foundedOn" : "crm.fields.birthday")}>
          <DateInput className={inputClass} value={draft.birthday} onChange={(birthday) => edit({ birthday })} />
        </Field>
        <Field label={t("crm.fields.language")}>
          <select
            className={inputClass}
            value={draft.language}
            onChange={(event) => edit({ language: event.target.value })}
          >
            <option value="">{t("crm.defaultLanguage")}</option>
            {languages.map((language) => (
              <option key={language.code} value={language.code}>
                {language.name}
              </option>
            ))}
          </select>
        </Field>
      </div>
    </Section>
  );
}

/** A refusal of the form's own check, which goes once the field it names reads. */
const isFormRefusal = (error: unknown) =>
  error === "crm.discountInvalid" ||
  (error instanceof ApiError && error.status === 400 && error.code === "crm.countryInvalid");

export function AddressFields({ value, onChange }: { value: AddressDraft; onChange: (address: AddressDraft) => void }) {
  const t = useText();
  const field = (key: keyof AddressDraft, span: string, extra = "") => (
    <label className={`block ${span}`}>
      <span className="mb-1 block text-xs text-slate-500">{t(`crm.fields.${key}`)}</span>
      <input
        className={`${inputClass} ${extra}`}
        value={value[key]}
        onChange={(event) => onChange({ ...value, [key]: event.target.value })}
      />
    </label>
  );
  return (
    <div className="grid grid-cols-4 gap-3">
      {field("street", "col-span-3")}
      {field("houseNumber", "col-span-1")}
      {field("addition", "col-span-4")}
      <div className="col-span-4 grid grid-cols-6 gap-3">
        {field("postalCode", "col-span-1")}
        {field("city", "col-span-3")}
        <label className="col-span-2 block">
          <span className="mb-1 block text-xs text-slate-500">{t("crm.fields.country")}</span>
          <CountrySelect
            label={t("crm.fields.country")}
            value={value.country}
            onChange={(country) => onChange({ ...value, country })}
          />
        </label>
      </div>
    </div>
  );
}

function AddressesSection({ draft, edit, country }: { draft: ContactFormData; edit: Edit; country: string }) {
  const t = useText();
  const setFurther = (index: number, address: FurtherAddressDraft) =>
    edit({ addresses: draft.addresses.map((current, at) => (at === index ? address : current)) });
  const labels = draft.addresses.map((address) => address.label.trim()).filter((label) => label !== "");
  const choice = (field: "mailAddress" | "billingAddress") => (
    <Field label={t(`crm.fields.${field}`)}>
      <select className={inputClass} value={draft[field]} onChange={(event) => edit({ [field]: event.target.value })}>
        <option value="" />
        <option value="main">{t("crm.mainAddress")}</option>
        {labels.map((label) => (
          <option key={label} value={label}>
            {label}
          </option>
        ))}
      </select>
    </Field>
  );
  return (
    <Section title={t("crm.sections.address")}>
      <AddressFields value={draft.address} onChange={(address) => edit({ address })} />
      {draft.addresses.map((address, index) => (
        <div key={index} className="mt-4 space-y-3 border-t border-slate-200 pt-4" data-testid="further-address">
          <div className="flex items-end gap-3">
            <Field label={t("crm.fields.label")}>
              <input
                className={inputClass}
                placeholder={t("crm.labelExample")}
                value={address.label}
                onChange={(event) => setFurther(index, { ...address, label: event.target.value })}
              />
            </Field>
            <Field label={t("crm.fields.recipient")}>
              <input
                className={inputClass}
                value={address.recipient}
                onChange={(event) => setFurther(index, { ...address, recipient: event.target.value })}
              />
            </Field>
            <button
              type="button"
              className={secondaryButton}
              title={t("crm.removeAddress")}
              aria-label={t("crm.removeAddress")}
              onClick={() => edit({ addresses: draft.addresses.filter((_, at) => at !== index) })}
            >
              ×
            </button>
          </div>
          <AddressFields value={address} onChange={(changed) => setFurther(index, { ...address, ...changed })} />
        </div>
      ))}
      <button
        type="button"
        className={`${secondaryButton} mt-3`}
        onClick={() =>
          edit({
            addresses: [
              ...draft.addresses,
              {
                street: "",
                houseNumber: "",
                addition: "",
                postalCode: "",
                city: "",
                country,
                label: "",
                recipient: "",
              },
            ],
          })
        }
      >
        {t("crm.addAddress")}
      </button>
      <div className="mt-3 grid grid-cols-2 gap-3">
        {choice("mailAddress")}
        {choice("billingAddress")}
      </div>
    </Section>
  );
}

interface ClassificationProps {
  draft: ContactFormData;
  edit: Edit;
  groups: ListEntry[];
  industries: ListEntry[];
  users: ReturnType<typeof useUsers>["users"];
}

function ClassificationSection({ draft, edit, groups, industries, users }: ClassificationProps) {
  const t = useText();
  const checks = (field: "groupIds" | "industryIds", label: string, entries: ListEntry[]) =>
    entries.length > 0 && (
      <fieldset className="col-span-2">
        <legend className="mb-1 text-xs text-slate-500">{label}</legend>
        <div className="flex flex-wrap gap-3">
          {entries.map((entry) => (
            <label key={entry.id} className="inline-flex items-center gap-1">
              <input
                type="checkbox"
                checked={draft[field].includes(entry.id)}
                onChange={(event) =>
                  edit({
                    [field]: event.target.checked
                      ? [...draft[field], entry.id]
                      : draft[field].filter((id) => id !== entry.id),
                  })
                }
              />
              {entry.name}
            </label>
          ))}
        </div>
      </fieldset>
    );
  const owners = (users ?? []).filter((user) => user.enabled !== false || user.userId === draft.ownerId);
  const ownerUnknown =
    draft.ownerId !== "" && users !== undefined && !users.some((user) => user.userId === draft.ownerId);
  const flag = (field: "lead" | "mailHold") => (
    <label className="inline-flex items-center gap-2">
      <input type="checkbox" checked={draft[field]} onChange={(event) => edit({ [field]: event.target.checked })} />
      {t(`crm.fields.${field}`)}
    </label>
  );
  return (
    <Section title={t("crm.sections.classification")}>
      <div className="grid grid-cols-2 gap-3">
        {checks("groupIds", t("crm.fields.groups"), groups)}
        {checks("industryIds", t("crm.fields.industries"), industries)}
        {groups.length === 0 && industries.length === 0 && (
          <p className="col-span-2 text-sm text-slate-500">
            {t("crm.noLists")}{" "}
            <Link to={crmListsPath()} className="underline">
              {t("crm.lists.title")}
            </Link>
          </p>
        )}
        <TextField field="discount" label={t("crm.fields.discount")} draft={draft} edit={edit} />
        <Field label={t("crm.fields.owner")}>
          <select
            className={inputClass}
            value={draft.ownerId}
            onChange={(event) => edit({ ownerId: event.target.value })}
          >
            <option value="">{t("crm.noOwner")}</option>
            {owners.map((user) => (
              <option key={user.userId} value={user.userId}>
                {userName(user)}
              </option>
            ))}
            {ownerUnknown && <option value={draft.ownerId}>{t("crm.unknownUser")}</option>}
          </select>
        </Field>
        {flag("lead")}
        {flag("mailHold")}
      </div>
    </Section>
  );
}
