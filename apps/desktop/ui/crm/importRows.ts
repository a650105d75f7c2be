// The request bodies of new contacts built from the lines of an imported file, each with its
// problems, the lookup entries it needs and the contact or earlier line it likely repeats.
import type { Address, Contact, ContactType } from "../records/types";
import { normalizeForMatch } from "./contacts";
import { contactDisplayName } from "../core/contactText";
import { dateOrderOf, parseImportDate, type DateOrder } from "./importDates";
import {
  cleanCell,
  contactImportFields,
  homeAddressFields,
  isListField,
  splitCellValues,
  type ColumnMapping,
  type HomeAddressField,
  type ImportField,
  type ListField,
  type MappableField,
} from "./importFields";
import { meaningIn, NEW_ENTRY, type ValueMappings } from "./importValues";

/** The body of POST "/crm/contacts"; only fields with a value are present. */
export type ImportContact = Omit<Partial<Contact>, "type"> & { type: ContactType };

/** What leaves a line out of the import until the file or the mapping is corrected. */
export type ImportProblem = "quoteUnclosed" | "typeMissing" | "nameMissing" | "countryUnknown" | "emailInvalid";

/** What the line loses when imported as it is: a date that cannot be read is left empty. */
export type ImportWarning = "dateInvalid";

export interface NewListEntry {
  target: ListField;
  name: string;
}

export type DuplicateOf = { number: number } | { line: number };

export interface ContactImportRow {
  /** The file line: the first data row is line 2. */
  line: number;
  contact: ImportContact;
  problems: ImportProblem[];
  warnings: ImportWarning[];
  newEntries: NewListEntry[];
  duplicateOf?: DuplicateOf;
}

/** Used only when no column gives the type. */
export type DefaultType = "guess" | ContactType;

export interface ImportRowOptions {
  defaultType: DefaultType;
  /** The index of the data row that an unclosed quote runs on in to the end of the file. */
  unclosedQuoteRow?: number;
  /** The columns of the home address, taken on the lines whose mapped address is empty. */
  homeAddress?: Partial<Record<HomeAddressField, number>>;
}

export interface StreetLine {
  street: string;
  houseNumber?: string;
  addition?: string;
}

const HOUSE_NUMBER_AT_END = /^(.*\S)\s+(\d+\s?[a-zA-Z]?(?:\s?(?:bis|ter))?)$/i;

/** "Bahnhofstrasse 12a" into street and number; further lines of the cell become the addition. */
export function splitStreetLine(text: string): StreetLine {
  const [first = "", ...others] = text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
  const addition = others.length ? { addition: others.join(", ") } : {};
  const match = HOUSE_NUMBER_AT_END.exec(first);
  return match ? { street: match[1], houseNumber: match[2], ...addition } : { street: first, ...addition };
}

const EMAIL_SHAPE = /^[^@\s]+@[^@\s]+$/;

/** The texts the duplicate rule compares, normalised. */
interface MatchKeys {
  emails: string[];
  /** Name and postal code together; absent without a name. */
  nameAtPostalCode?: string;
}

type Comparable = ImportContact | Contact;

function matchKeys(contact: Comparable): MatchKeys {
  const emails = [contact.email, contact.emailSecondary]
    .map((email) => normalizeForMatch(email ?? ""))
    .filter((email) => email !== "");
  const name = normalizeForMatch(contactDisplayName(contact));
  if (name === "") return { emails };
  return { emails, nameAtPostalCode: JSON.stringify([name, normalizeForMatch(contact.address?.postalCode ?? "")]) };
}

/**
 * Likely the same: a shared e-mail, or the same name and postal code of the main address (both
 * absent counts as the same) unless both have e-mails and none is shared: two people of one
 * name in one town, each with an address of their own, are two contacts.
 */
export function isSameContact(a: Comparable, b: Comparable): boolean {
  const [ours, theirs] = [matchKeys(a), matchKeys(b)];
  if (ours.emails.some((email) => theirs.emails.includes(email))) return true;
  if (ours.emails.length > 0 && theirs.emails.length > 0) return false;
  return ours.nameAtPostalCode !== undefined && ours.nameAtPostalCode === theirs.nameAtPostalCode;
}

interface Added {
  order: number;
  of: DuplicateOf;
}

/** The first of the added contacts that is the same as a given one, by the rule of isSameContact, without comparing each pair. */
class DuplicateIndex {
  private readonly byEmail = new Map<string, Added>();
  /** By name and postal code, the first added with e-mails and the first without: only the latter is like a line with e-mails. */
  private readonly byName = new Map<string, { withEmail?: Added; withoutEmail?: Added }>();
  private count = 0;

  add(keys: MatchKeys, of: DuplicateOf): void {
    const added = { order: this.count++, of };
    for (const email of keys.emails) if (!this.byEmail.has(email)) this.byEmail.set(email, added);
    if (keys.nameAtPostalCode === undefined) return;
    const named = this.byName.get(keys.nameAtPostalCode) ?? {};
    if (keys.emails.length > 0) named.withEmail ??= added;
    else named.withoutEmail ??= added;
    this.byName.set(keys.nameAtPostalCode, named);
  }

  find(keys: MatchKeys): DuplicateOf | undefined {
    const hits = keys.emails.flatMap((email) => this.byEmail.get(email) ?? []);
    const named = keys.nameAtPostalCode === undefined ? undefined : this.byName.get(keys.nameAtPostalCode);
    if (named?.withoutEmail) hits.push(named.withoutEmail);
    if (named?.withEmail && keys.emails.length === 0) hits.push(named.withEmail);
    return hits.sort((a, b) => a.order - b.order)[0]?.of;
  }
}

interface LineReader {
  has: (field: ImportField) => boolean;
  /** The cleaned cell of the field's column, empty without one. */
  cell: (field: ImportField) => string;
  meaning: (field: MappableField, raw: string) => string;
}

function lineReader(cells: readonly string[], mapping: ColumnMapping, values: ValueMappings): LineReader {
  const has = (field: ImportField) => mapping[field] !== undefined;
  return {
    has,
    cell: (field) => (has(field) ? cleanCell(cells[mapping[field]!]) : ""),
    meaning: (field, raw) => meaningIn(values[field], raw),
  };
}

function typeOf(read: LineReader, defaultType: DefaultType): string {
  if (read.has("type")) return read.meaning("type", read.cell("type"));
  if (defaultType !== "guess") return defaultType;
  if (read.cell("name") !== "") return "company";
  return (["firstName", "lastName", "name2"] as const).some((field) => read.cell(field) !== "") ? "person" : "company";
}

/** Builds one line's body, setting only the fields with a value and noting each problem once. */
class RowBuilder {
  readonly contact: ImportContact;
  readonly problems: ImportProblem[] = [];
  readonly warnings: ImportWarning[] = [];
  readonly newEntries: NewListEntry[] = [];

  constructor(type: ContactType) {
    this.contact = { type };
  }

  set<K extends keyof ImportContact>(key: K, value: ImportContact[K] | "" | undefined): void {
    if (value !== undefined && value !== "") this.contact[key] = value as ImportContact[K];
  }

  problem(code: ImportProblem): void {
    if (!this.problems.includes(code)) this.problems.push(code);
  }

  warning(code: ImportWarning): void {
    if (!this.warnings.includes(code)) this.warnings.push(code);
  }
}

function addNames(row: RowBuilder, read: LineReader): void {
  const first = (...fields: ImportField[]) => fields.map(read.cell).find((value) => value !== "") ?? "";
  if (row.contact.type === "company") {
    row.set("name", first("name", "lastName"));
    row.set("nameAddition", first("nameAddition", "name2"));
    row.set("uid", read.cell("uid"));
    row.set("vatNumber", read.cell("vatNumber"));
    if (!row.contact.name) row.problem("nameMissing");
  } else {
    row.set("lastName", first("lastName", "name"));
    row.set("firstName", first("firstName", "name2"));
    row.set("middleName", read.cell("middleName"));
    if (!row.contact.lastName && !row.contact.firstName) row.problem("nameMissing");
  }
}

function addListValues(row: RowBuilder, read: LineReader, cells: readonly string[], mapping: ColumnMapping): void {
  const personOnly: ListField[] = ["salutation", "title"];
  const ids: Partial<Record<ListField, string[]>> = {};
  for (const field of contactImportFields.filter(isListField)) {
    if (mapping[field] === undefined || (personOnly.includes(field) && row.contact.type !== "person")) continue;
    for (const value of splitCellValues(field, cells[mapping[field]!])) {
      const meaning = read.meaning(field, value);
      if (meaning === NEW_ENTRY) row.newEntries.push({ target: field, name: value });
      else if (meaning !== "") (ids[field] ??= []).push(meaning);
    }
  }
  if (ids.groups) row.set("groupIds", ids.groups);
  if (ids.industries) row.set("industryIds", ids.industries);
  row.set("salutationId", ids.salutation?.[0]);
  row.set("titleId", ids.title?.[0]);
}

function streetPart(read: LineReader, cells: readonly string[], mapping: ColumnMapping): StreetLine | undefined {
  if (!read.has("street")) return undefined;
  const raw = (cells[mapping.street!] ?? "").replace(/^\s*'/, "");
  if (raw.trim() === "") return undefined;
  return read.has("houseNumber") ? { street: read.cell("street") } : splitStreetLine(raw);
}

const ADDRESS_LINE_FIELDS = ["street", "houseNumber", "addressAddition", "postalCode", "city"] as const;

/** The mapping with the home address columns in place of the address ones when those are all empty on the line. */
function addressMapping(
  cells: readonly string[],
  mapping: ColumnMapping,
  home: ImportRowOptions["homeAddress"],
): ColumnMapping {
  if (!home || Object.keys(home).length === 0) return mapping;
  const empty = ADDRESS_LINE_FIELDS.every(
    (field) => mapping[field] === undefined || cleanCell(cells[mapping[field]!]) === "",
  );
  if (!empty) return mapping;
  const homeMapping: ColumnMapping = { ...mapping, houseNumber: undefined, addressAddition: undefined };
  for (const field of homeAddressFields) {
    const column = home[field];
    // The country of the home address, or else the one given beside the empty address.
    if (column !== undefined && (field !== "country" || cleanCell(cells[column]) !== "")) homeMapping[field] = column;
  }
  return homeMapping;
}

function addAddress(
  row: RowBuilder,
  cells: readonly string[],
  lineMapping: ColumnMapping,
  values: ValueMappings,
  home: ImportRowOptions["homeAddress"],
): void {
  const mapping = addressMapping(cells, lineMapping, home);
  const read = lineReader(cells, mapping, values);
  const street = streetPart(read, cells, mapping);
  const address: Address = {};
  const put = (key: keyof Address, value: string | undefined) => {
    if (value) address[key] = value;
  };
  put("street", street?.street);
  put("houseNumber", read.cell("houseNumber") || street?.houseNumber);
  put("addition", read.cell("addressAddition") || street?.addition);
  put("postalCode", read.cell("postalCode"));
  put("city", read.cell("city"));
  const holdsMore = Object.keys(address).length > 0;
  const country = read.cell("country");
  if (country !== "") {
    const code = read.meaning("country", country);
    if (code !== "") address.country = code;
    else row.problem("countryUnknown");
  }
  if (holdsMore) row.set("address", address);
}

function addCommunication(row: RowBuilder, read: LineReader): void {
  for (const field of ["email", "emailSecondary"] as const) {
    const email = read.cell(field);
    row.set(field, email);
    if (email !== "" && !EMAIL_SHAPE.test(email)) row.problem("emailInvalid");
  }
  for (const field of ["phone", "phoneSecondary", "mobile", "website"] as const) row.set(field, read.cell(field));
  const language = read.cell("language");
  if (language !== "") row.set("language", read.meaning("language", language));
  if (read.has("lead") && read.meaning("lead", read.cell("lead")) === "true") row.set("lead", true);
  row.set("notes", read.cell("notes"));
}

interface SheetOptions extends ImportRowOptions {
  dateOrder: DateOrder;
}

function buildRow(
  cells: readonly string[],
  line: number,
  mapping: ColumnMapping,
  values: ValueMappings,
  options: SheetOptions,
  swallowing: boolean,
): ContactImportRow {
  const read = lineReader(cells, mapping, values);
  const type = typeOf(read, options.defaultType);
  const row = new RowBuilder(type === "company" ? "company" : "person");
  // Its last cell holds the rest of the file, the lines of other contacts with it.
  if (swallowing) row.problem("quoteUnclosed");
  if (type !== "company" && type !== "person") row.problem("typeMissing");
  addNames(row, read);
  addListValues(row, read, cells, mapping);
  const birthday = parseImportDate(read.cell("birthday"), options.dateOrder);
  if (birthday.kind === "invalid") row.warning("dateInvalid");
  if (birthday.kind === "date") row.set("birthday", birthday.date);
  addAddress(row, cells, mapping, values, options.homeAddress);
  addCommunication(row, read);
  return { line, contact: row.contact, problems: row.problems, warnings: row.warnings, newEntries: row.newEntries };
}

/**
 * One built line per data row, in order. A line is marked as a likely duplicate of the first
 * live existing contact that is the same, else of the first earlier line without problems.
 */
export function buildImportRows(
  rows: readonly string[][],
  mapping: ColumnMapping,
  values: ValueMappings,
  options: ImportRowOptions,
  existing: readonly Contact[],
): ContactImportRow[] {
  const contacts = new DuplicateIndex();
  for (const contact of existing) {
    if (!contact.deletedAt && !contact.erasedAt) contacts.add(matchKeys(contact), { number: contact.number });
  }
  const earlierLines = new DuplicateIndex();
  const birthdays = mapping.birthday === undefined ? [] : rows.map((cells) => cleanCell(cells[mapping.birthday!]));
  const sheetOptions = { ...options, dateOrder: dateOrderOf(birthdays) };
  return rows.map((cells, index) => {
    const row = buildRow(cells, index + 2, mapping, values, sheetOptions, index === options.unclosedQuoteRow);
    const keys = matchKeys(row.contact);
    const duplicateOf = contacts.find(keys) ?? earlierLines.find(keys);
    if (row.problems.length === 0) earlierLines.add(keys, { line: row.line });
    return duplicateOf ? { ...row, duplicateOf } : row;
  });
}
