// The lines of a manual entry: account, debit and credit, and, when they matter, unit, rate and
// VAT code; the totals per unit below them. Each line takes two rows, the account (with the VAT
// code) across the whole table above its amounts, so that a long account name and a large amount
// both show whole, with a foreign-currency line too, in the smallest window.
import { Trash2 } from "lucide-react";
import { formatScaled } from "../core/format";
import { useText } from "../i18n";
import { inputClass, sizedInput } from "../kit";
import type { Account } from "../records/types";
import { AccountPicker } from "../core/AccountPicker";
import type { EntryCheck, EntryLineForm, UnitTotal } from "./entryCheck";
import { isForeign } from "./entryDraft";
import type { ScaleOf } from "./scale";
import type { EntryFormControl } from "./useEntryForm";
import { formatVatRate, vatRateOn } from "./vat";
import { turnoverVatCodes } from "../records/vocabulary";

// The red outline wins over the input's own border colour.
const invalidClass = (invalid: boolean) => (invalid ? "border-red-600!" : "");

export interface EntryLinesTableProps {
  entry: EntryFormControl;
  /** The live accounts the picker offers. */
  accounts: readonly Account[];
  check: EntryCheck;
  tried: boolean;
  currency: string;
  /** The units a line offers besides the accounting currency. */
  units: readonly string[];
  vatRegistered: boolean;
  scaleOf: ScaleOf;
  locale: string;
  onAccountFocus: (index: number) => void;
}

export function EntryLinesTable({
  entry,
  accounts,
  check,
  tried,
  currency,
  units,
  vatRegistered,
  scaleOf,
  locale,
  onAccountFocus,
}: EntryLinesTableProps) {
  const t = useText();
  const { lines } = entry.form;
  const columns: LineColumns = {
    unit: units.length > 0,
    rate: lines.some((line) => isForeign(line, currency)),
    vat: vatRegistered || lines.some((line) => (line.vat ?? "") !== ""),
    remove: lines.length > 2,
  };
  const troubled = new Set(tried ? check.problems.flatMap((problem) => problem.line ?? []) : []);
  return (
    <table className="w-full text-sm">
      <thead className="text-left text-slate-500">
        <tr>
          <th colSpan={columnCount(columns)} className="pt-1">
            <div className="flex justify-between gap-2">
              <span>{t("accounting.account")}</span>
              {columns.vat && <span>{t("accounting.manualEntry.vat")}</span>}
            </div>
          </th>
        </tr>
        <tr className="*:pr-2">
          <th className="w-36 py-1 text-right">{t("accounting.debit")}</th>
          <th className="w-36 text-right">{t("accounting.credit")}</th>
          {columns.unit && <th className="w-24">{t("accounting.unit")}</th>}
          {columns.rate && <th className="w-32">{t("accounting.manualEntry.rate", { currency })}</th>}
          <th />
        </tr>
      </thead>
      {lines.map((line, index) => (
        <LineRow
          key={index}
          index={index}
          line={line}
          entry={entry}
          accounts={accounts}
          columns={columns}
          troubled={troubled.has(index)}
          tried={tried}
          currency={currency}
          units={units}
          locale={locale}
          onAccountFocus={onAccountFocus}
        />
      ))}
      <tfoot>
        {check.totals.map((total) => (
          <TotalRow key={total.unit} total={total} scale={scaleOf(total.unit)} locale={locale} columns={columns} />
        ))}
      </tfoot>
    </table>
  );
}

interface LineColumns {
  unit: boolean;
  rate: boolean;
  vat: boolean;
  remove: boolean;
}

/** The cells of a line's amounts row: debit, credit, the optional unit and rate, and the remove button's. */
const columnCount = (columns: LineColumns) => 3 + [columns.unit, columns.rate].filter(Boolean).length;

interface LineRowProps {
  index: number;
  line: EntryLineForm;
  entry: EntryFormControl;
  accounts: readonly Account[];
  columns: LineColumns;
  troubled: boolean;
  tried: boolean;
  currency: string;
  units: readonly string[];
  locale: string;
  onAccountFocus: (index: number) => void;
}

function LineRow({
  index,
  line,
  entry,
  accounts,
  columns,
  troubled,
  tried,
  currency,
  units,
  locale,
  onAccountFocus,
}: LineRowProps) {
  const t = useText();
  const number = { line: index + 1 };
  const rateBlank = (line.rate ?? "").trim() === "";
  return (
    <tbody className={`border-t border-slate-100 ${troubled ? "bg-red-50" : ""}`}>
      <tr>
        <td colSpan={columnCount(columns)} className="pt-1 pb-1">
          {/* The VAT code beside the account, which keeps room for a long name: where the window is narrow, below it. */}
          <div className="flex flex-wrap gap-2">
            <div className="min-w-[min(100%,28rem)] flex-1">
              <AccountPicker
                value={line.account}
                accounts={accounts}
                label={t("accounting.manualEntry.accountOf", number)}
                onChange={(account) => entry.setLine(index, { account })}
                onFocus={() => onAccountFocus(index)}
              />
            </div>
            {columns.vat && (
              <select
                className={`${sizedInput("w-auto")} max-w-full`}
                aria-label={t("accounting.manualEntry.vatOf", number)}
                title={t("accounting.manualEntry.vatHelp")}
                value={line.vat ?? ""}
                onChange={(event) => entry.setLine(index, { vat: event.target.value })}
              >
                <option value="">{t("accounting.manualEntry.vatFromAccount")}</option>
                {turnoverVatCodes.map((code) => (
                  <option key={code} value={code}>
                    {vatChoiceLabel(t(`accounting.vatCodes.${code}`), vatRateOn(code, entry.form.date), locale)}
                  </option>
                ))}
              </select>
            )}
          </div>
        </td>
      </tr>
      <tr>
        <td className="pb-1 pr-2">
          <input
            className={`${inputClass} min-w-32 text-right`}
            inputMode="decimal"
            aria-label={t("accounting.manualEntry.debitOf", number)}
            value={line.debit}
            onChange={(event) => entry.setSide(index, "debit", event.target.value)}
          />
        </td>
        <td className="pr-2">
          <input
            className={`${inputClass} min-w-32 text-right`}
            inputMode="decimal"
            aria-label={t("accounting.manualEntry.creditOf", number)}
            value={line.credit}
            onChange={(event) => entry.setSide(index, "credit", event.target.value)}
          />
        </td>
        {columns.unit && (
          <td className="pr-2">
            <select
              className={sizedInput("w-auto")}
              aria-label={t("accounting.manualEntry.unitOf", number)}
              value={line.unit}
              onChange={(event) => entry.setUnit(index, event.target.value)}
            >
              <option value="">{currency}</option>
              {/* A copied line may be in a unit no longer offered (archived): it still shows as chosen. */}
              {(line.unit === "" || units.includes(line.unit) ? units : [line.unit, ...units]).map((code) => (
                <option key={code} value={code}>
                  {code}
                </option>
              ))}
            </select>
          </td>
        )}
        {columns.rate && (
          <td className="pr-2">
            {isForeign(line, currency) && (
              <input
                className={`${inputClass} min-w-24 text-right ${invalidClass(tried && rateBlank)}`}
                inputMode="decimal"
                aria-label={t("accounting.manualEntry.rateOf", number)}
                title={t("accounting.manualEntry.rateHelp", { unit: line.unit, currency })}
                value={line.rate ?? ""}
                onChange={(event) => entry.setLine(index, { rate: event.target.value })}
              />
            )}
          </td>
        )}
        <td>
          {columns.remove && (
            <button
              type="button"
              className="p-1"
              title={t("accounting.manualEntry.removeLine")}
              aria-label={t("accounting.manualEntry.removeLine")}
              onClick={() => entry.removeLine(index)}
            >
              <Trash2 size={14} />
            </button>
          )}
        </td>
      </tr>
    </tbody>
  );
}

const vatChoiceLabel = (text: string, rate: number | undefined, locale: string) =>
  rate === undefined ? text : `${text} ${formatVatRate(rate, locale)}`;

function TotalRow({
  total,
  scale,
  locale,
  columns,
}: {
  total: UnitTotal;
  scale: number;
  locale: string;
  columns: LineColumns;
}) {
  const t = useText();
  const difference = Math.abs(total.debit - total.credit);
  return (
    <>
      <tr className="border-t border-slate-200 font-medium">
        <td colSpan={columnCount(columns)} className="pt-1">
          {t("accounting.manualEntry.total", { unit: total.unit })}
        </td>
      </tr>
      <tr className="font-medium" data-testid={`total-${total.unit}`}>
        <td className="whitespace-nowrap pb-1 pr-2 text-right">{formatScaled(total.debit, scale, locale)}</td>
        <td className="whitespace-nowrap pr-2 text-right">{formatScaled(total.credit, scale, locale)}</td>
        <td
          colSpan={columnCount(columns) - 2}
          className={`whitespace-nowrap ${difference === 0 ? "text-green-700" : "text-amber-700"}`}
        >
          {difference === 0 ? t("accounting.manualEntry.balanced") : formatScaled(difference, scale, locale)}
        </td>
      </tr>
    </>
  );
}
