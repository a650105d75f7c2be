// The return's figures in the layout of the tax administration's form, section by section.
import type { ReactNode } from "react";
import { useText } from "../i18n";
import type { VatFigures } from "../records/types";
import { formatVatRate, vatNetPayable } from "./vat";
import { taxedLines } from "./vatReturn";

export interface VatFiguresTableProps {
  r: VatFigures;
  loc: string;
  money: (amount: number) => string;
}

const amountCell = "whitespace-nowrap py-1 text-right tabular-nums";

interface RowProps {
  figure: string;
  label: ReactNode;
  amount?: string;
  tax?: string;
  bold?: boolean;
}

function FigureRow({ figure, label, amount, tax, bold }: RowProps) {
  return (
    <tr className={`border-t border-slate-100 ${bold ? "font-semibold" : ""}`} data-testid={`vat-figure-${figure}`}>
      <td className="whitespace-nowrap py-1 pr-3 text-slate-500 tabular-nums">{figure}</td>
      <td className="py-1 pr-3">{label}</td>
      <td className={amountCell}>{amount}</td>
      <td className={`${amountCell} pl-3`}>{tax}</td>
    </tr>
  );
}

function SectionRow({ title }: { title: string }) {
  return (
    <tr>
      <th
        colSpan={4}
        className="pt-4 pb-1 text-left text-sm font-semibold text-slate-600 [font-variant-caps:all-small-caps]"
      >
        {title}
      </th>
    </tr>
  );
}

export function VatFiguresTable({ r, loc, money }: VatFiguresTableProps) {
  const t = useText();
  const figure = (number: string) => money(r.figures[number] ?? 0);
  const label = (number: string) => t(`accounting.vat.figures.${number}`);
  /** A figure of section I, whose amounts are turnover. */
  const turnoverRow = (number: string, bold = false) => (
    <FigureRow key={number} figure={number} label={label(number)} amount={figure(number)} bold={bold} />
  );
  /** A figure of the later sections, whose amounts are tax. */
  const taxRow = (number: string, bold = false) => (
    <FigureRow key={number} figure={number} label={label(number)} tax={figure(number)} bold={bold} />
  );
  const taxed = taxedLines(r);
  const net = vatNetPayable(r.figures);
  return (
    <table className="w-full text-sm" data-testid="vat-figures">
      <thead className="text-left text-slate-500">
        <tr>
          <th className="py-1 pr-3 font-normal">{t("accounting.vat.figure")}</th>
          <th />
          <th className="py-1 text-right font-normal">{t("accounting.vat.amount")}</th>
          <th className="py-1 pl-3 text-right font-normal">{t("accounting.vat.tax")}</th>
        </tr>
      </thead>
      <tbody>
        <SectionRow title={t("accounting.vat.sections.turnover")} />
        {["200", "220", "221", "230", "289"].map((number) => turnoverRow(number))}
        {turnoverRow("299", true)}
        <SectionRow title={t("accounting.vat.sections.taxDue")} />
        {taxed.length === 0 ? (
          <tr className="border-t border-slate-100">
            <td colSpan={4} className="py-1 text-slate-500">
              {t("accounting.vat.noTaxedTurnover")}
            </td>
          </tr>
        ) : (
          taxed.map((line) => (
            <FigureRow
              key={`${line.code} ${line.rate}`}
              figure={line.figure ?? "?"}
              label={`${t(`accounting.vatCodes.${line.code}`)} ${formatVatRate(line.rate!, loc)}`}
              amount={money(line.base)}
              tax={money(line.tax)}
            />
          ))
        )}
        {taxRow("399", true)}
        <SectionRow title={t("accounting.vat.sections.inputVat")} />
        {taxRow("400")}
        {taxRow("405")}
        {taxRow("479", true)}
        <SectionRow title={t("accounting.vat.sections.result")} />
        {net >= 0 ? (
          <FigureRow figure="500" label={label("500")} tax={money(net)} bold />
        ) : (
          <FigureRow figure="510" label={label("510")} tax={money(-net)} bold />
        )}
      </tbody>
    </table>
  );
}
