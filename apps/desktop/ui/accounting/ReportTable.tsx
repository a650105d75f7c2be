// The on-screen tables of the balance sheet and the income statement (the rows the PDF prints),
// and the notice of holdings that a report could not value.
import { Link } from "react-router";
import { formatDate, formatScaled } from "../core/format";
import { useText } from "../i18n";
import { PeriodText } from "../kit";
import type { UnvaluedQuantity } from "../records/types";
import type { ReportRow, ReportTable as ReportTableData } from "./reportPdf";
import type { ScaleOf } from "./scale";

export interface ReportRowStyle {
  /** The row's text and band. */
  row: string;
  /** Its cells' rules and spacing. */
  cell: string;
  /** The account or group number before the label. */
  number: string;
}

export function reportRowStyle(row: ReportRow): ReportRowStyle {
  switch (row.kind) {
    case "total":
      return { row: "bg-sand font-bold text-midnight", cell: "border-t-2 border-midnight py-1.5", number: "" };
    case "line":
      return { row: "font-medium", cell: "border-b border-slate-200 py-1", number: "" };
    case "account":
      return { row: "text-[0.8125rem] text-slate-600", cell: "py-0.5", number: "text-slate-400" };
    case "group":
      if (row.depth === 0) {
        return {
          row: "text-xs font-bold uppercase text-midnight",
          cell: `border-b-2 border-midnight pb-1 ${row.first ? "pt-1" : "pt-5"}`,
          number: "",
        };
      }
      if (row.depth === 1) return { row: "bg-sand/50 font-semibold", cell: "py-1", number: "" };
      return { row: "font-medium text-slateblue", cell: "py-0.5", number: "" };
  }
}

const labelIndent = (row: ReportRow) =>
  row.kind === "group" || row.kind === "account"
    ? { paddingLeft: `${row.depth * 1.25 + 0.25}rem` }
    : { paddingLeft: "0.25rem" };

export interface ReportTableProps {
  table: ReportTableData;
  columns: readonly string[];
  /** The decimals of the valuation currency. */
  scale: number;
  loc: string;
  /** The address an account's number leads to. */
  accountLink?: (number: string) => string;
}

export function ReportTable({ table, columns, scale, loc, accountLink }: ReportTableProps) {
  return (
    // Fixed column widths, so that the amounts of every group's table stand in the same columns
    // as its neighbours', whatever each table holds.
    <table className="w-full table-fixed border-collapse text-left text-sm">
      <colgroup>
        <col />
        {columns.map((_, i) => (
          <col key={i} className="w-[min(15rem,28%)]" />
        ))}
      </colgroup>
      <thead>
        <tr className="border-b border-slate-400">
          <th className="py-1 text-base font-semibold text-midnight">{table.heading}</th>
          {columns.map((title, i) => (
            <th
              key={i}
              className={`py-1 pl-4 text-right text-sm font-semibold ${i === 0 ? "text-midnight" : "text-slate-400"}`}
            >
              <PeriodText text={title} />
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {table.rows.map((row, index) => (
          <ReportTableRow
            key={index}
            row={row}
            columns={columns.length}
            scale={scale}
            loc={loc}
            accountLink={accountLink}
          />
        ))}
      </tbody>
    </table>
  );
}

interface ReportTableRowProps {
  row: ReportRow;
  columns: number;
  scale: number;
  loc: string;
  accountLink?: (number: string) => string;
}

function ReportTableRow({ row, columns, scale, loc, accountLink }: ReportTableRowProps) {
  const style = reportRowStyle(row);
  const label = (
    <>
      {row.number && <span className={`mr-1 ${style.number}`}>{row.number}</span>}
      {row.number && " "}
      {row.label}
    </>
  );
  const linked = row.kind === "account" && row.number && accountLink;
  return (
    <tr className={style.row} data-testid="report-row">
      <td className={`${style.cell} break-words`} style={labelIndent(row)}>
        {linked ? (
          <Link to={accountLink(row.number!)} className="hover:underline">
            {label}
          </Link>
        ) : (
          label
        )}
      </td>
      {Array.from({ length: columns }, (_, i) => {
        const value = row.values[i];
        return (
          <td
            key={i}
            className={`${style.cell} whitespace-nowrap pl-4 text-right tabular-nums ${i > 0 ? "opacity-60" : ""}`}
          >
            {value === null || value === undefined ? "" : formatScaled(value, scale, loc)}
          </td>
        );
      })}
    </tr>
  );
}

export interface UnvaluedNoticeProps {
  items: readonly UnvaluedQuantity[];
  /** The report's day, "YYYY-MM-DD". */
  at: string;
  /** Absent while the unit lists load. */
  scaleOf: ScaleOf | undefined;
  loc: string;
}

export function UnvaluedNotice({ items, at, scaleOf, loc }: UnvaluedNoticeProps) {
  const t = useText();
  if (items.length === 0) return null;
  if (!scaleOf) return <p>{t("common.loading")}</p>;
  return (
    <div
      className="rounded border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
      data-testid="unvalued-notice"
    >
      <p>{t("accounting.valuation.unvaluedHelp", { date: formatDate(at, loc) })}</p>
      <table className="mt-2 text-left">
        <thead>
          <tr>
            <th className="pr-4 font-medium">{t("accounting.account")}</th>
            <th className="pr-4 text-right font-medium">{t("accounting.quantity")}</th>
            <th className="font-medium">{t("accounting.unit")}</th>
          </tr>
        </thead>
        <tbody>
          {items.map((item) => (
            <tr key={`${item.account} ${item.unit}`}>
              <td className="pr-4">{item.account}</td>
              <td className="whitespace-nowrap pr-4 text-right tabular-nums">
                {formatScaled(item.quantity, scaleOf(item.unit), loc)}
              </td>
              <td>{item.unit}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
