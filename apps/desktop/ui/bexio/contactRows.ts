// bexio's contacts as rows of the contact import, with its lookup ids turned into names and codes,
// so that they go through the same value mapping, checks and duplicate rule as a CSV file.
import type { ColumnMapping } from "../crm/importFields";
import { splitStreetLine } from "../crm/importRows";
import type { BexioRecord } from "./bexioRead";

const columnFields = [
  "type",
  "name",
  "nameAddition",
  "lastName",
  "firstName",
  "salutation",
  "title",
  "birthday",
  "street",
  "houseNumber",
  "addressAddition",
  "postalCode",
  "city",
  "country",
  "email",
  "emailSecondary",
  "phone",
  "phoneSecondary",
  "mobile",
  "website",
  "language",
  "groups",
  "lead",
  "notes",
] as const;

type ColumnField = (typeof columnFields)[number];

export const bexioContactColumns: ColumnMapping = Object.fromEntries(
  columnFields.map((field, index) => [field, index]),
);

export interface BexioContactLookups {
  salutations: readonly BexioRecord[];
  titles: readonly BexioRecord[];
  groups: readonly BexioRecord[];
  countries: readonly BexioRecord[];
  languages: readonly BexioRecord[];
}

/** A text of bexio, trimmed; anything else reads as empty. */
function text(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number") return String(value);
  return "";
}

/** The field of the lookup record with that id, empty when the id is absent or unknown. */
function lookup(records: readonly BexioRecord[], id: unknown, field: string): string {
  if (id === null || id === undefined || id === "") return "";
  const found = records.find((record) => record.id !== undefined && String(record.id) === String(id));
  return found ? text(found[field]) : "";
}

function groupNames(ids: unknown, groups: readonly BexioRecord[]): string {
  return text(ids)
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "" && Number.isFinite(Number(piece)))
    .map((piece) => lookup(groups, Number(piece), "name").replace(/[;,]/g, " ").trim())
    .filter((name) => name !== "")
    .join(", ");
}

function addressCells(
  contact: BexioRecord,
): Pick<Record<ColumnField, string>, "street" | "houseNumber" | "addressAddition"> {
  const street = text(contact.street_name);
  const addition = text(contact.address_addition);
  const address = text(contact.address);
  if (street !== "" || address === "")
    return { street, houseNumber: text(contact.house_number), addressAddition: addition };
  const split = splitStreetLine(address);
  return {
    street: split.street,
    houseNumber: split.houseNumber ?? "",
    addressAddition: [split.addition ?? "", addition].filter((part) => part !== "").join(", "),
  };
}

function contactCells(contact: BexioRecord, lookups: BexioContactLookups): Partial<Record<ColumnField, string>> {
  const company = contact.contact_type_id === 1;
  const names = company
    ? { name: text(contact.name_1), nameAddition: text(contact.name_2) }
    : {
        lastName: text(contact.name_1),
        firstName: text(contact.name_2),
        salutation: lookup(lookups.salutations, contact.salutation_id, "name"),
        title: lookup(lookups.titles, contact.title_id, "name"),
      };
  return {
    type: company ? "company" : "person",
    ...names,
    birthday: text(contact.birthday),
    ...addressCells(contact),
    postalCode: text(contact.postcode),
    city: text(contact.city),
    country: lookup(lookups.countries, contact.country_id, "iso_3166_alpha2"),
    email: text(contact.mail),
    emailSecondary: text(contact.mail_second),
    phone: text(contact.phone_fixed),
    phoneSecondary: text(contact.phone_fixed_second),
    mobile: text(contact.phone_mobile),
    website: text(contact.url),
    language: lookup(lookups.languages, contact.language_id, "iso_639_1"),
    groups: groupNames(contact.contact_group_ids, lookups.groups),
    lead: contact.is_lead === true ? "true" : "false",
    notes: text(contact.remarks),
  };
}

/** One row of 24 cells per bexio contact, in bexio's order, laid out as bexioContactColumns. */
export function bexioContactRows(contacts: readonly BexioRecord[], lookups: BexioContactLookups): string[][] {
  return contacts.map((contact) => {
    const cells = contactCells(contact, lookups);
    return columnFields.map((field) => cells[field] ?? "");
  });
}
