import { RotateCw } from "lucide-react";
import { useText } from "../i18n";
import { ApiError } from "./api";
import { errorText } from "./errorText";
import { formatDateTime } from "./format";
import { useFormatLocale, useMe } from "./session";

export interface ErrorNoticeProps {
  /** The failure to show; nothing is shown while there is none. */
  error: unknown;
  /** Reloads the record and starts the form anew from it. */
  onReload?: () => void;
}

/** The error line under a form's buttons; a record changed meanwhile gets an amber box with Reload. */
export function ErrorNotice({ error, onReload }: ErrorNoticeProps) {
  const t = useText();
  if (error === undefined || error === null) return null;
  if (error instanceof ApiError && error.code === "common.modifiedSince") {
    return <ChangedMeanwhile error={error} onReload={onReload} />;
  }
  return (
    <p role="alert" data-testid="error-notice" className="text-sm text-red-700">
      {errorText(error, t)}
    </p>
  );
}

function ChangedMeanwhile({ error, onReload }: { error: ApiError; onReload?: () => void }) {
  const t = useText();
  const me = useMe();
  const locale = useFormatLocale();
  const { updatedAt, updatedBy } = error.details;
  const date = typeof updatedAt === "string" ? formatDateTime(updatedAt, locale) : "";
  const byYou = me !== undefined && updatedBy === me.userId;
  return (
    <div
      role="alert"
      data-testid="modified-since"
      className="flex items-center gap-3 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
    >
      <span className="flex-1">
        {t(byYou ? "common.modifiedSince.byYou" : "common.modifiedSince.byOther", { date })}
      </span>
      <button
        type="button"
        onClick={onReload}
        className="inline-flex items-center gap-1 rounded border border-amber-400 bg-white px-2 py-1 font-medium hover:bg-amber-100"
      >
        <RotateCw size={14} aria-hidden />
        {t("common.modifiedSince.reload")}
      </button>
    </div>
  );
}
