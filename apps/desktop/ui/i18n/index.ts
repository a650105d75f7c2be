// The UI language, its choice kept on this computer, and the translators of the four catalogues.
import i18next from "i18next";
import { useMemo } from "react";
import { initReactI18next, useTranslation } from "react-i18next";
import de from "./de.json";
import en from "./en.json";
import fr from "./fr.json";
import it from "./it.json";

export type Language = "en" | "fr" | "de" | "it";

/** The UI languages in the order of every language select. */
export const languages: readonly { code: Language; name: string }[] = [
  { code: "en", name: "English" },
  { code: "fr", name: "Français" },
  { code: "de", name: "Deutsch" },
  { code: "it", name: "Italiano" },
];

export const catalogues: Record<Language, object> = { en, fr, de, it };

export const STORED_LANGUAGE_KEY = "vantorix.language";

export function isLanguage(value: unknown): value is Language {
  return typeof value === "string" && languages.some((language) => language.code === value);
}

function storedLanguage(): Language | undefined {
  try {
    const value = globalThis.localStorage?.getItem(STORED_LANGUAGE_KEY);
    return isLanguage(value) ? value : undefined;
  } catch {
    return undefined; // unreadable storage counts as no choice
  }
}

export const i18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  resources: Object.fromEntries(
    Object.entries(catalogues).map(([code, tree]) => [code, { translation: tree }]),
  ),
  lng: storedLanguage() ?? "en",
  fallbackLng: "en",
  ns: ["translation"],
  defaultNS: "translation",
  keySeparator: ".",
  // Keys never name a namespace; a ":" in a key is part of the key.
  nsSeparator: false,
  returnNull: false,
  returnEmptyString: false,
  initAsync: false,
  interpolation: { escapeValue: false, skipOnVariables: true },
});

export function currentLanguage(): Language {
  return isLanguage(i18n.language) ? i18n.language : "en";
}

/** Keeps the user's choice on this computer and switches every shown text at once. */
export function chooseLanguage(code: Language): void {
  try {
    globalThis.localStorage?.setItem(STORED_LANGUAGE_KEY, code);
  } catch {
    // unwritable storage: the choice holds for this page only
  }
  void i18n.changeLanguage(code);
}

/** The tenant's default applies only while nobody chose a language on this computer. */
export function applyTenantLanguage(code: unknown): void {
  if (storedLanguage() !== undefined || !isLanguage(code)) return;
  void i18n.changeLanguage(code);
}

/** Text parameters; they only ever fill placeholders and never steer the look-up. */
export type TextParams = Readonly<Record<string, string | number>>;

/** Looks up a text; `count` picks the plural form of a "_one"/"_other" pair. */
export type Translate = (key: string, params?: TextParams, count?: number) => string;

function translatorOf(t: (key: string, options: object) => string): Translate {
  return (key, params = {}, count) =>
    t(key, count === undefined ? { replace: params } : { replace: { count, ...params }, count });
}

/**
 * The language a document is written in: the first candidate that is one of the four (the
 * invoice's, then its customer's, then the company's default language), else English.
 */
export function documentLanguage(...candidates: unknown[]): Language {
  return candidates.find(isLanguage) ?? "en";
}

/** A translator fixed to one language (documents are written in their own language). */
export function fixedTranslator(language: Language): Translate {
  return translatorOf(i18n.getFixedT(language) as (key: string, options: object) => string);
}

/** The translator of the current UI language, outside React. */
export const translate: Translate = (key, params, count) =>
  fixedTranslator(currentLanguage())(key, params, count);

/** The translator of the UI language; the component re-renders when the language changes. */
export function useText(): Translate {
  const { t } = useTranslation();
  return useMemo(() => translatorOf(t as unknown as (key: string, options: object) => string), [t]);
}

/** The current UI language, re-rendering on change. */
export function useLanguage(): Language {
  const { i18n: instance } = useTranslation();
  return isLanguage(instance.language) ? instance.language : "en";
}

/** The text under a key as the catalogue has it in the language or English, if it is a text. */
export function catalogueText(key: string, language: Language): string | undefined {
  for (const code of [language, "en"] as const) {
    const value = i18n.getResource(code, "translation", key);
    if (typeof value === "string") return value;
  }
  return undefined;
}
