// The lines of an invoice as a table of typed fields, with the amount each comes to, and the
// ways to add a blank line or one made from a product.
import { memo, useCallback, useEffect, useMemo, useRef } from "react";
import { Trash2 } from "lucide-react";
import { AccountPicker } from "../core/AccountPicker";
import { invoiceIncomeAccounts } from "../records/accounts";
import { enterMovesOn } from "../core/focusNext";
import { formatMoney } from "../core/format";
import { useFormatLocale } from "../core/session";
import { useText } from "../i18n";
import { inputClass, sizedInput, secondaryButton } from "../kit";
import type { Account, Product } from "../records/types";
import { emptyInvoiceLine, type DiscountKind, type InvoiceLineForm } from "./invoiceForm";
import { discountInvalid, productChoices, shownLineNet, withProductLine } from "./invoiceLines";
import { ProductPicker } from "./ProductPicker";
import { VatField } from "./VatField";

export interface LinesContext {
  currency: string;
  country: string;
  scale: number;
  vatRegistered: boolean;
  defaultVat: string;
  /** The chosen customer's standing discount as form text, "" for none. */
  discount: string;
}

export interface InvoiceLinesEditorProps {
  lines: InvoiceLineForm[];
  onChange: (lines: InvoiceLineForm[]) => void;
  /** The 1-based number of the line a check refused. */
  lineError?: number;
  ctx: LinesContext;
  accounts?: readonly Account[];
  products?: readonly Product[];
}

// Each line is a grid row of its own, the header row following the same grid so that each label
// stays above its field. Where the lines' column holds them side by side (the usual window) a line
// is one row, as the invoice's page and document show it; in a narrower column (the smallest
// window) it takes two rows, its description, income account and remove button above its figures,
// so every field keeps the width its content needs. Every column has a width of its own in both
// layouts, the description taking what is left, so nothing moves while a figure is typed; the unit
// price and the amount hold 12'500'000.50, the quantity 1'000.25 or four decimals, the discount
// 1'250.00, the VAT select 8.1 % as WebKitGTK draws it. The fields keep a little less padding than
// elsewhere, so that this holds in the smallest window.
const wideRow = (vat: boolean, account: boolean) =>
  vat
    ? account
      ? "grid-cols-[minmax(0,1fr)_5.5rem_8.5rem_10.25rem_5.75rem_11rem_9rem_2.5rem]"
      : "grid-cols-[minmax(0,1fr)_5.5rem_8.5rem_10.25rem_5.75rem_9rem_2.5rem]"
    : account
      ? "grid-cols-[minmax(0,1fr)_5.5rem_8.5rem_10.25rem_11rem_9rem_2.5rem]"
      : "grid-cols-[minmax(0,1fr)_5.5rem_8.5rem_10.25rem_9rem_2.5rem]";
const narrowRow = (vat: boolean) =>
  vat
    ? "@max-[61rem]:grid-cols-[5.5rem_8.5rem_10.25rem_5.75rem_minmax(0,1fr)_2.5rem]"
    : "@max-[61rem]:grid-cols-[5.5rem_8.5rem_10.25rem_minmax(0,1fr)_2.5rem]";
// The description is placed first by line and column: the account and the remove button, placed
// by their row only, then follow it, the account up to the last column.
const narrowDescription = (account: boolean) =>
  `@max-[61rem]:row-start-1 @max-[61rem]:col-start-1 ${account ? "@max-[61rem]:col-span-3" : "@max-[61rem]:col-end-[-2]"}`;
const narrowAccount = "@max-[61rem]:row-start-1 @max-[61rem]:col-start-4 @max-[61rem]:col-end-[-2]";
const narrowRemove = "@max-[61rem]:row-start-1 @max-[61rem]:col-start-[-2]";
const narrowFigure = "@max-[61rem]:row-start-2";
// The amount also takes the column that the remove button has in the row above.
const narrowNet = `${narrowFigure} @max-[61rem]:col-span-2`;
// A line's height is fixed (one row of fields, or two, each field as high in every engine) and its
// layout contained: a keystroke lays out its own line, not every line of a long invoice. Contained,
// each line paints as a layer of its own: the one holding the focus goes above the lines after it,
// so that its account's suggestions are not drawn under them.
const lineBox = "relative h-[2.625rem] @max-[61rem]:h-[5.25rem] [contain:size_layout_style] focus-within:z-10";

interface Layout {
  row: string;
  description: string;
}

/** The control of a line that takes the focus once the lines are drawn again. */
interface LineFocus {
  line: number;
  control: "first" | "remove";
}

/** Focuses the line's first field or its remove button; a line without one (the only line) hands it to "Add a line". */
function focusLineControl(
  row: HTMLTableRowElement | undefined,
  control: LineFocus["control"],
  addButton: HTMLButtonElement | null,
): void {
  const wanted = row?.querySelector<HTMLElement>(control === "first" ? "input" : "td:last-child button");
  (wanted ?? addButton)?.focus();
}

export function InvoiceLinesEditor({ lines, onChange, lineError, ctx, accounts, products }: InvoiceLinesEditorProps) {
  const t = useText();
  const locale = useFormatLocale();
  const incomeAccounts = useMemo(
    () => (accounts ? invoiceIncomeAccounts(accounts).map((row) => row.account) : undefined),
    [accounts],
  );
  const choices = useMemo(() => productChoices(products ?? []), [products]);
  const money = (amount: number) => formatMoney(amount, ctx.currency, locale);
  const { currency, country, scale, vatRegistered, defaultVat, discount } = ctx;
  const context = useMemo(
    () => ({ currency, country, scale, vatRegistered, defaultVat, discount }),
    [currency, country, scale, vatRegistered, defaultVat, discount],
  );
  const layout = useMemo(
    () => ({
      row: `grid ${wideRow(vatRegistered, incomeAccounts !== undefined)} ${narrowRow(vatRegistered)}`,
      description: narrowDescription(incomeAccounts !== undefined),
    }),
    [vatRegistered, incomeAccounts],
  );

  // A keystroke redraws its own line only: the rows get handlers that stay the same from one
  // draw to the next and read the latest lines when called.
  const latest = useRef({ lines, onChange });
  latest.current = { lines, onChange };
  const change = useCallback((index: number, changes: Partial<InvoiceLineForm>) => {
    const { lines: current, onChange: report } = latest.current;
    report(current.map((line, at) => (at === index ? { ...line, ...changes } : line)));
  }, []);
  // A keyboard user keeps their place: a line added takes the focus, and a line removed hands it
  // to the remove button of the line that takes its place, once the lines are drawn again.
  const body = useRef<HTMLTableSectionElement>(null);
  const addButton = useRef<HTMLButtonElement>(null);
  const focusAfterDraw = useRef<LineFocus>(undefined);
  useEffect(() => {
    const wanted = focusAfterDraw.current;
    if (!wanted) return;
    focusAfterDraw.current = undefined;
    focusLineControl(body.current?.rows[wanted.line], wanted.control, addButton.current);
  }, [lines]);

  const remove = useCallback((index: number) => {
    const { lines: current, onChange: report } = latest.current;
    focusAfterDraw.current = { line: Math.min(index, current.length - 2), control: "remove" };
    report(current.filter((_, at) => at !== index));
  }, []);
  const addLines = (next: InvoiceLineForm[]) => {
    focusAfterDraw.current = { line: next.length - 1, control: "first" };
    onChange(next);
  };
  const addLine = () => addLines([...lines, emptyInvoiceLine(ctx.defaultVat, ctx.discount)]);
  const addProduct = (id: string) => {
    const product = choices.find((one) => one.id === id);
    if (product) addLines(withProductLine(lines, product, ctx.scale, ctx.discount));
  };

  return (
    // The lines take one row or two by the width of their column, whatever the window's.
    // Laid out as grids, the table keeps its roles for a screen reader.
    <div className="space-y-2 @container">
      <table
        role="table"
        className="block w-full text-sm [&_input]:h-8.5 [&_input]:px-1.5! [&_select]:h-8.5"
        data-testid="invoice-lines"
      >
        <thead role="rowgroup" className="block">
          <tr role="row" className={`text-left text-xs text-slate-500 ${layout.row}`}>
            <th role="columnheader" className={`px-1 font-normal ${layout.description}`}>
              {t("billing.description")}
            </th>
            <th role="columnheader" className={`px-1 font-normal ${narrowFigure}`}>
              {t("billing.quantity")}
            </th>
            <th role="columnheader" className={`px-1 font-normal ${narrowFigure}`}>
              {t("billing.unitPrice")}
            </th>
            <th role="columnheader" className={`px-1 font-normal ${narrowFigure}`}>
              {t("billing.discount")}
            </th>
            {ctx.vatRegistered && (
              <th role="columnheader" className={`px-1 font-normal ${narrowFigure}`}>
                {t("billing.vatRate")}
              </th>
            )}
            {incomeAccounts && (
              <th role="columnheader" className={`px-1 font-normal ${narrowAccount}`}>
                {t("billing.account")}
              </th>
            )}
            <th role="columnheader" className={`px-1 text-right font-normal ${narrowNet}`}>
              {t("billing.net")}
            </th>
            <th role="columnheader" className={narrowRemove} />
          </tr>
        </thead>
        <tbody ref={body} role="rowgroup" className="block" onKeyDown={enterMovesOn}>
          {lines.map((line, index) => (
            <LineRow
              key={index}
              line={line}
              index={index}
              refused={index + 1 === lineError}
              removable={lines.length > 1}
              ctx={context}
              layout={layout}
              incomeAccounts={incomeAccounts}
              onChange={change}
              onRemove={remove}
            />
          ))}
        </tbody>
      </table>
      <div className="flex flex-wrap items-center gap-3">
        <button ref={addButton} type="button" className={secondaryButton} onClick={addLine}>
          {t("billing.addLine")}
        </button>
        {choices.length > 0 && (
          <ProductPicker label={t("billing.addProduct")} products={choices} money={money} onPick={addProduct} />
        )}
      </div>
    </div>
  );
}

interface LineRowProps {
  line: InvoiceLineForm;
  index: number;
  /** The check refused this line. */
  refused: boolean;
  removable: boolean;
  ctx: LinesContext;
  layout: Layout;
  incomeAccounts: Account[] | undefined;
  onChange: (index: number, changes: Partial<InvoiceLineForm>) => void;
  onRemove: (index: number) => void;
}

const LineRow = memo(function LineRow({
  line,
  index,
  refused,
  removable,
  ctx,
  layout,
  incomeAccounts,
  onChange,
  onRemove,
}: LineRowProps) {
  const t = useText();
  const locale = useFormatLocale();
  const n = index + 1;
  const net = shownLineNet(line, ctx.scale);
  const change = (changes: Partial<InvoiceLineForm>) => onChange(index, changes);
  return (
    <tr
      role="row"
      className={`align-top ${lineBox} ${layout.row} ${refused ? "bg-red-50" : ""}`}
      data-testid="invoice-line"
    >
      <td role="cell" className={`p-1 ${layout.description}`}>
        {/* Beside the figures a long description scrolls in its field: its tooltip shows it whole. */}
        <input
          className={`${inputClass} min-w-32`}
          aria-label={t("billing.lineDescription", { n })}
          title={line.description}
          value={line.description}
          onChange={(event) => change({ description: event.target.value })}
        />
      </td>
      <td role="cell" className={`p-1 ${narrowFigure}`}>
        <input
          className={inputClass}
          aria-label={t("billing.lineQuantity", { n })}
          value={line.quantity}
          onChange={(event) => change({ quantity: event.target.value })}
        />
      </td>
      <td role="cell" className={`p-1 ${narrowFigure}`}>
        <input
          className={inputClass}
          aria-label={t("billing.linePrice", { n })}
          value={line.unitPrice}
          onChange={(event) => change({ unitPrice: event.target.value })}
        />
      </td>
      <td role="cell" className={`p-1 ${narrowFigure}`}>
        <DiscountField line={line} n={n} ctx={ctx} onChange={change} />
      </td>
      {ctx.vatRegistered && (
        <td role="cell" className={`p-1 ${narrowFigure}`}>
          <VatField
            value={line.vatRate}
            label={t("billing.lineVat", { n })}
            country={ctx.country}
            onChange={(vatRate) => change({ vatRate })}
          />
        </td>
      )}
      {incomeAccounts && (
        <td role="cell" className={`p-1 ${narrowAccount}`}>
          <AccountPicker
            label={t("billing.lineAccount", { n })}
            value={line.account}
            accounts={incomeAccounts}
            onChange={(account) => change({ account })}
          />
        </td>
      )}
      <td
        role="cell"
        className={`overflow-hidden text-ellipsis whitespace-nowrap p-1 pt-2.5 text-right tabular-nums ${narrowNet}`}
        data-testid="line-net"
      >
        {net !== undefined && formatMoney(net, ctx.currency, locale)}
      </td>
      <td role="cell" className={`p-1 ${narrowRemove}`}>
        {removable && (
          <button
            type="button"
            className="rounded p-1.5 text-slate-500 hover:bg-slate-100 hover:text-red-700"
            aria-label={t("billing.removeLine", { n })}
            title={t("billing.removeLine", { n })}
            onClick={() => onRemove(index)}
          >
            <Trash2 size={16} aria-hidden />
          </button>
        )}
      </td>
    </tr>
  );
});

function DiscountField({
  line,
  n,
  ctx,
  onChange,
}: {
  line: InvoiceLineForm;
  n: number;
  ctx: LinesContext;
  onChange: (changes: Partial<InvoiceLineForm>) => void;
}) {
  const t = useText();
  const invalid = discountInvalid(line, ctx.scale);
  return (
    <div className="flex gap-0.5">
      <input
        className={`${sizedInput("w-20")} ${invalid ? "border-red-600!" : ""}`}
        aria-label={t("billing.lineDiscount", { n })}
        aria-invalid={invalid || undefined}
        value={line.discount}
        onChange={(event) => onChange({ discount: event.target.value })}
      />
      <select
        className={sizedInput("w-auto")}
        aria-label={t("billing.lineDiscountKind", { n })}
        value={line.discountKind}
        onChange={(event) => onChange({ discountKind: event.target.value as DiscountKind })}
      >
        <option value="rate">%</option>
        <option value="amount">{ctx.currency}</option>
      </select>
    </div>
  );
}
