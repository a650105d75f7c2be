// Sends an invoice, a credit note or a reminder by e-mail, its PDF made here and attached.
import { useEffect, useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { useMe } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { WrappingLineField } from "../core/WrappingLineField";
import { useText } from "../i18n";
import { Field, inputClass, primaryButton, secondaryButton } from "../kit";
import { invoicesPaths } from "../records/paths";
import type { Contact, Invoice, Logo } from "../records/types";
import { documentFailure, documentTenantOf } from "./invoiceDocuments";
import {
  bytesToBase64,
  defaultInvoiceMail,
  mailProblem,
  mailSubjectMax,
  mailTextMax,
  splitAddresses,
  type MailReminder,
} from "./invoiceMail";
import { buildInvoicePdf, buildReminderPdf, type PdfFile } from "./invoicePdf";
import { homeCountry, invoicingCurrency } from "../records/helpers";

export interface InvoiceMailComposerProps {
  inv: Invoice;
  contact: Contact | null | undefined;
  /** For a credit note, the invoice it credits. */
  credited: Invoice | null | undefined;
  logo: Logo | null | undefined;
  /** Present when the e-mail carries this reminder. */
  reminder?: MailReminder;
  onSent: () => void;
  onClose: () => void;
}

export function InvoiceMailComposer({
  inv,
  contact,
  credited,
  logo,
  reminder,
  onSent,
  onClose,
}: InvoiceMailComposerProps) {
  const t = useText();
  const me = useMe();
  const tenant = me?.tenant;
  const { busy, error, submit } = useSubmit();
  const [draft] = useState(() =>
    defaultInvoiceMail(
      inv,
      {
        name: tenant?.name ?? "",
        defaultLanguage: tenant?.defaultLanguage || "en",
        country: homeCountry(tenant ?? {}),
        currency: invoicingCurrency(tenant ?? {}),
      },
      contact,
      reminder,
    ),
  );
  const [to, setTo] = useState(draft.to);
  const [cc, setCc] = useState("");
  const [subject, setSubject] = useState(draft.subject);
  const [text, setText] = useState(draft.text);

  const contactEmail = contact?.email;
  useEffect(() => {
    if (contactEmail) setTo((typed) => (typed === "" ? contactEmail : typed));
  }, [contactEmail]);

  const title = reminder ? t("billing.mail.reminderTitle", { level: reminder.level }) : t("billing.mail.title");
  const replyTo = tenant?.company?.email || me?.email;
  const problem = mailProblem({ to, cc, subject, text });

  const makeDocument = (): Promise<PdfFile> => {
    const documentTenant = documentTenantOf(tenant);
    return reminder
      ? buildReminderPdf(inv, documentTenant, logo, reminder.level, reminder.paid)
      : buildInvoicePdf(inv, documentTenant, logo, credited);
  };
  // The document is made first: when that fails, nothing is sent.
  const sendWithDocument = async () => {
    const file = await makeDocument();
    await apiRequest("POST", invoicesPaths.send(inv.id), {
      to: splitAddresses(to),
      cc: splitAddresses(cc),
      subject: subject.trim(),
      text,
      attachment: { name: file.name, data: bytesToBase64(file.bytes) },
      ...(reminder ? { reminder: reminder.level } : {}),
    });
  };
  const send = () =>
    void submit(async () => {
      try {
        await sendWithDocument();
      } catch (failure) {
        throw documentFailure(failure);
      }
    }, onSent);

  return (
    <section aria-label={title} className="space-y-3 rounded border border-slate-200 p-4">
      <h3 className="font-semibold">{title}</h3>
      {/* Not a form: Enter in a field sends nothing; only the button does. */}
      <div className="space-y-3">
        <Field label={t("billing.mail.to")}>
          <input
            className={inputClass}
            placeholder={t("billing.mail.toPlaceholder")}
            value={to}
            onChange={(event) => setTo(event.target.value)}
          />
        </Field>
        <Field label={t("billing.mail.cc")}>
          <input className={inputClass} value={cc} onChange={(event) => setCc(event.target.value)} />
        </Field>
        <Field label={t("billing.mail.subjectLabel")}>
          <WrappingLineField
            label={t("billing.mail.subjectLabel")}
            className={inputClass}
            maxLength={mailSubjectMax}
            value={subject}
            onChange={setSubject}
          />
        </Field>
        <Field label={t("billing.mail.text")}>
          <textarea
            className={`${inputClass} h-48`}
            maxLength={mailTextMax}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </Field>
        <p className="text-sm text-slate-600">
          {t(reminder ? "billing.mail.reminderAttachment" : "billing.mail.attachment")}
        </p>
        <p className="text-sm text-slate-600">
          {t("billing.mail.from", { company: tenant?.name ?? "" })}
          {replyTo && ` ${t("billing.mail.replyTo", { email: replyTo })}`}
        </p>
        {problem && to !== "" && (
          <p role="status" data-testid="mail-problem" className="text-sm text-amber-800">
            {t(problem.key, problem.params)}
          </p>
        )}
        <div className="flex gap-2">
          <button type="button" className={primaryButton} disabled={!!problem || busy} onClick={send}>
            {t(busy ? "billing.mail.sending" : "billing.mail.send")}
          </button>
          <button type="button" className={secondaryButton} disabled={busy} onClick={onClose}>
            {t("common.cancel")}
          </button>
        </div>
        <ErrorNotice error={error} />
      </div>
    </section>
  );
}
