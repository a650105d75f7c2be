// What the values of an imported file's coded columns mean here: contact types, lead marks,
// countries and languages by their names in four languages, and entries of the lookup lists.
import { displayNames } from "../core/format";
import type { Language } from "../i18n";
import type { ListEntry } from "../records/types";
import { countryCodes } from "../core/countries";
import { listKindOfField, normalizeHeader, type MappableField } from "./importFields";

/** For each raw value: "company"/"person", "true"/"false", a country or language code, an entry id or NEW_ENTRY; empty for unknown or ignored. */
export type ValueMapping = Record<string, string>;

export type ValueMappings = Partial<Record<MappableField, ValueMapping>>;

/** An entry of that name is created before the import. */
export const NEW_ENTRY = "+new";

export interface ImportLists {
  salutations: readonly ListEntry[];
  titles: readonly ListEntry[];
  groups: readonly ListEntry[];
  industries: readonly ListEntry[];
}

const NAME_LANGUAGES: readonly Language[] = ["en", "fr", "de", "it"];

const COMPANY_WORDS = [
  "entreprise",
  "societe",
  "firma",
  "unternehmen",
  "company",
  "business",
  "organisation",
  "organization",
  "azienda",
  "societa",
];
const PERSON_WORDS = ["prive", "privat", "person", "personne", "persona", "private", "individual", "privato", "privee"];
const YES_WORDS = ["oui", "yes", "ja", "si", "true", "1", "x", "vrai", "wahr", "vero"];

const regionNames = (language: string) => displayNames(language, { type: "region", fallback: "none" });

let codesByName: Map<string, string> | undefined;

/** Normalised codes and region names in four languages to codes: "schweiz", "svizzera" and "ch" give CH. */
export function countryCodeByName(): ReadonlyMap<string, string> {
  if (codesByName) return codesByName;
  const namers = NAME_LANGUAGES.map(regionNames);
  codesByName = new Map();
  for (const code of countryCodes) {
    codesByName.set(normalizeHeader(code), code);
    for (const namer of namers) {
      const name = namer.of(code);
      if (name !== undefined) codesByName.set(normalizeHeader(name), code);
    }
  }
  return codesByName;
}

/** "de" for "de", "German", "allemand", "Deutsch" or "tedesco"; empty when none of the four. */
export function languageCodeOf(text: string): Language | "" {
  const normalized = normalizeHeader(text);
  const namers = NAME_LANGUAGES.map((language) => displayNames(language, { type: "language", fallback: "none" }));
  const found = NAME_LANGUAGES.find(
    (code) => normalized === code || namers.some((namer) => normalizeHeader(namer.of(code) ?? "") === normalized),
  );
  return found ?? "";
}

function meaningOf(field: MappableField, normalized: string, lists: ImportLists): string {
  switch (field) {
    case "type":
      return COMPANY_WORDS.includes(normalized) ? "company" : PERSON_WORDS.includes(normalized) ? "person" : "";
    case "lead":
      return YES_WORDS.includes(normalized) ? "true" : "false";
    case "country":
      return countryCodeByName().get(normalized) ?? "";
    case "language":
      return languageCodeOf(normalized);
    default:
      return lists[listKindOfField[field]].find((entry) => normalizeHeader(entry.name) === normalized)?.id ?? NEW_ENTRY;
  }
}

/** The meaning of each raw value of the field, compared in normalised form. */
export function mapImportValues(field: MappableField, values: readonly string[], lists: ImportLists): ValueMapping {
  return Object.fromEntries(values.map((value) => [value, meaningOf(field, normalizeHeader(value), lists)]));
}

/** The meaning of a raw value, empty when it has none (own keys only: a cell may read "constructor"). */
export function meaningIn(mapping: ValueMapping | undefined, value: string): string {
  return mapping && Object.hasOwn(mapping, value) ? mapping[value] : "";
}
