// Adds the first fiscal year (its first and last day) or the next one (its last day only: it
// starts the day after the last year ends).
import { useRef, useState, type ReactNode } from "react";
import { apiRequest } from "../core/api";
import { datesReadable } from "../core/DateInput";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate } from "../core/format";
import { useFormatLocale } from "../core/session";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { primaryButton } from "../kit";
import { fiscalYearsPaths } from "../records/paths";
import type { FiscalYear } from "../records/types";
import { DateField } from "./controls";
import { sameDayNextYear } from "./fiscalYearDates";
import { nextDay, today } from "../core/dates";

export function FiscalYearAddForm({ years, onAdded }: { years: readonly FiscalYear[]; onAdded: () => void }) {
  const last = years.at(-1);
  // A new last year starts the form anew, with the last day that follows from it.
  return last ? (
    <NextYearForm key={last.end} lastEnd={last.end} onAdded={onAdded} />
  ) : (
    <FirstYearForm onAdded={onAdded} />
  );
}

function FirstYearForm({ onAdded }: { onAdded: () => void }) {
  const t = useText();
  const year = today().slice(0, 4);
  const [start, setStart] = useState(`${year}-01-01`);
  const [end, setEnd] = useState(`${year}-12-31`);
  return (
    <AddForm
      body={{ start, end }}
      label={t("accounting.fiscalYears.addFirst")}
      help={t("accounting.fiscalYears.firstHelp")}
      onAdded={onAdded}
    >
      <DateField label={t("accounting.fiscalYears.firstDay")} value={start} onChange={setStart} />
      <DateField label={t("accounting.fiscalYears.lastDay")} value={end} onChange={setEnd} />
    </AddForm>
  );
}

function NextYearForm({ lastEnd, onAdded }: { lastEnd: string; onAdded: () => void }) {
  const t = useText();
  const locale = useFormatLocale();
  const [end, setEnd] = useState(() => sameDayNextYear(lastEnd));
  return (
    <AddForm
      body={{ end }}
      label={t("accounting.fiscalYears.addNext")}
      help={t("accounting.fiscalYears.nextHelp")}
      onAdded={onAdded}
    >
      <div>
        <span className="mb-1 block text-xs text-slate-500">{t("accounting.fiscalYears.nextStart")}</span>
        <p className="py-1.5" data-testid="next-start">
          {formatDate(nextDay(lastEnd), locale)}
        </p>
      </div>
      <DateField label={t("accounting.fiscalYears.lastDay")} value={end} onChange={setEnd} />
    </AddForm>
  );
}

interface AddFormProps {
  body: { start?: string; end: string };
  label: string;
  help: string;
  onAdded: () => void;
  children: ReactNode;
}

function AddForm({ body, label, help, onAdded, children }: AddFormProps) {
  const { busy, error, submit } = useSubmit();
  const box = useRef<HTMLDivElement>(null);
  const add = () =>
    datesReadable(box.current) && submit(() => apiRequest("POST", fiscalYearsPaths.list(), body), onAdded);
  return (
    <div ref={box} className="flex flex-col gap-2 rounded border border-slate-200 p-4">
      <div className="flex flex-wrap items-end gap-3">
        {children}
        <button type="button" className={primaryButton} disabled={busy || body.end === ""} onClick={() => void add()}>
          {label}
        </button>
      </div>
      <p className="text-xs text-slate-500">{help}</p>
      <ErrorNotice error={error} />
    </div>
  );
}
