// A contact's page: its details, relations and activities, and deleting, restoring and erasing it.
import { useState } from "react";
import { Link, useLocation, useParams } from "react-router";
import { CalendarDays, Check, Circle, Mail, Phone, StickyNote, SquareCheck, type LucideIcon } from "lucide-react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatDateTime, formatPercent, withPercentSign } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet, type ApiGet } from "../core/useApiGet";
import { useUsers, type UsersView } from "../core/users";
import { isLanguage, languages, useText } from "../i18n";
import { Badge, dangerButton, DetailRow, OutsideLink, primaryButton, secondaryButton, Section } from "../kit";
import { canUseModule } from "../modules";
import { activitiesPaths, contactsPaths } from "../records/paths";
import type { Activity, ActivityType, Contact } from "../records/types";
import { newInvoiceForCustomerPath } from "../screenPaths/billing";
import { contactEditPath, contactListPath } from "../screenPaths/crm";
import { byTimeDescending } from "./activities";
import { mailtoHref } from "./contacts";
import { addressLines, contactDisplayName } from "../core/contactText";
import { useHomeCountry } from "./ContactForm";
import { TypeIcon } from "./ContactListPage";
import { ContactRelations, useRelationReads } from "./ContactRelations";
import { useCrmLists, type CrmLists } from "./useCrmLists";

export function ContactDetailPage() {
  const t = useText();
  const id = useParams().id ?? "";
  const from = (useLocation().state as { from?: string } | null)?.from;
  // Everything the page shows is asked at once: none of it needs the contact first. The reads
  // take the four request slots in this order, so the longest go first: the activities (asked
  // of a new address each time, so with a preflight), the contact, the relations with the whole
  // contact list, and then the short lookup lists.
  const activities = useApiGet<Activity[]>(activitiesPaths.list(id));
  const contact = useApiGet<Contact>(contactsPaths.one(id));
  const relations = useRelationReads(id);
  const lists = useCrmLists();
  const users = useUsers();

  if (contact.error) return <ErrorNotice error={contact.error} />;
  if (!contact.data) return <p className="p-6">{t("common.loading")}</p>;
  return (
    <div className="space-y-4 p-6" data-testid="contact-page">
      <Link to={from ?? contactListPath()} className="text-sm underline">
        {t("crm.back")}
      </Link>
      <ContactHeader contact={contact.data} lists={lists} />
      <ContactActions contact={contact.data} reload={contact.reload} />
      <div className="grid gap-4 lg:grid-cols-2">
        <DetailsSection contact={contact.data} />
        <AddressSection contact={contact.data} />
        <ClassificationSection contact={contact.data} lists={lists} users={users} />
        <Section title={t("crm.sections.notes")}>
          <p className="whitespace-pre-line">{contact.data.notes}</p>
        </Section>
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <ContactRelations contact={contact.data} reads={relations} />
        <ContactActivities activities={activities} />
      </div>
    </div>
  );
}

function ContactHeader({ contact, lists }: { contact: Contact; lists: CrmLists }) {
  const t = useText();
  const prefix = [lists.nameOf(contact.salutationId), lists.nameOf(contact.titleId)].filter((name) => name).join(" ");
  return (
    <header className="space-y-1">
      <p className="flex items-center gap-2 text-sm text-slate-500">
        <TypeIcon type={contact.type} />
        {t(`crm.types.${contact.type}`)} · {t("crm.number")} {contact.number}
        {contact.lead && <Badge tone="amber">{t("crm.lead")}</Badge>}
        {contact.mailHold && <Badge tone="red">{t("crm.noMail")}</Badge>}
      </p>
      <h1 className="text-xl font-semibold" data-testid="contact-name">
        {prefix && <span className="text-slate-400">{prefix} </span>}
        {contactDisplayName(contact)}
      </h1>
      {contact.nameAddition && <p>{contact.nameAddition}</p>}
    </header>
  );
}

function ContactActions({ contact, reload }: { contact: Contact; reload: () => void }) {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const [confirming, setConfirming] = useState(false);
  const [erasing, setErasing] = useState(false);
  const [error, setError] = useState<unknown>();

  const act = async (method: "DELETE" | "POST", path: string) => {
    setError(undefined);
    try {
      await apiRequest(method, path);
      setConfirming(false);
      reload();
    } catch (failure) {
      setError(failure);
    }
  };
  const erase = async () => {
    await act("POST", contactsPaths.erase(contact.id));
    setErasing(false);
  };

  let banner;
  if (contact.erasedAt) {
    banner = <p data-testid="erased">{t("crm.erase.done", { date: formatDate(contact.erasedAt, locale) })}</p>;
  } else if (contact.deletedAt) {
    banner = (
      <div className="space-y-2" data-testid="deleted">
        <p>{t("crm.deletedOn", { date: formatDate(contact.deletedAt, locale) })}</p>
        <div className="flex gap-2">
          <button
            type="button"
            className={secondaryButton}
            onClick={() => void act("POST", contactsPaths.restore(contact.id))}
          >
            {t("crm.restore")}
          </button>
          {me?.groups.includes("admin") && !erasing && (
            <button type="button" className={dangerButton} onClick={() => setErasing(true)}>
              {t("crm.erase.button")}
            </button>
          )}
        </div>
        {erasing && (
          <EraseContactPanel contact={contact} onErase={() => void erase()} onCancel={() => setErasing(false)} />
        )}
      </div>
    );
  } else {
    banner = (
      <div className="flex flex-wrap gap-2">
        {canUseModule(me, "billing") && (
          <Link to={newInvoiceForCustomerPath(contact.id)} className={secondaryButton}>
            {t("crm.newInvoice")}
          </Link>
        )}
        <Link to={contactEditPath(contact.id)} className={primaryButton}>
          {t("crm.edit")}
        </Link>
        {confirming ? (
          <span
            role="alertdialog"
            className="flex items-center gap-2 rounded border border-red-200 bg-red-50 px-3 py-1 text-sm"
          >
            {t("crm.confirmDelete")}
            <button
              type="button"
              className={dangerButton}
              onClick={() => void act("DELETE", contactsPaths.one(contact.id))}
            >
              {t("crm.delete")}
            </button>
            <button type="button" className={secondaryButton} onClick={() => setConfirming(false)}>
              {t("common.cancel")}
            </button>
          </span>
        ) : (
          <button type="button" className={dangerButton} onClick={() => setConfirming(true)}>
            {t("crm.delete")}
          </button>
        )}
      </div>
    );
  }
  return (
    <>
      {banner}
      <ErrorNotice error={error} />
    </>
  );
}

export function EraseContactPanel({
  contact,
  onErase,
  onCancel,
}: {
  contact: Contact;
  onErase: () => void;
  onCancel: () => void;
}) {
  const t = useText();
  const [typed, setTyped] = useState("");
  return (
    <section
      role="dialog"
      aria-label={t("crm.erase.title")}
      className="space-y-2 rounded border border-red-300 bg-red-50 p-4 text-sm"
    >
      <h2 className="font-semibold">{t("crm.erase.title")}</h2>
      <p>{t("crm.erase.explain")}</p>
      <p>{t("crm.erase.kept")}</p>
      <label className="block">
        {t("crm.erase.confirm", { number: contact.number })}{" "}
        <input
          className="w-24 rounded border border-slate-300 px-2 py-1"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
      </label>
      <div className="flex gap-2">
        <button
          type="button"
          className={dangerButton}
          disabled={typed.trim() !== String(contact.number)}
          onClick={onErase}
        >
          {t("crm.erase.go")}
        </button>
        <button type="button" className={secondaryButton} onClick={onCancel}>
          {t("common.cancel")}
        </button>
      </div>
    </section>
  );
}

function DetailsSection({ contact }: { contact: Contact }) {
  const t = useText();
  const locale = useFormatLocale();
  const field = (key: string) => t(`crm.fields.${key}`);
  const language = isLanguage(contact.language)
    ? languages.find((entry) => entry.code === contact.language)?.name
    : contact.language;
  return (
    <Section title={t("crm.sections.details")}>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        <DetailRow
          label={field("email")}
          value={
            contact.email && (
              <OutsideLink href={mailtoHref(contact.email)} className="underline">
                {contact.email}
              </OutsideLink>
            )
          }
        />
        <DetailRow label={field("emailSecondary")} value={contact.emailSecondary} />
        <DetailRow label={field("phone")} value={contact.phone} />
        <DetailRow label={field("phoneSecondary")} value={contact.phoneSecondary} />
        <DetailRow label={field("mobile")} value={contact.mobile} />
        <DetailRow label={field("website")} value={contact.website} />
        <DetailRow label={field("middleName")} value={contact.middleName} />
        <DetailRow label={field("uid")} value={contact.uid} />
        <DetailRow label={field("vatNumber")} value={contact.vatNumber} />
        <DetailRow
          label={field(contact.type === "company" ? "foundedOn" : "birthday")}
          value={contact.birthday && formatDate(contact.birthday, locale)}
        />
        <DetailRow label={field("language")} value={language} />
      </dl>
    </Section>
  );
}

export function AddressUseBadges({ label, contact }: { label: string; contact: Contact }) {
  const t = useText();
  return (
    <>
      {contact.mailAddress === label && <Badge>{t("crm.fields.mailAddress")}</Badge>}{" "}
      {contact.billingAddress === label && <Badge>{t("crm.fields.billingAddress")}</Badge>}
    </>
  );
}

function AddressSection({ contact }: { contact: Contact }) {
  const t = useText();
  const home = useHomeCountry();
  const lines = (address: Contact["address"]) =>
    addressLines(address, home).map((line) => (
      <span key={line} className="block">
        {line}
      </span>
    ));
  return (
    <Section title={t("crm.sections.address")}>
      <div className="space-y-3">
        <div>
          <AddressUseBadges label="main" contact={contact} />
          {lines(contact.address)}
        </div>
        {(contact.addresses ?? []).map((address) => (
          <div key={address.label}>
            <span className="text-xs text-slate-500">{address.label}</span>{" "}
            <AddressUseBadges label={address.label} contact={contact} />
            {address.recipient && <span className="block">{address.recipient}</span>}
            {lines(address)}
          </div>
        ))}
      </div>
    </Section>
  );
}

function ClassificationSection({
  contact,
  lists,
  users: { users, nameOf },
}: {
  contact: Contact;
  lists: CrmLists;
  users: UsersView;
}) {
  const t = useText();
  const locale = useFormatLocale();
  const names = (ids: Contact["groupIds"]) =>
    (ids ?? [])
      .map(lists.nameOf)
      .filter((name) => name)
      .join(", ");
  const owner = contact.ownerId && users ? (nameOf(contact.ownerId) ?? t("crm.unknownUser")) : undefined;
  return (
    <Section title={t("crm.sections.classification")}>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1">
        <DetailRow label={t("crm.fields.groups")} value={names(contact.groupIds)} />
        <DetailRow label={t("crm.fields.industries")} value={names(contact.industryIds)} />
        <DetailRow
          label={t("crm.fields.discount")}
          value={
            contact.discount !== null &&
            contact.discount !== undefined &&
            withPercentSign(formatPercent(contact.discount, locale))
          }
        />
        <DetailRow label={t("crm.fields.owner")} value={owner} />
      </dl>
    </Section>
  );
}

const activityIcons: Record<ActivityType, LucideIcon> = {
  call: Phone,
  meeting: CalendarDays,
  email: Mail,
  task: SquareCheck,
  note: StickyNote,
};

export function ContactActivities({ activities }: { activities: ApiGet<Activity[]> }) {
  const t = useText();
  const locale = useFormatLocale();
  return (
    <Section title={t("crm.sections.activities")}>
      <div className="space-y-2" data-testid="activities">
        <ErrorNotice error={activities.error} />
        {activities.data?.length === 0 && <p className="text-sm text-slate-500">{t("crm.activities.none")}</p>}
        <ul className="space-y-2">
          {byTimeDescending(activities.data ?? []).map((activity) => {
            const Icon = activityIcons[activity.type] ?? StickyNote;
            const typeName = t(`crm.activityTypes.${activity.type}`);
            return (
              <li key={activity.id} className="text-sm" data-testid="activity">
                <span className="flex items-center gap-2">
                  <Icon size={14} aria-label={typeName} role="img" />
                  <span className="font-medium">{activity.subject || typeName}</span>
                  {activity.type === "task" &&
                    (activity.done ? (
                      <Check size={14} aria-label={t("crm.activities.done")} role="img" />
                    ) : (
                      <Circle size={14} aria-label={t("crm.activities.open")} role="img" />
                    ))}
                  {activity.at && <span className="text-slate-500">{formatDateTime(activity.at, locale)}</span>}
                </span>
                {activity.notes && <p className="whitespace-pre-line text-slate-600">{activity.notes}</p>}
              </li>
            );
          })}
        </ul>
      </div>
    </Section>
  );
}
