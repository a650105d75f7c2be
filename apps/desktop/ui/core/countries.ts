// The countries an address may name, and their names for a select: the assigned ISO 3166-1
// alpha-2 codes, and XK for Kosovo, which Swiss authorities use though it is not assigned. The
// platform's region names also cover withdrawn codes (FX, UK, SU, YU…) and groupings (EU, UN, ZZ),
// which are no country to save.
import { collator, displayNames } from "./format";
const ASSIGNED_CODES =
  "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL " +
  "BM BN BO BQ BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV " +
  "CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GB GD " +
  "GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM " +
  "IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK " +
  "LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW " +
  "MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR " +
  "PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS " +
  "ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY " +
  "UZ VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW";

/** The assigned ISO 3166-1 alpha-2 codes and XK, in alphabetical order. */
export const countryCodes: readonly string[] = [...ASSIGNED_CODES.split(" "), "XK"].sort();

const known = new Set(countryCodes);

/** A stored country as its code (upper case), when it is set and no known country; undefined otherwise. */
export function unknownCountry(stored: string): string | undefined {
  const code = stored.trim().toUpperCase();
  return code !== "" && !known.has(code) ? code : undefined;
}

const optionsByLanguage = new Map<string, readonly { code: string; name: string }[]>();

/** Every known country once, named in the language and sorted by that name; made once per language, as every address shows them. */
export function countryOptions(language: string): readonly { code: string; name: string }[] {
  const made = optionsByLanguage.get(language);
  if (made) return made;
  const namer = displayNames(language, { type: "region", fallback: "none" });
  const byName = collator(language);
  const options = countryCodes
    .map((code) => ({ code, name: namer.of(code) ?? code }))
    .sort((a, b) => byName.compare(a.name, b.name));
  optionsByLanguage.set(language, options);
  return options;
}
