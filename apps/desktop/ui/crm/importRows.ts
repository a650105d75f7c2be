// The request bodies of new contacts built from the lines of an imported file, each with its
// problems, the lookup entries it needs and the contact or earlier line it likely repeats.
import type { Address, Contact, ContactType } from "../records/types";
import { contactDisplayName, normalizeForMatch } from "./contacts";
import { cleanCell, contactImportFields, isListField, splitCellValues, type ColumnMapping, type ImportField, type ListField, type MappableField } from "./importFields";
import { meaningIn, NEW_ENTRY, type ValueMappings } from "./importValues";

/** The body of POST "/crm/contacts"; only fields with a value are present. */
export type ImportContact = Omit<Partial<Contact>, "type"> & { type: ContactType };

export type ImportProblem = "quoteUnclosed" | "typeMissing" | "nameMissing" | "dateInvalid" | "countryUnknown" | "emailInvalid";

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
  newEntries: NewListEntry[];
  duplicateOf?: DuplicateOf;
}

/** Used only when no column gives the type. */
export type DefaultType = "guess" | ContactType;

export interface ImportRowOptions {
  defaultType: DefaultType;
  /** The index of the data row that an unclosed quote runs on in to the end of the file. */
  unclosedQuoteRow?: number;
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

const isLeapYear = (year: number) => (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
const daysInMonth = (year: number, month: number) => (month === 2 && isLeapYear(year) ? 29 : DAYS_IN_MONTH[month - 1]);

export type ImportDate = { kind: "empty" } | { kind: "date"; date: string } | { kind: "invalid" };

/** "1970-3-5", "5.3.1970" and "5/3/1970" (day first) give "1970-03-05"; a day the calendar lacks is invalid. */
export function parseImportDate(text: string): ImportDate {
  if (text === "") return { kind: "empty" };
  let parts: [string, string, string] | undefined;
  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text);
  const swiss = /^(\d{1,2})[./](\d{1,2})[./](\d{4})$/.exec(text);
  if (iso) parts = [iso[1], iso[2], iso[3]];
  else if (swiss) parts = [swiss[3], swiss[2], swiss[1]];
  if (!parts) return { kind: "invalid" };
  const [year, month, day] = parts.map(Number);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return { kind: "invalid" };
  return { kind: "date", date: `${parts[0]}-${parts[1].padStart(2, "0")}-${parts[2].padStart(2, "0")}` };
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
  const emails = [contact.email, contact.emailSecondary].map((email) => normalizeForMatch(email ?? "")).filter((email) => email !== "");
  const name = normalizeForMatch(contactDisplayName(contact));
  if (name === "") return { emails };
  return { emails, nameAtPostalCode: JSON.stringify([name, normalizeForMatch(contact.address?.postalCode ?? "")]) };
}

/** Likely the same: a shared e-mail, or the same name and postal code of the main address (both absent counts as the same). */
export function isSameContact(a: Comparable, b: Comparable): boolean {
  const [ours, theirs] = [matchKeys(a), matchKeys(b)];
  if (ours.emails.some((email) => theirs.emails.includes(email))) return true;
  return ours.nameAtPostalCode !== undefined && ours.nameAtPostalCode === theirs.nameAtPostalCode;
}

/** The first of the added contacts that is the same as a given one, by the rule of isSameContact, without comparing each pair. */
class DuplicateIndex {
  private readonly first = new Map<string, { order: number; of: DuplicateOf }>();
  private count = 0;

  private static keysOf(keys: MatchKeys): string[] {
    const byName = keys.nameAtPostalCode === undefined ? [] : [`name:${keys.nameAtPostalCode}`];
    return [...keys.emails.map((email) => `email:${email}`), ...byName];
  }

  add(keys: MatchKeys, of: DuplicateOf): void {
    const order = this.count++;
    for (const key of DuplicateIndex.keysOf(keys)) if (!this.first.has(key)) this.first.set(key, { order, of });
  }

  find(keys: MatchKeys): DuplicateOf | undefined {
    const hits = DuplicateIndex.keysOf(keys).flatMap((key) => this.first.get(key) ?? []);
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

function addAddress(row: RowBuilder, read: LineReader, cells: readonly string[], mapping: ColumnMapping): void {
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

function buildRow(cells: readonly string[], line: number, mapping: ColumnMapping, values: ValueMappings, defaultType: DefaultType, swallowing: boolean): ContactImportRow {
  const read = lineReader(cells, mapping, values);
  const type = typeOf(read, defaultType);
  const row = new RowBuilder(type === "company" ? "company" : "person");
  // Its last cell holds the rest of the file, the lines of other contacts with it.
  if (swallowing) row.problem("quoteUnclosed");
  if (type !== "company" && type !== "person") row.problem("typeMissing");
  addNames(row, read);
  addListValues(row, read, cells, mapping);
  const birthday = parseImportDate(read.cell("birthday"));
  if (birthday.kind === "invalid") row.problem("dateInvalid");
  if (birthday.kind === "date") row.set("birthday", birthday.date);
  addAddress(row, read, cells, mapping);
  addCommunication(row, read);
  return { line, contact: row.contact, problems: row.problems, newEntries: row.newEntries };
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
  return rows.map((cells, index) => {
    const row = buildRow(cells, index + 2, mapping, values, options.defaultType, index === options.unclosedQuoteRow);
    const keys = matchKeys(row.contact);
    const duplicateOf = contacts.find(keys) ?? earlierLines.find(keys);
    if (row.problems.length === 0) earlierLines.add(keys, { line: row.line });
    return duplicateOf ? { ...row, duplicateOf } : row;
  });
}
