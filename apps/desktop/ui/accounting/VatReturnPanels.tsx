// Beside the figures: submitting the period's return, or the return in force with its reopening.
import { useState } from "react";
import { apiRequest } from "../core/api";
import { ErrorNotice } from "../core/ErrorNotice";
import { formatDate, formatDateTime } from "../core/format";
import { useSubmit } from "../core/useSubmit";
import { useText } from "../i18n";
import { Badge, primaryButton, secondaryButton } from "../kit";
import { vatReturnsPaths } from "../records/paths";
import type { VatFigures } from "../records/types";
import { useActorName } from "./FiscalYearPanels";
import { today } from "../core/dates";
import { ReopenWithReason } from "./ReopenWithReason";
import { vatNetPayable } from "./vat";
import { isPeriodOver } from "./vatReturn";

export interface VatReturnSubmitPanelProps {
  r: VatFigures;
  loc: string;
  money: (amount: number) => string;
  onDone: () => void;
}

export function VatReturnSubmitPanel({ r, loc, money, onDone }: VatReturnSubmitPanelProps) {
  const t = useText();
  const { busy, error, submit } = useSubmit();
  const over = isPeriodOver(r, today());
  const payable = vatNetPayable(r.figures);
  const send = () =>
    submit(() => apiRequest("POST", vatReturnsPaths.list(), { from: r.from, to: r.to, payable }), onDone);
  return (
    <div className="flex flex-col gap-3 rounded border border-slate-200 p-4 text-sm" data-testid="vat-submit">
      {!over && <p className="text-amber-800">{t("accounting.vat.notOver")}</p>}
      <p className="text-slate-600">
        {t("accounting.vat.submitHelp", {
          date: formatDate(r.to, loc),
          amount: money(Math.abs(payable)),
          side: t(payable >= 0 ? "accounting.vat.toPay" : "accounting.vat.toReceive"),
        })}
      </p>
      <div>
        <button type="button" className={primaryButton} disabled={!over || busy} onClick={() => void send()}>
          {t("accounting.vat.submit")}
        </button>
      </div>
      <ErrorNotice error={error} />
    </div>
  );
}

export interface VatReturnSubmittedPanelProps {
  r: VatFigures;
  loc: string;
  canReopen: boolean;
  onDone: () => void;
}

export function VatReturnSubmittedPanel({ r, loc, canReopen, onDone }: VatReturnSubmittedPanelProps) {
  const t = useText();
  const actorName = useActorName();
  const [reopening, setReopening] = useState(false);
  const submitted = r.submitted!;
  return (
    <div className="flex flex-col gap-3 rounded border border-slate-200 p-4 text-sm" data-testid="vat-submitted">
      <div className="flex flex-wrap items-center gap-2">
        <Badge tone="green">{t("accounting.vat.submitted")}</Badge>
        <span>
          {t("accounting.vat.returnBy", {
            number: submitted.number,
            at: submitted.submittedAt ? formatDateTime(submitted.submittedAt, loc) : "",
            by: actorName(submitted.submittedBy),
          })}
        </span>
      </div>
      <p className="text-slate-600">{t("accounting.vat.locked")}</p>
      {canReopen &&
        (reopening ? (
          <ReopenWithReason
            help={t("accounting.vat.reopenHelp")}
            reasonLabel={t("accounting.vat.reason")}
            action={t("accounting.vat.reopen")}
            reopen={(reason) => apiRequest("POST", vatReturnsPaths.reopen(submitted.from), { reason })}
            onDone={onDone}
            onCancel={() => setReopening(false)}
          />
        ) : (
          <div>
            <button type="button" className={secondaryButton} onClick={() => setReopening(true)}>
              {t("accounting.vat.reopen")}
            </button>
          </div>
        ))}
    </div>
  );
}
