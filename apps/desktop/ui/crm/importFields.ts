// The contact fields an imported file can fill, the guess of which column fills which from the
// titles in four languages, and the cleaning of the cells.
import type { LookupList } from "../records/paths";
import { normalizeForMatch } from "./contacts";
import { isNoDate } from "./importDates";

/** In the order of the mapping screen, of the guessing and of the preview. */
export const contactImportFields = [
  "type",
  "name",
  "name2",
  "firstName",
  "lastName",
  "middleName",
  "nameAddition",
  "salutation",
  "title",
  "uid",
  "vatNumber",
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
  "industries",
  "lead",
  "notes",
] as const;

export type ImportField = (typeof contactImportFields)[number];

/** The 0-based column of each mapped field; an unmapped field is absent. */
export type ColumnMapping = Partial<Record<ImportField, number>>;

/** The fields whose values are given a meaning before they reach the contact. */
export const mappableImportFields = [
  "type",
  "salutation",
  "title",
  "country",
  "language",
  "groups",
  "industries",
  "lead",
] as const;

export type MappableField = (typeof mappableImportFields)[number];

export type ListField = "salutation" | "title" | "groups" | "industries";

export const listKindOfField: Record<ListField, LookupList> = {
  salutation: "salutations",
  title: "titles",
  groups: "groups",
  industries: "industries",
};

export const isListField = (field: string): field is ListField => Object.hasOwn(listKindOfField, field);

/** The address fields that a file may give twice, for work and for home. */
export const homeAddressFields = ["street", "postalCode", "city", "country"] as const;

export type HomeAddressField = (typeof homeAddressFields)[number];

/** The home address titles of Outlook in German, English and French, Google's second address and the vCard converters'. */
const homeAddressTitles: Record<HomeAddressField, readonly string[]> = {
  street: ["strasse privat", "home street", "rue (domicile)", "address (home): street", "address 2 - street"],
  postalCode: [
    "postleitzahl privat",
    "home postal code",
    "code postal (domicile)",
    "address (home): postal code",
    "address 2 - postal code",
  ],
  city: ["ort privat", "home city", "ville (domicile)", "address (home): city", "address 2 - city"],
  country: [
    "land/region privat",
    "home country/region",
    "pays/region (domicile)",
    "address (home): country",
    "address 2 - country",
  ],
};

/**
 * The recognised column titles of each field, normalised, in the order they are tried: the
 * general ones, then those of Outlook (German, English, French), Google Contacts and the vCard
 * converters, a work column before a home one.
 */
const contactColumnSynonyms: Record<ImportField, readonly string[]> = {
  type: ["type de contact", "kontaktart", "contact type", "tipo di contatto", "type", "typ"],
  name: [
    "nom 1",
    "name 1",
    "nome 1",
    "company",
    "company name",
    "firma",
    "raison sociale",
    "organisation",
    "organization",
    "firmenname",
    "societe",
    "organization name",
    "organization 1 - name",
  ],
  name2: ["nom 2", "name 2", "nome 2"],
  firstName: ["prenom", "vorname", "first name", "firstname", "given name", "nome"],
  lastName: ["nom de famille", "nachname", "last name", "lastname", "surname", "family name", "cognome", "nom"],
  middleName: [
    "middle name",
    "deuxieme prenom",
    "zweiter vorname",
    "secondo nome",
    "weitere vornamen",
    "additional name",
  ],
  nameAddition: ["complement de nom", "namenszusatz", "name addition"],
  salutation: ["formule d'appel", "anrede", "salutation", "appellativo"],
  title: ["titre", "titel", "title", "titolo"],
  uid: ["uid", "ide", "no ide", "uid-nr", "numero ide"],
  vatNumber: ["no de tva", "mwst-nr", "mwst-nr.", "vat number", "vat no", "numero de tva", "no iva", "numero iva"],
  birthday: [
    "anniversaire",
    "geburtstag",
    "birthday",
    "date of birth",
    "date de naissance",
    "compleanno",
    "geburtsdatum",
  ],
  street: [
    "adresse",
    "strasse",
    "street",
    "address",
    "rue",
    "indirizzo",
    "via",
    "strasse geschaftlich",
    "business street",
    "rue (bureau)",
    "address 1 - street",
    "address (work): street",
    ...homeAddressTitles.street,
  ],
  houseNumber: ["hausnummer", "house number", "numero civico", "no de rue", "hausnr.", "hausnr"],
  addressAddition: [
    "complement d'adresse",
    "adresszusatz",
    "address line 2",
    "case postale",
    "postfach",
    "address 1 - po box",
    "address 1 - extended address",
  ],
  postalCode: [
    "npa",
    "plz",
    "zip",
    "zip code",
    "postal code",
    "postcode",
    "code postal",
    "cap",
    "postleitzahl",
    "postleitzahl geschaftlich",
    "business postal code",
    "code postal (bureau)",
    "address 1 - postal code",
    "address (work): postal code",
    ...homeAddressTitles.postalCode,
  ],
  city: [
    "localite",
    "ort",
    "city",
    "ville",
    "localita",
    "town",
    "wohnort",
    "ort geschaftlich",
    "business city",
    "ville (bureau)",
    "address 1 - city",
    "address (work): city",
    ...homeAddressTitles.city,
  ],
  country: [
    "pays",
    "land",
    "country",
    "paese",
    "land/region geschaftlich",
    "business country/region",
    "pays/region (bureau)",
    "address 1 - country",
    "address (work): country",
    ...homeAddressTitles.country,
  ],
  email: [
    "e-mail",
    "email",
    "mail",
    "e-mail 1",
    "e-mail-adresse",
    "e-mail address",
    "courriel",
    "adresse de messagerie",
    "e-mail 1 - value",
    "e-mail (work)",
    "e-mail (internet)",
    "e-mail (home)",
  ],
  emailSecondary: [
    "e-mail 2",
    "email 2",
    "e-mail 2: adresse",
    "e-mail 2 address",
    "courriel 2",
    "adresse de messagerie 2",
    "e-mail 2 - value",
    "e-mail (home)",
  ],
  phone: [
    "telephone",
    "telefon",
    "phone",
    "tel",
    "tel.",
    "telefono",
    "telephone 1",
    "telefon 1",
    "telefon geschaftlich",
    "telefon geschaft",
    "business phone",
    "telephone (bureau)",
    "phone 1 - value",
    "phone (work)",
    "telefon privat",
    "home phone",
    "telephone (domicile)",
    "phone (home)",
  ],
  phoneSecondary: [
    "telephone 2",
    "telefon 2",
    "phone 2",
    "telefono 2",
    "telefon geschaftlich 2",
    "business phone 2",
    "telephone 2 (bureau)",
    "phone 2 - value",
    "telefon privat",
    "home phone",
    "telephone (domicile)",
    "phone (home)",
  ],
  mobile: [
    "mobile",
    "natel",
    "handy",
    "mobil",
    "cellulare",
    "mobile phone",
    "mobiltelefon",
    "tel. mobile",
    "phone (mobile)",
    "phone (cell)",
  ],
  website: ["site web", "website", "webseite", "web", "url", "sito web", "web page", "page web", "website 1 - value"],
  language: ["langue", "sprache", "language", "lingua"],
  groups: [
    "categorie",
    "kategorie",
    "category",
    "categoria",
    "groupe",
    "gruppe",
    "group",
    "groups",
    "kategorien",
    "categories",
  ],
  industries: ["secteur", "branche", "industry", "settore", "sector"],
  lead: ["lead"],
  notes: ["remarques", "bemerkungen", "notes", "note", "notizen", "remarks", "comments", "osservazioni"],
};

/** A second "Name 1" column holds the name's second line (bexio's "Nom 1" / "Nom 2" pairs). */
const FIRST_NAME_LINE_TITLES = ["nom 1", "name 1", "nome 1"];

/** A spreadsheet's "Name": a last name beside a first-name column, else a company's or person's name. */
const PLAIN_NAME = "name";

/** A spreadsheet's "Nr." beside the street: the house number (elsewhere it may be a customer number). */
const NUMBER_TITLES = ["nr.", "nr"];

/**
 * Titles, synonyms and values compare in this form: "N° de TVA" reads as "no de tva", and the
 * German "Straße" as "strasse", the only spelling in Switzerland.
 */
export function normalizeHeader(text: string): string {
  return normalizeForMatch(text.replace(/[\u00ba\u00b0]/g, "o").replace(/[\u2019`\u00b4]/g, "'")).replace(/ß/g, "ss");
}

/** True when the cell holds something: a program's placeholder of no date ("0.0.00") holds nothing. */
export const holdsValue = (cell: string | undefined) => {
  const cleaned = cleanCell(cell);
  return cleaned !== "" && !isNoDate(cleaned);
};

/** For each column, whether some data row holds a value in it. */
function filledColumns(width: number, rows: readonly (readonly string[])[]): boolean[] {
  const filled = Array<boolean>(width).fill(false);
  for (const row of rows) row.forEach((cell, column) => (filled[column] ||= holdsValue(cell)));
  return filled;
}

function synonymsOf(field: ImportField, titles: readonly string[]): readonly string[] {
  const synonyms = contactColumnSynonyms[field];
  const withFirstName = contactColumnSynonyms.firstName.some((synonym) => titles.includes(synonym));
  if (field === (withFirstName ? "lastName" : "name")) return [...synonyms, PLAIN_NAME];
  return synonyms;
}

/** Google's typed phone slots: "Phone 2 - Value" beside "Phone 2 - Label" (or "- Type"). */
const PHONE_SLOT = /^phone (\d+) - value$/;
const MOBILE_LABELS = ["mobile", "* mobile", "cell"];

/** The first phone slot whose label is "Mobile" on every line that fills it: Google's mobile numbers. */
function mobileSlot(normalized: readonly string[], rows: readonly (readonly string[])[]): number | undefined {
  for (const [column, title] of normalized.entries()) {
    const slot = PHONE_SLOT.exec(title)?.[1];
    if (slot === undefined) continue;
    const label = normalized.findIndex(
      (other) => other === `phone ${slot} - label` || other === `phone ${slot} - type`,
    );
    const filled = rows.filter((row) => holdsValue(row[column]));
    if (
      label >= 0 &&
      filled.length > 0 &&
      filled.every((row) => MOBILE_LABELS.includes(normalizeHeader(row[label] ?? "")))
    )
      return column;
  }
  return undefined;
}

/**
 * Each column fills at most one field; earlier fields win ("nom" is a last name, "nome" a first
 * name). Of the columns whose titles could fill a field, the first that holds a value on some
 * line wins, else the first: Outlook's empty "Ort" (a meeting place) never hides "Ort geschäftlich".
 */
export function guessColumnMapping(
  titles: readonly string[],
  rows: readonly (readonly string[])[] = [],
): ColumnMapping {
  const normalized = titles.map(normalizeHeader);
  const filled = filledColumns(titles.length, rows);
  const mapping: ColumnMapping = {};
  const used = new Set<number>();
  const mobile = mobileSlot(normalized, rows);
  if (mobile !== undefined) {
    mapping.mobile = mobile;
    used.add(mobile);
  }
  normalized.forEach((title, column) => {
    const repeat = normalized.indexOf(title) < column;
    if (repeat && FIRST_NAME_LINE_TITLES.includes(title) && mapping.name2 === undefined) {
      mapping.name2 = column;
      used.add(column);
    }
  });
  for (const field of contactImportFields) {
    if (mapping[field] !== undefined) continue;
    const candidates = synonymsOf(field, normalized).flatMap((synonym) => {
      const column = normalized.findIndex((title, index) => title === synonym && !used.has(index));
      return column >= 0 ? [column] : [];
    });
    const column = candidates.find((candidate) => filled[candidate]) ?? candidates[0];
    if (column === undefined) continue;
    mapping[field] = column;
    used.add(column);
  }
  const number = normalized.findIndex(
    (title, index) => NUMBER_TITLES.includes(title) && !used.has(index) && index - 1 === mapping.street,
  );
  if (mapping.houseNumber === undefined && number >= 0) mapping.houseNumber = number;
  return mapping;
}

/**
 * The home address columns that no field takes, for the lines whose address columns are empty:
 * a private contact of an Outlook export has only its home address.
 */
export function homeAddressColumns(
  titles: readonly string[],
  mapping: ColumnMapping,
): Partial<Record<HomeAddressField, number>> {
  const normalized = titles.map(normalizeHeader);
  const mapped = new Set(Object.values(mapping));
  const home: Partial<Record<HomeAddressField, number>> = {};
  for (const field of homeAddressFields) {
    const column = normalized.findIndex(
      (title, index) => homeAddressTitles[field].includes(title) && !mapped.has(index),
    );
    if (column >= 0) home[field] = column;
  }
  return home;
}

export interface UnusedColumn {
  column: number;
  title: string;
  /** The first value the column holds. */
  example: string;
}

/** The columns that hold a value on some line and that no field takes, so that nothing is left behind unseen. */
export function unusedColumns(
  titles: readonly string[],
  rows: readonly (readonly string[])[],
  taken: Iterable<number>,
): UnusedColumn[] {
  const used = new Set(taken);
  return titles.flatMap((title, column) => {
    if (used.has(column)) return [];
    const cell = rows.find((row) => holdsValue(row[column]))?.[column];
    return cell === undefined ? [] : [{ column, title, example: cleanCell(cell) }];
  });
}

/** Spreadsheet column letters: 0 is "A", 25 "Z", 26 "AA". */
export function columnLetter(index: number): string {
  let letters = "";
  for (let rest = index + 1; rest > 0; rest = Math.floor((rest - 1) / 26)) {
    letters = String.fromCharCode(65 + ((rest - 1) % 26)) + letters;
  }
  return letters;
}

/** Trimmed, without the apostrophe with which spreadsheets keep a number as text. */
export function cleanCell(cell: string | undefined): string {
  const trimmed = (cell ?? "").trim();
  return trimmed.startsWith("'") ? trimmed.slice(1).trim() : trimmed;
}

/** The values of a cell: several for groups and industries ("VIP; Kunden , Partner"), else the cell. */
export function splitCellValues(field: ImportField, cell: string | undefined): string[] {
  const cleaned = cleanCell(cell);
  if (cleaned === "") return [];
  if (field !== "groups" && field !== "industries") return [cleaned];
  return cleaned
    .split(/\s*[;,]\s*/)
    .map((value) => value.trim())
    .filter((value) => value !== "");
}

export type DistinctValues = Partial<Record<MappableField, string[]>>;

/** For each mapped field with coded values, its values in the order first met, each once; the home address's countries with the countries. */
export function distinctMappedValues(
  rows: readonly string[][],
  mapping: ColumnMapping,
  homeAddress: Partial<Record<HomeAddressField, number>> = {},
): DistinctValues {
  const distinct: DistinctValues = {};
  for (const field of mappableImportFields) {
    const columns = [mapping[field], field === "country" ? homeAddress.country : undefined].filter(
      (column) => column !== undefined,
    );
    if (columns.length === 0) continue;
    distinct[field] = [
      ...new Set(columns.flatMap((column) => rows.flatMap((row) => splitCellValues(field, row[column])))),
    ];
  }
  return distinct;
}
