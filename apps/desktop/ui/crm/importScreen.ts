// What the contact import screen derives from its state: the value mappings it shows, which
// lines go into an import, the entries a run creates first, and the texts of the preview.
import { translate } from "../i18n";
import {
  contactImportFields,
  mappableImportFields,
  type ColumnMapping,
  type DistinctValues,
  type ImportField,
  type ListField,
} from "./importFields";
import type { ContactImportRow, NewListEntry } from "./importRows";
import { mapImportValues, type ImportLists, type ValueMappings } from "./importValues";

export type ImportOutcome = { done: true; number: number } | { done: false; error: unknown };

/** The meanings the file's values get by default, with the user's choices laid over them. */
export function shownValueMappings(
  distinct: DistinctValues,
  lists: ImportLists,
  overrides: ValueMappings,
): ValueMappings {
  const shown: ValueMappings = {};
  for (const field of mappableImportFields) {
    const values = distinct[field];
    if (values) shown[field] = { ...mapImportValues(field, values, lists), ...overrides[field] };
  }
  return shown;
}

/** Lays the given meanings over the overrides, field by field. */
export function withOverrides(overrides: ValueMappings, more: ValueMappings): ValueMappings {
  const merged: ValueMappings = { ...overrides };
  for (const field of mappableImportFields) {
    if (more[field]) merged[field] = { ...overrides[field], ...more[field] };
  }
  return merged;
}

export const isImportable = (row: ContactImportRow, outcome: ImportOutcome | undefined) =>
  row.problems.length === 0 && !outcome?.done;

/** Without a tick of the user, a line goes in unless it is a likely duplicate. */
export function isPicked(
  row: ContactImportRow,
  outcome: ImportOutcome | undefined,
  tick: boolean | undefined,
): boolean {
  return isImportable(row, outcome) && (tick ?? row.duplicateOf === undefined);
}

/** Each entry the rows need once, in the order first met. */
export function entriesToCreate(rows: readonly ContactImportRow[]): NewListEntry[] {
  const seen = new Set<string>();
  return rows
    .flatMap((row) => row.newEntries)
    .filter((entry) => {
      const key = JSON.stringify([entry.target, entry.name]);
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    });
}

/** Line breaks, with the blanks around them, shown as " · ". */
export const onOneLine = (text: string) => text.replace(/\s*[\r\n]\s*/g, " · ");

/** The preview's columns: the type, every mapped field, and the number and addition once a split street gave some. */
export function previewFields(rows: readonly ContactImportRow[], mapping: ColumnMapping): ImportField[] {
  const fromSplitStreet: Partial<Record<ImportField, boolean>> = {
    houseNumber: rows.some((row) => row.contact.address?.houseNumber),
    addressAddition: rows.some((row) => row.contact.address?.addition),
  };
  return contactImportFields.filter(
    (field) => field === "type" || mapping[field] !== undefined || fromSplitStreet[field],
  );
}

const chosenIds = (row: ContactImportRow, field: ListField): string[] => {
  const { contact } = row;
  if (field === "groups") return contact.groupIds ?? [];
  if (field === "industries") return contact.industryIds ?? [];
  const id = field === "salutation" ? contact.salutationId : contact.titleId;
  return id ? [id] : [];
};

/** What the contact gets from the line in the field, as the preview and the column mapping show it. */
export function previewCell(
  field: ImportField,
  row: ContactImportRow,
  mapping: ColumnMapping,
  nameOf: (id: string) => string | undefined,
): string {
  const { contact } = row;
  const company = contact.type === "company";
  switch (field) {
    case "type":
      return translate(company ? "crm.types.company" : "crm.types.person");
    case "name":
      return (company ? contact.name : mapping.lastName === undefined ? contact.lastName : "") ?? "";
    case "name2":
      return (company ? contact.nameAddition : mapping.firstName === undefined ? contact.firstName : "") ?? "";
    case "salutation":
    case "title":
    case "groups":
    case "industries": {
      const names = chosenIds(row, field).flatMap((id) => nameOf(id) ?? []);
      const created = row.newEntries.filter((entry) => entry.target === field).map((entry) => `${entry.name} *`);
      return [...names, ...created].join(", ");
    }
    case "street":
    case "houseNumber":
    case "postalCode":
    case "city":
    case "country":
      return contact.address?.[field] ?? "";
    case "addressAddition":
      return contact.address?.addition ?? "";
    case "lead":
      return contact.lead ? translate("crm.import.yes") : "";
    case "notes":
      return onOneLine(contact.notes ?? "");
    default:
      return String(contact[field] ?? "");
  }
}
