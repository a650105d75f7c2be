// Test data: the names that the platforms give region codes which are no country to save (codes
// withdrawn from ISO 3166-1, which they name after their successors, reserved codes and
// groupings), in English, French, German and Italian, as Node, Chromium and WebKitGTK give them,
// and Kosovo's XK, saved though not assigned. Each case says which country code those names must
// give ("" for none).
import { readFileSync } from "node:fs";

/** The assigned ISO 3166-1 alpha-2 codes from Debian's iso-codes data, kept by others than this program. */
export function assignedCountryCodes(): string[] {
  const data = JSON.parse(readFileSync("/usr/share/iso-codes/json/iso_3166-1.json", "utf8")) as {
    "3166-1": { alpha_2: string }[];
  };
  return data["3166-1"].map((country) => country.alpha_2);
}

export interface RegionNameCase {
  codes: string;
  names: readonly [en: string, fr: string, de: string, it: string];
  country: string;
}

export const regionNameCases: readonly RegionNameCase[] = [
  { codes: "FX", names: ["France", "France", "Frankreich", "Francia"], country: "FR" },
  { codes: "UK", names: ["United Kingdom", "Royaume-Uni", "Vereinigtes Königreich", "Regno Unito"], country: "GB" },
  { codes: "SU", names: ["Russia", "Russie", "Russland", "Russia"], country: "RU" },
  { codes: "YU, CS", names: ["Serbia", "Serbie", "Serbien", "Serbia"], country: "RS" },
  { codes: "HV", names: ["Burkina Faso", "Burkina Faso", "Burkina Faso", "Burkina Faso"], country: "BF" },
  { codes: "DY", names: ["Benin", "Bénin", "Benin", "Benin"], country: "BJ" },
  { codes: "ZR", names: ["Congo - Kinshasa", "Congo-Kinshasa", "Kongo-Kinshasa", "Congo - Kinshasa"], country: "CD" },
  { codes: "DD", names: ["Germany", "Allemagne", "Deutschland", "Germania"], country: "DE" },
  { codes: "BU", names: ["Myanmar (Burma)", "Myanmar (Birmanie)", "Myanmar", "Myanmar (Birmania)"], country: "MM" },
  { codes: "AN", names: ["Curaçao", "Curaçao", "Curaçao", "Curaçao"], country: "CW" },
  { codes: "NH", names: ["Vanuatu", "Vanuatu", "Vanuatu", "Vanuatu"], country: "VU" },
  { codes: "RH", names: ["Zimbabwe", "Zimbabwe", "Simbabwe", "Zimbabwe"], country: "ZW" },
  { codes: "TP", names: ["Timor-Leste", "Timor oriental", "Timor-Leste", "Timor Est"], country: "TL" },
  { codes: "VD", names: ["Vietnam", "Viêt Nam", "Vietnam", "Vietnam"], country: "VN" },
  { codes: "YD", names: ["Yemen", "Yémen", "Jemen", "Yemen"], country: "YE" },
  { codes: "XK", names: ["Kosovo", "Kosovo", "Kosovo", "Kosovo"], country: "XK" },
  { codes: "EU", names: ["European Union", "Union européenne", "Europäische Union", "Unione europea"], country: "" },
  { codes: "EZ", names: ["Eurozone", "zone euro", "Eurozone", "Eurozona"], country: "" },
  { codes: "UN", names: ["United Nations", "Nations Unies", "Vereinte Nationen", "Nazioni Unite"], country: "" },
  {
    codes: "ZZ",
    names: ["Unknown Region", "région inconnue", "Unbekannte Region", "Regione sconosciuta"],
    country: "",
  },
  // WebKitGTK's older CLDR data names ZZ differently in French.
  {
    codes: "ZZ",
    names: ["Unknown Region", "région indéterminée", "Unbekannte Region", "Regione sconosciuta"],
    country: "",
  },
  { codes: "XA", names: ["Pseudo-Accents", "pseudo-accents", "Pseudo-Akzente", "Pseudo-accenti"], country: "" },
  { codes: "XB", names: ["Pseudo-Bidi", "pseudo-bidi", "Pseudo-Bidi", "Pseudo-bidi"], country: "" },
  {
    codes: "QO",
    names: ["Outlying Oceania", "régions éloignées de l’Océanie", "Äußeres Ozeanien", "Oceania lontana"],
    country: "",
  },
  { codes: "AC", names: ["Ascension Island", "Île de l’Ascension", "Ascension", "Isola Ascensione"], country: "" },
  { codes: "IC", names: ["Canary Islands", "Îles Canaries", "Kanarische Inseln", "Isole Canarie"], country: "" },
  { codes: "EA", names: ["Ceuta & Melilla", "Ceuta et Melilla", "Ceuta und Melilla", "Ceuta e Melilla"], country: "" },
  {
    codes: "CP",
    names: ["Clipperton Island", "Île Clipperton", "Clipperton-Insel", "Isola di Clipperton"],
    country: "",
  },
  { codes: "CQ", names: ["Sark", "Sercq", "Sark", "Sark"], country: "" },
  { codes: "DG", names: ["Diego Garcia", "Diego Garcia", "Diego Garcia", "Diego Garcia"], country: "" },
  { codes: "TA", names: ["Tristan da Cunha", "Tristan da Cunha", "Tristan da Cunha", "Tristan da Cunha"], country: "" },
];

/** Every name of the cases once, with the country code it must give. */
export function regionCaseNames(): [name: string, country: string][] {
  const byName = new Map<string, string>();
  for (const { names, country } of regionNameCases) for (const name of names) byName.set(name, country);
  return [...byName];
}

/** Each code of the cases, "YU, CS" giving two. */
export const regionCaseCodes = (): Set<string> => new Set(regionNameCases.flatMap((entry) => entry.codes.split(", ")));

/**
 * The names in the four languages of every two-letter code outside the list that the engine names.
 * Passed into pages as its source: it uses nothing but the engine's own Intl.
 */
export const regionNamesOutside = (listed: readonly string[]): Record<string, (string | undefined)[]> => {
  const namers = ["en", "fr", "de", "it"].map(
    (language) => new Intl.DisplayNames(language, { type: "region", fallback: "none" }),
  );
  const named: Record<string, (string | undefined)[]> = {};
  for (let first = 65; first <= 90; first += 1) {
    for (let second = 65; second <= 90; second += 1) {
      const code = String.fromCharCode(first, second);
      const names = namers.map((namer) => namer.of(code));
      if (!listed.includes(code) && names.some((name) => name !== undefined)) named[code] = names;
    }
  }
  return named;
};

/** "code: name" of each name found that no case holds for that code (a name the engine lacks may come as null). */
export function namesWithoutCase(found: Record<string, (string | undefined)[]>): string[] {
  const held = new Set(
    regionNameCases.flatMap(({ codes, names }) =>
      codes.split(", ").flatMap((code) => names.map((name) => `${code}: ${name}`)),
    ),
  );
  return Object.entries(found)
    .flatMap(([code, names]) => names.filter((name) => typeof name === "string").map((name) => `${code}: ${name}`))
    .filter((entry) => !held.has(entry));
}
