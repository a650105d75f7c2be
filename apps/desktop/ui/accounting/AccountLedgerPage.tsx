// The ledger of one account in one unit, computed from the journal: the balance before the
// period, each entry with the running balance, the period's totals and the closing balance.
import { ArrowLeft } from "lucide-react";
import { Fragment, memo, useCallback, useMemo } from "react";
import { Link, useNavigate, useParams } from "react-router";
import { useAddressQuery } from "../core/addressQuery";
import { errorText } from "../core/errorText";
import { formatDate, formatScaled } from "../core/format";
import { useFormatLocale, useMe } from "../core/session";
import { useApiGet } from "../core/useApiGet";
import { useFirstAfterTurn } from "../core/useFirstAfterTurn";
import { WindowedBody } from "../core/WindowedBody";
import { useText } from "../i18n";
import { Field, inputClass } from "../kit";
import { accountingCurrency } from "../records/helpers";
import { entriesPaths } from "../records/paths";
import type { Entry } from "../records/types";
import { AccountingPage } from "./AccountingPage";
import { DateField } from "./controls";
import { DescriptionLines } from "./DescriptionLines";
import { accountLedger, type LedgerLine, type LedgerResult } from "./ledger";
import { journalEntryAddress } from "../screenPaths/accounting";
import { ledgerBackLink, ledgerUnitParam } from "./ledgerAddress";
import { useScaleOf } from "./scale";
import { useAccountNames } from "./useAccountNames";

const amountCell = "whitespace-nowrap text-right tabular-nums";

export function AccountLedgerPage() {
  const t = useText();
  const me = useMe();
  const { account = "" } = useParams();
  const { query, change } = useAddressQuery();
  const currency = me ? accountingCurrency(me.tenant) : "CHF";
  const unit = query.get("unit") || currency;
  const from = query.get("from") ?? "";
  const to = query.get("to") ?? "";
  const entries = useApiGet<Entry[]>(entriesPaths.list());
  const names = useAccountNames();
  const { scaleOf, error: scaleError } = useScaleOf();
  // The whole journal's parse, the ledger's computation over it and the drawing of its first lines
  // each take a task of their own the first time, so that the page paints between them.
  const journal = useFirstAfterTurn(entries.data);
  const ledger = useMemo(
    () => journal && accountLedger(journal, account, unit, { from: from || undefined, to: to || undefined }),
    [journal, account, unit, from, to],
  );
  const back = ledgerBackLink(query.get("back"), { from, to });
  const name = names.nameOf(account);
  const loadError = entries.error ?? names.error ?? scaleError;

  return (
    <AccountingPage
      title={name ? `${account} ${name}` : account}
      actions={
        <Link to={back.to} className="inline-flex items-center gap-1 text-sm underline">
          <ArrowLeft size={14} aria-hidden className="shrink-0" />
          {t(back.label)}
        </Link>
      }
    >
      <div className="flex flex-wrap items-end gap-3">
        <DateField label={t("accounting.period.from")} value={from} onChange={(value) => change("from", value)} />
        <DateField label={t("accounting.period.to")} value={to} onChange={(value) => change("to", value)} />
        {ledger && ledger.units.length > 1 && (
          <UnitSelect
            units={ledger.units}
            value={unit}
            onChange={(value) => change("unit", ledgerUnitParam(value, currency))}
          />
        )}
      </div>
      {loadError !== undefined ? (
        <p className="text-red-700">{errorText(loadError, t)}</p>
      ) : !ledger || !names.loaded || !scaleOf ? (
        <p>{t("common.loading")}</p>
      ) : (
        <LedgerTable ledger={ledger} unit={unit} from={from} nameOf={names.nameOf} scale={scaleOf(unit)} />
      )}
    </AccountingPage>
  );
}

function UnitSelect({
  units,
  value,
  onChange,
}: {
  units: readonly string[];
  value: string;
  onChange: (unit: string) => void;
}) {
  const t = useText();
  // A unit named in the address that the account was never moved in still shows as chosen.
  const offered = units.includes(value) ? units : [...units, value].sort();
  return (
    <Field label={t("accounting.unit")}>
      <select value={value} onChange={(event) => onChange(event.target.value)} className={inputClass}>
        {offered.map((code) => (
          <option key={code} value={code}>
            {code}
          </option>
        ))}
      </select>
    </Field>
  );
}

interface LedgerTableProps {
  ledger: LedgerResult;
  unit: string;
  from: string;
  nameOf: (account: string) => string | undefined;
  /** The decimals of the unit. */
  scale: number;
}

function LedgerTable(props: LedgerTableProps) {
  const t = useText();
  // Drawn first in a task after the ledger's computation, where nothing else of the page draws.
  const shown = useFirstAfterTurn(props.ledger);
  return shown ? <LedgerLines {...props} ledger={shown} /> : <p>{t("common.loading")}</p>;
}

function LedgerLines({ ledger, unit, from, nameOf, scale }: LedgerTableProps) {
  const t = useText();
  const locale = useFormatLocale();
  const navigate = useNavigate();
  const amount = (value: number) => formatScaled(value, scale, locale);
  const side = (value: number) => (value === 0 ? "" : amount(value));
  const openTitle = t("accounting.ledger.openEntry");
  const open = useCallback((entryId: string) => navigate(journalEntryAddress(entryId)), [navigate]);
  return (
    // Four columns of figures beside the texts: below the widest window their text is smaller, so
    // that a running balance in the hundreds of millions fits beside them.
    <table className="w-full text-left text-sm max-xl:text-xs">
      <thead className="text-slate-500">
        <tr>
          <th className="py-1">{t("accounting.journal.date")}</th>
          <th>{t("accounting.journal.number")}</th>
          <th>{t("accounting.journal.description")}</th>
          <th>{t("accounting.ledger.otherAccounts")}</th>
          <th className="text-right">{t("accounting.debit")}</th>
          <th className="text-right">{t("accounting.credit")}</th>
          <th className="text-right">{t("accounting.balance")}</th>
        </tr>
      </thead>
      <tbody>
        {from && (
          <tr className="border-t border-slate-100 text-slate-500" data-testid="ledger-opening">
            <td className="py-1.5" colSpan={6}>
              {t("accounting.ledger.balanceBefore", { date: formatDate(from, locale) })}
            </td>
            <td className={amountCell}>{amount(ledger.opening)}</td>
          </tr>
        )}
      </tbody>
      <WindowedBody rows={ledger.lines} rowKey={(line) => line.entry.id} columns={7}>
        {(line) => (
          <LedgerLineRow
            key={line.entry.id}
            line={line}
            scale={scale}
            locale={locale}
            nameOf={nameOf}
            openTitle={openTitle}
            onOpen={open}
          />
        )}
      </WindowedBody>
      <tbody>
        {ledger.lines.length === 0 && (
          <tr className="border-t border-slate-100">
            <td className="py-1.5 text-slate-500" colSpan={7}>
              {t("accounting.ledger.noMovement")}
            </td>
          </tr>
        )}
      </tbody>
      <tfoot className="border-t border-slate-300 font-medium">
        <tr data-testid="ledger-total">
          <td className="py-1.5" colSpan={4}>
            {t("accounting.ledger.periodTotal", { unit })}
          </td>
          <td className={amountCell}>{side(ledger.debit)}</td>
          <td className={amountCell}>{side(ledger.credit)}</td>
          <td className={amountCell}>{amount(ledger.closing)}</td>
        </tr>
      </tfoot>
    </table>
  );
}

interface LedgerLineRowProps {
  line: LedgerLine;
  scale: number;
  locale: string;
  nameOf: (account: string) => string | undefined;
  openTitle: string;
  onOpen: (entryId: string) => void;
}

// A line draws again only when what it shows changes; a busy account's ledger draws only the lines
// in view, so that a year of bookings opens as fast as a month.
const LedgerLineRow = memo(function LedgerLineRow({
  line,
  scale,
  locale,
  nameOf,
  openTitle,
  onOpen,
}: LedgerLineRowProps) {
  const { entry, debit, credit, balance, others } = line;
  const side = (value: number) => (value === 0 ? "" : formatScaled(value, scale, locale));
  return (
    <tr
      data-testid="ledger-line"
      title={openTitle}
      className="cursor-pointer border-t border-slate-100 hover:bg-slate-50"
      onClick={() => onOpen(entry.id)}
    >
      <td className="whitespace-nowrap py-1.5">{formatDate(entry.date, locale)}</td>
      <td>{entry.number}</td>
      <td>
        <DescriptionLines text={entry.description} />
      </td>
      <td>
        {others.map((other, index) => (
          <Fragment key={other}>
            {index > 0 && ", "}
            <span title={nameOf(other)}>{other}</span>
          </Fragment>
        ))}
      </td>
      <td className={amountCell}>{side(debit)}</td>
      <td className={amountCell}>{side(credit)}</td>
      <td className={amountCell}>{formatScaled(balance, scale, locale)}</td>
    </tr>
  );
});
