// The contact model of the contact screens: matching, duplicates, the form's editable copy and
// the request body built from it. A contact's name and address lines are in core/contactText.
import { contactDisplayName, filledParts as filled } from "../core/contactText";
import { unknownCountry } from "../core/countries";
import { formatPercent, parsePercentWithSign } from "../core/format";
import type { Address, Contact, ContactAddress, ContactType } from "../records/types";

export interface AddressDraft {
  street: string;
  houseNumber: string;
  addition: string;
  postalCode: string;
  city: string;
  country: string;
}

export interface FurtherAddressDraft extends AddressDraft {
  label: string;
  recipient: string;
}

/** The form's editable copy of a contact: every text as typed, never null. */
export interface ContactFormData {
  type: ContactType;
  name: string;
  nameAddition: string;
  uid: string;
  vatNumber: string;
  salutationId: string;
  titleId: string;
  firstName: string;
  middleName: string;
  lastName: string;
  /** For a company, the founding date. */
  birthday: string;
  address: AddressDraft;
  addresses: FurtherAddressDraft[];
  /** "main", a further address's label, or empty for none. */
  mailAddress: string;
  billingAddress: string;
  email: string;
  emailSecondary: string;
  phone: string;
  phoneSecondary: string;
  mobile: string;
  website: string;
  notes: string;
  /** Empty for the company default. */
  language: string;
  groupIds: string[];
  industryIds: string[];
  lead: boolean;
  mailHold: boolean;
  /** The standing discount as a typed percentage. */
  discount: string;
  ownerId: string;
}

const ADDRESS_FIELDS = ["street", "houseNumber", "addition", "postalCode", "city"] as const;
const COMPANY_FIELDS = ["name", "nameAddition", "uid", "vatNumber"] as const;
const PERSON_FIELDS = ["salutationId", "titleId", "firstName", "middleName", "lastName"] as const;
const COMMON_FIELDS = [
  "birthday",
  "email",
  "emailSecondary",
  "phone",
  "phoneSecondary",
  "mobile",
  "website",
  "language",
  "ownerId",
  "notes",
] as const;

type TextField = (typeof COMPANY_FIELDS | typeof PERSON_FIELDS | typeof COMMON_FIELDS)[number];

/** The body of a create or update; null clears a field, an absent key is the other type's. */
export type ContactBody = { type: ContactType } & Partial<Record<TextField, string | null>> & {
    address: Address | null;
    addresses: ContactAddress[] | null;
    mailAddress: string | null;
    billingAddress: string | null;
    groupIds: string[] | null;
    industryIds: string[] | null;
    lead: true | null;
    mailHold: true | null;
    discount: number | null;
  };

export type ContactBodyResult =
  { body: ContactBody } | { error: "crm.discountInvalid" } | { error: "crm.countryInvalid"; country: string };

/** Accents and case dropped, white space collapsed: "Zürich  AG" reads as "zurich ag". */
export function normalizeForMatch(text: string): string {
  return text
    .normalize("NFD")
    .replace(/\p{Diacritic}/gu, "")
    .toLowerCase()
    .replace(/\s+/g, " ")
    .trim();
}

export function contactMatchesSearch(contact: Contact, query: string): boolean {
  const words = normalizeForMatch(query)
    .split(" ")
    .filter((word) => word !== "");
  if (words.length === 0) return true;
  const haystack = normalizeForMatch(
    filled([
      String(contact.number),
      contactDisplayName(contact),
      contact.nameAddition,
      contact.email,
      contact.emailSecondary,
      contact.phone,
      contact.phoneSecondary,
      contact.mobile,
      contact.address?.city,
      contact.address?.postalCode,
    ]).join(" "),
  );
  // A phone number typed without blanks still finds one stored with them.
  const compact = haystack.replaceAll(" ", "");
  return words.every((word) => haystack.includes(word) || compact.includes(word));
}

function draftDisplayName(draft: ContactFormData): string {
  return draft.type === "company" ? draft.name : filled([draft.firstName, draft.lastName]).join(" ");
}

export function findPossibleDuplicates(draft: ContactFormData, contacts: Contact[], ownId?: string): Contact[] {
  const name = normalizeForMatch(draftDisplayName(draft));
  const emails = [draft.email, draft.emailSecondary].map(normalizeForMatch).filter((email) => email !== "");
  return contacts.filter((contact) => {
    if (contact.id === ownId || contact.deletedAt) return false;
    if (name !== "" && normalizeForMatch(contactDisplayName(contact)) === name) return true;
    const theirs = filled([contact.email, contact.emailSecondary]).map(normalizeForMatch);
    return emails.some((email) => theirs.includes(email));
  });
}

function emptyAddress(country: string): AddressDraft {
  return { street: "", houseNumber: "", addition: "", postalCode: "", city: "", country };
}

export function newContactDraft(type: ContactType, country: string): ContactFormData {
  return {
    type,
    name: "",
    nameAddition: "",
    uid: "",
    vatNumber: "",
    salutationId: "",
    titleId: "",
    firstName: "",
    middleName: "",
    lastName: "",
    birthday: "",
    address: emptyAddress(country),
    addresses: [],
    mailAddress: "",
    billingAddress: "",
    email: "",
    emailSecondary: "",
    phone: "",
    phoneSecondary: "",
    mobile: "",
    website: "",
    notes: "",
    language: "",
    groupIds: [],
    industryIds: [],
    lead: false,
    mailHold: false,
    discount: "",
    ownerId: "",
  };
}

function addressToDraft(address: Address): AddressDraft {
  return {
    street: address.street ?? "",
    houseNumber: address.houseNumber ?? "",
    addition: address.addition ?? "",
    postalCode: address.postalCode ?? "",
    city: address.city ?? "",
    country: address.country ?? "",
  };
}

/** The editable copy of a record; the tenant's country is preset only where there is no address. */
export function contactToDraft(contact: Contact, country: string, locale: string): ContactFormData {
  const draft = newContactDraft(contact.type, country);
  for (const field of [
    ...COMPANY_FIELDS,
    ...PERSON_FIELDS,
    ...COMMON_FIELDS,
    "mailAddress",
    "billingAddress",
  ] as const) {
    draft[field] = contact[field] ?? "";
  }
  if (contact.address) draft.address = addressToDraft(contact.address);
  draft.addresses = (contact.addresses ?? []).map((address) => ({
    ...addressToDraft(address),
    label: address.label ?? "",
    recipient: address.recipient ?? "",
  }));
  draft.groupIds = [...(contact.groupIds ?? [])];
  draft.industryIds = [...(contact.industryIds ?? [])];
  draft.lead = contact.lead ?? false;
  draft.mailHold = contact.mailHold ?? false;
  draft.discount =
    contact.discount === null || contact.discount === undefined ? "" : formatPercent(contact.discount, locale);
  return draft;
}

const trimmedOrNull = (text: string) => text.trim() || null;

/** Only the non-blank fields, trimmed, with the country in capitals. */
function compactAddress<T extends AddressDraft>(
  address: T,
  fields: readonly (keyof T & string)[],
): Record<string, string> {
  const out: Record<string, string> = {};
  for (const field of fields) {
    const value = String(address[field]).trim();
    if (value !== "") out[field] = value;
  }
  const country = address.country.trim().toUpperCase();
  if (country !== "") out.country = country;
  return out;
}

const hasAddressField = (address: AddressDraft) => ADDRESS_FIELDS.some((field) => address[field].trim() !== "");

function furtherAddresses(draft: ContactFormData): ContactAddress[] {
  return draft.addresses
    .filter((address) => hasAddressField(address) || address.label.trim() !== "" || address.recipient.trim() !== "")
    .map((address) => compactAddress(address, ["label", "recipient", ...ADDRESS_FIELDS]) as unknown as ContactAddress);
}

/** "main" or the label of an address that is sent; anything else would name a missing address. */
function addressChoice(choice: string, kept: ContactAddress[]): string | null {
  if (choice === "main") return choice;
  const label = choice.trim();
  return label !== "" && kept.some((address) => address.label === label) ? label : null;
}

export function buildContactBody(draft: ContactFormData): ContactBodyResult {
  // Typed as an invoice line's discount is: "5", "5%" and "5 %" are the same.
  const discount = parsePercentWithSign(draft.discount);
  if (discount.kind === "invalid") return { error: "crm.discountInvalid" };
  // A letter prints the country's name and the QR-bill needs its code: no other text is a country.
  const refused = [draft.address, ...draft.addresses]
    .map((address) => unknownCountry(address.country))
    .find((code) => code !== undefined);
  if (refused !== undefined) return { error: "crm.countryInvalid", country: refused };
  const ownFields = draft.type === "company" ? COMPANY_FIELDS : PERSON_FIELDS;
  const texts = Object.fromEntries(
    [...ownFields, ...COMMON_FIELDS].map((field) => [field, trimmedOrNull(draft[field])]),
  );
  const addresses = furtherAddresses(draft);
  return {
    body: {
      type: draft.type,
      ...texts,
      address: hasAddressField(draft.address) ? compactAddress(draft.address, ADDRESS_FIELDS) : null,
      addresses: addresses.length ? addresses : null,
      mailAddress: addressChoice(draft.mailAddress, addresses),
      billingAddress: addressChoice(draft.billingAddress, addresses),
      groupIds: draft.groupIds.length ? [...draft.groupIds] : null,
      industryIds: draft.industryIds.length ? [...draft.industryIds] : null,
      lead: draft.lead || null,
      mailHold: draft.mailHold || null,
      discount: discount.kind === "value" ? discount.value : null,
    },
  };
}

/**
 * The mail program's address for a contact's e-mail. The import accepts addresses whose local
 * part holds "#", "?" or "%", which would end the address or start a query in a mailto: URL:
 * each part is percent-encoded, the "@" between them stays.
 */
export function mailtoHref(email: string): string {
  const at = email.lastIndexOf("@");
  if (at < 0) return `mailto:${encodeURIComponent(email)}`;
  return `mailto:${encodeURIComponent(email.slice(0, at))}@${encodeURIComponent(email.slice(at + 1))}`;
}
