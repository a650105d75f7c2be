// The contact fields an imported file can fill, the guess of which column fills which from the
// titles in four languages, and the cleaning of the cells.
import type { LookupList } from "../records/paths";
import { normalizeForMatch } from "./contacts";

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
export const mappableImportFields = ["type", "salutation", "title", "country", "language", "groups", "industries", "lead"] as const;

export type MappableField = (typeof mappableImportFields)[number];

export type ListField = "salutation" | "title" | "groups" | "industries";

export const listKindOfField: Record<ListField, LookupList> = {
  salutation: "salutations",
  title: "titles",
  groups: "groups",
  industries: "industries",
};

export const isListField = (field: string): field is ListField => Object.hasOwn(listKindOfField, field);

/** The recognised column titles of each field, normalised, in the order they are tried. */
const contactColumnSynonyms: Record<ImportField, readonly string[]> = {
  type: ["type de contact", "kontaktart", "contact type", "tipo di contatto", "type", "typ"],
  name: ["nom 1", "name 1", "nome 1", "company", "company name", "firma", "raison sociale", "organisation", "organization", "firmenname"],
  name2: ["nom 2", "name 2", "nome 2"],
  firstName: ["prenom", "vorname", "first name", "firstname", "given name", "nome"],
  lastName: ["nom de famille", "nachname", "last name", "lastname", "surname", "family name", "cognome", "nom"],
  middleName: ["middle name", "deuxieme prenom", "zweiter vorname", "secondo nome", "weitere vornamen"],
  nameAddition: ["complement de nom", "namenszusatz", "name addition"],
  salutation: ["formule d'appel", "anrede", "salutation", "appellativo"],
  title: ["titre", "titel", "title", "titolo"],
  uid: ["uid", "ide", "no ide", "uid-nr", "numero ide"],
  vatNumber: ["no de tva", "mwst-nr", "mwst-nr.", "vat number", "vat no", "numero de tva", "no iva", "numero iva"],
  birthday: ["anniversaire", "geburtstag", "birthday", "date of birth", "date de naissance", "compleanno", "geburtsdatum"],
  street: ["adresse", "strasse", "street", "address", "rue", "indirizzo", "via", "strasse geschaftlich", "business street", "strasse privat", "home street"],
  houseNumber: ["hausnummer", "house number", "numero civico", "no de rue", "hausnr.", "hausnr"],
  addressAddition: ["complement d'adresse", "adresszusatz", "address line 2", "case postale", "postfach"],
  postalCode: ["npa", "plz", "zip", "zip code", "postal code", "postcode", "code postal", "cap", "postleitzahl", "postleitzahl geschaftlich", "business postal code", "postleitzahl privat", "home postal code"],
  city: ["localite", "ort", "city", "ville", "localita", "town", "ort geschaftlich", "business city", "ort privat", "home city", "wohnort"],
  country: ["pays", "land", "country", "paese", "land/region geschaftlich", "business country/region", "land/region privat", "home country/region"],
  email: ["e-mail", "email", "mail", "e-mail 1", "e-mail-adresse", "e-mail address"],
  emailSecondary: ["e-mail 2", "email 2", "e-mail 2: adresse", "e-mail 2 address"],
  phone: ["telephone", "telefon", "phone", "tel", "tel.", "telefono", "telephone 1", "telefon 1", "telefon geschaftlich", "telefon geschaft", "business phone", "telefon privat", "home phone"],
  phoneSecondary: ["telephone 2", "telefon 2", "phone 2", "telefono 2", "telefon geschaftlich 2", "business phone 2"],
  mobile: ["mobile", "natel", "handy", "mobil", "cellulare", "mobile phone", "mobiltelefon"],
  website: ["site web", "website", "webseite", "web", "url", "sito web", "web page"],
  language: ["langue", "sprache", "language", "lingua"],
  groups: ["categorie", "kategorie", "category", "categoria", "groupe", "gruppe", "group", "groups", "kategorien", "categories"],
  industries: ["secteur", "branche", "industry", "settore", "sector"],
  lead: ["lead"],
  notes: ["remarques", "bemerkungen", "notes", "note", "notizen", "remarks", "comments", "osservazioni"],
};

/** A second "Name 1" column holds the name's second line (bexio's "Nom 1" / "Nom 2" pairs). */
const FIRST_NAME_LINE_TITLES = ["nom 1", "name 1", "nome 1"];

/**
 * Titles, synonyms and values compare in this form: "N° de TVA" reads as "no de tva", and the
 * German "Straße" as "strasse", the only spelling in Switzerland.
 */
export function normalizeHeader(text: string): string {
  return normalizeForMatch(text.replace(/[\u00ba\u00b0]/g, "o").replace(/[\u2019`\u00b4]/g, "'")).replace(/ß/g, "ss");
}

/** Each column fills at most one field; earlier fields win ("nom" is a last name, "nome" a first name). */
export function guessColumnMapping(titles: readonly string[]): ColumnMapping {
  const normalized = titles.map(normalizeHeader);
  const mapping: ColumnMapping = {};
  const used = new Set<number>();
  normalized.forEach((title, column) => {
    const repeat = normalized.indexOf(title) < column;
    if (repeat && FIRST_NAME_LINE_TITLES.includes(title) && mapping.name2 === undefined) {
      mapping.name2 = column;
      used.add(column);
    }
  });
  for (const field of contactImportFields) {
    if (mapping[field] !== undefined) continue;
    for (const synonym of contactColumnSynonyms[field]) {
      const column = normalized.findIndex((title, index) => title === synonym && !used.has(index));
      if (column >= 0) {
        mapping[field] = column;
        used.add(column);
        break;
      }
    }
  }
  return mapping;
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

/** For each mapped field with coded values, its values in the order first met, each once. */
export function distinctMappedValues(rows: readonly string[][], mapping: ColumnMapping): DistinctValues {
  const distinct: DistinctValues = {};
  for (const field of mappableImportFields) {
    const column = mapping[field];
    if (column === undefined) continue;
    distinct[field] = [...new Set(rows.flatMap((row) => splitCellValues(field, row[column])))];
  }
  return distinct;
}
