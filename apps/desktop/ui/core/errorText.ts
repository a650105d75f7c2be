import { catalogueText, currentLanguage, translate, type TextParams, type Translate } from "../i18n";
import { ApiError } from "./api";
import { formatDate, localeOf } from "./format";
import { sessionStore } from "./session";

const OUTDATED_KEY = "errors.common.appOutdated";

/** The error code of any failure: an ApiError's code, a native rejection's key, else internal. */
export function errorCode(failure: unknown): string {
  if (failure instanceof ApiError) return failure.code;
  if (typeof failure === "string") return failure;
  return "common.internal";
}

const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;

/**
 * Only string details fill placeholders; other values leave theirs as written. The service
 * names days as ISO dates and automatic postings by their role code: the text reads them in the
 * user's date format and by the role's name.
 */
function textParams(details: Readonly<Record<string, unknown>>, t: Translate): TextParams {
  const language = currentLanguage();
  const locale = localeOf(language, sessionStore.getState().me?.tenant.country);
  const shown = ([name, value]: [string, string]): string => {
    if (ISO_DATE.test(value)) return formatDate(value, locale);
    const role = `accounting.roles.${value}`;
    if (name === "role" && catalogueText(role, language) !== undefined) return t(role);
    return value;
  };
  const strings = Object.entries(details).filter((entry): entry is [string, string] => typeof entry[1] === "string");
  return Object.fromEntries(strings.map((entry) => [entry[0], shown(entry)]));
}

/**
 * The text of an error code with its details in the UI language. A code without a text of its
 * own (one a newer service introduced, or one naming a whole group of texts) means this app is
 * outdated.
 */
export function errorCodeText(
  code: string,
  details: Readonly<Record<string, unknown>> = {},
  t: Translate = translate,
): string {
  const key = `errors.${code}`;
  if (code === "common.revisionMissing" || catalogueText(key, currentLanguage()) === undefined) return t(OUTDATED_KEY);
  return t(key, textParams(details, t));
}

/** The text to show for a failure; a native rejection's key has no parameters. */
export function errorText(failure: unknown, t: Translate = translate): string {
  return errorCodeText(errorCode(failure), failure instanceof ApiError ? failure.details : {}, t);
}
