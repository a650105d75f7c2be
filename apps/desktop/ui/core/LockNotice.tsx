import { Users } from "lucide-react";
import { useText } from "../i18n";
import { formatTime } from "./format";
import { useEditLock } from "./locks";
import { useFormatLocale } from "./session";
import { useUsers } from "./users";

/** The banner at the top of a form: holds the edit lock and names another user who holds it. */
export function LockNotice({ resource }: { resource: string | undefined }) {
  const t = useText();
  const locale = useFormatLocale();
  const { nameOf } = useUsers();
  const { heldBy } = useEditLock(resource);
  if (!heldBy) return null;
  const time = heldBy.since ? formatTime(heldBy.since, locale) : "";
  const name = nameOf(heldBy.by);
  return (
    <div
      role="status"
      data-testid="lock-notice"
      className="flex items-center gap-2 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
    >
      <Users size={16} aria-hidden />
      <span>{name ? t("common.lock.heldByName", { name, time }) : t("common.lock.heldBy", { time })}</span>
    </div>
  );
}
