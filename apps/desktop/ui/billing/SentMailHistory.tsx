// The e-mails an invoice was sent by, newest first, with who sent each and to whom.
import { formatDateTime } from "../core/format";
import { useUsers } from "../core/users";
import { useText } from "../i18n";
import type { SentMail } from "../records/types";

export interface SentMailHistoryProps {
  /** The invoice's e-mails as stored, oldest first. */
  sent: readonly SentMail[];
  loc: string;
}

export function SentMailHistory({ sent, loc }: SentMailHistoryProps) {
  const t = useText();
  const { nameOf } = useUsers();
  if (sent.length === 0) return null;
  return (
    <section aria-label={t("billing.mail.history")} className="space-y-2">
      <h2 className="font-semibold">{t("billing.mail.history")}</h2>
      <ul className="space-y-1 text-sm">
        {[...sent].reverse().map((mail, index) => (
          <li key={`${mail.at}-${index}`}>
            {t("billing.mail.sentLine", {
              date: formatDateTime(mail.at, loc),
              user: nameOf(mail.by) ?? "—",
              to: [...mail.to, ...(mail.cc ?? [])].join(", "),
            })}
            {mail.reminder ? (
              <span className="text-slate-500"> ({t("billing.reminder.name", { level: mail.reminder })})</span>
            ) : null}
          </li>
        ))}
      </ul>
    </section>
  );
}
