import { catalogueText, currentLanguage, translate, type TextParams, type Translate } from "../i18n";
import { ApiError } from "./api";

const OUTDATED_KEY = "errors.common.appOutdated";

/** The error code of any failure: an ApiError's code, a native rejection's key, else internal. */
export function errorCode(failure: unknown): string {
  if (failure instanceof ApiError) return failure.code;
  if (typeof failure === "string") return failure;
  return "common.internal";
}

/** Only string details fill placeholders; other values leave theirs as written. */
function textParams(details: Readonly<Record<string, unknown>>): TextParams {
  return Object.fromEntries(Object.entries(details).filter(([, value]) => typeof value === "string")) as TextParams;
}

/**
 * The text of an error code with its details in the UI language. A code without a text of its
 * own (one a newer service introduced, or one naming a whole group of texts) means this app is
 * outdated.
 */
export function errorCodeText(code: string, details: Readonly<Record<string, unknown>> = {}, t: Translate = translate): string {
  const key = `errors.${code}`;
  if (code === "common.revisionMissing" || catalogueText(key, currentLanguage()) === undefined) return t(OUTDATED_KEY);
  return t(key, textParams(details));
}

/** The text to show for a failure; a native rejection's key has no parameters. */
export function errorText(failure: unknown, t: Translate = translate): string {
  return errorCodeText(errorCode(failure), failure instanceof ApiError ? failure.details : {}, t);
}
