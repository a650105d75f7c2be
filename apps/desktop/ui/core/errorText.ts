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
function textParams(failure: unknown): TextParams {
  if (!(failure instanceof ApiError)) return {};
  return Object.fromEntries(Object.entries(failure.details).filter(([, value]) => typeof value === "string")) as TextParams;
}

/**
 * The text to show for a failure in the UI language. A code without a text of its own (one a
 * newer service introduced, or one naming a whole group of texts) means this app is outdated.
 */
export function errorText(failure: unknown, t: Translate = translate): string {
  const code = errorCode(failure);
  const key = `errors.${code}`;
  if (code === "common.revisionMissing" || catalogueText(key, currentLanguage()) === undefined) return t(OUTDATED_KEY);
  return t(key, textParams(failure));
}
