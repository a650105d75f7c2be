// The UI language, its choice kept on this computer, and the translators of the four catalogues.
import i18next from "i18next";
import { useMemo } from "react";
import { initReactI18next, useTranslation } from "react-i18next";
import { keptUntilSignOut } from "../base/signOut";
// The catalogues travel as JSON text: a string costs the page next to nothing at start, where an
// object literal of each tree is compiled and built before the first draw. A language's tree is
// parsed when that language is first needed.
import de from "./de.json?raw";
import en from "./en.json?raw";
import fr from "./fr.json?raw";
import it from "./it.json?raw";

export type Language = "en" | "fr" | "de" | "it";

/** The UI languages in the order of every language select. */
export const languages: readonly { code: Language; name: string }[] = [
  { code: "en", name: "English" },
  { code: "fr", name: "Français" },
  { code: "de", name: "Deutsch" },
  { code: "it", name: "Italiano" },
];

const catalogueTexts: Record<Language, string> = { en, fr, de, it };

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

const parsed = new Set<Language>();

function parseCatalogue(code: Language): object {
  parsed.add(code);
  return JSON.parse(catalogueTexts[code]) as object;
}

/** Gives the library a language's tree unless it has it already. */
function loadCatalogue(code: Language): void {
  // Freshly parsed, the tree needs no defensive copy.
  if (!parsed.has(code))
    i18n.addResourceBundle(code, "translation", parseCatalogue(code), false, false, { skipCopy: true });
}

/** A language's tree of texts. */
export function catalogue(code: Language): object {
  loadCatalogue(code);
  return i18n.getResourceBundle(code, "translation") as object;
}

const startLanguage = storedLanguage() ?? "en";

void i18n.use(initReactI18next).init({
  // English is the fallback, so it is always there.
  resources: Object.fromEntries(
    [...new Set<Language>(["en", startLanguage])].map((code) => [code, { translation: parseCatalogue(code) }]),
  ),
  lng: startLanguage,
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

// The page says which language it shows, so that a screen reader speaks it and the browser
// hyphenates and checks spelling in it.
const markPageLanguage = (code: unknown) => {
  if (isLanguage(code) && globalThis.document) globalThis.document.documentElement.lang = code;
};
i18n.on("languageChanged", markPageLanguage);
markPageLanguage(i18n.language);

// Before the library looks for the new language's texts, whoever asked for the change.
i18n.on("languageChanging", (code: unknown) => {
  if (isLanguage(code)) loadCatalogue(code);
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
  tenantLanguageShown = false;
  void i18n.changeLanguage(code);
}

/** Whether the language shown is the signed-in company's default rather than a choice. */
let tenantLanguageShown = false;

/** The tenant's default applies only while nobody chose a language on this computer. */
export function applyTenantLanguage(code: unknown): void {
  if (storedLanguage() !== undefined || !isLanguage(code)) return;
  tenantLanguageShown = true;
  void i18n.changeLanguage(code);
}

// The default belongs to the company: once its user signed out, the page speaks this computer's
// language again, as at its start.
keptUntilSignOut({
  forget: () => {
    if (!tenantLanguageShown) return;
    tenantLanguageShown = false;
    void i18n.changeLanguage(storedLanguage() ?? "en");
  },
});

/** Text parameters; they only ever fill placeholders and never steer the look-up. */
export type TextParams = Readonly<Record<string, string | number>>;

/** Looks up a text; `count` picks the plural form of a "_one"/"_other" pair. */
export type Translate = (key: string, params?: TextParams, count?: number) => string;

function translatorOf(t: (key: string, options: object) => string): Translate {
  return (key, params = {}, count) =>
    t(key, count === undefined ? { replace: params } : { replace: { count, ...params }, count });
}

/** A translator fixed to one language (documents are written in their own language). */
export function fixedTranslator(language: Language): Translate {
  loadCatalogue(language);
  return translatorOf(i18n.getFixedT(language) as (key: string, options: object) => string);
}

/** The translator of the current UI language, outside React. */
export const translate: Translate = (key, params, count) => fixedTranslator(currentLanguage())(key, params, count);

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
  loadCatalogue(language);
  for (const code of [language, "en"] as const) {
    const value = i18n.getResource(code, "translation", key);
    if (typeof value === "string") return value;
  }
  return undefined;
}
