// Saving a document the page made (a PDF) wherever the user chooses, through the native save dialog.
import type { Translate } from "../i18n";
import { errorCodeText } from "./errorText";
import { invokeWithBody } from "./native";

/**
 * Offers the save dialog with `name` suggested and writes `bytes` to the chosen file.
 * Answers true when saved, false when the user cancelled; a failure rejects with the native text.
 * The bytes go as the raw body and the name URI-component encoded in a header: written out as JSON
 * numbers a document would take four times its size and hold the page while it is written.
 */
export function saveFile(name: string, bytes: Uint8Array): Promise<boolean> {
  return invokeWithBody("save_file", bytes, { name: encodeURIComponent(name) });
}

/** The native side's key for a document larger than it takes in one request. */
const TOO_LARGE = "save.tooLarge";

/** The text a screen shows for a rejected saveFile: "The file couldn’t be saved: …". */
export function saveFailedText(failure: unknown, t?: Translate): string {
  if (failure === TOO_LARGE) return errorCodeText(TOO_LARGE, {}, t);
  const reason = failure instanceof Error ? failure.message : String(failure);
  return errorCodeText("common.saveFailed", { reason }, t);
}
