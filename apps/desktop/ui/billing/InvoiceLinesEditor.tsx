// The lines of an invoice as a table of typed fields, with the amount each comes to, and the
// ways to add a blank line or one made from a product.
import { useMemo } from "react";
import { Trash2 } from "lucide-react";
import { AccountPicker } from "../accounting/AccountPicker";
import { invoiceIncomeAccounts } from "../accounting/accounts";
import { formatMoney } from "../core/format";
import { useFormatLocale } from "../core/session";
import { useText } from "../i18n";
import { inputClass, sizedInput, secondaryButton } from "../kit";
import type { Account, Product } from "../records/types";
import { formatRate, offeredVatRates } from "./calc";
import { emptyInvoiceLine, type DiscountKind, type InvoiceLineForm } from "./invoiceForm";
import { discountInvalid, productChoices, shownLineNet, vatChoice, withProductLine } from "./invoiceLines";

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

// Below the widest window the columns do not fit side by side: each line becomes two rows of a
// grid, its description and income account above its figures, so every field keeps the width
// its content needs. The header row follows the same grid, so each label stays above its field.
const narrowRow = (vat: boolean) => `max-xl:grid ${vat ? "max-xl:grid-cols-[4.5rem_6.5rem_9.5rem_6rem_1fr_2.5rem]" : "max-xl:grid-cols-[4.5rem_6.5rem_9.5rem_1fr_2.5rem]"}`;
// The description is placed first by line and column: the account, placed by its row only, then follows it.
const narrowDescription = (vat: boolean, account: boolean) =>
  `max-xl:row-start-1 max-xl:col-start-1 ${account ? (vat ? "max-xl:col-span-4" : "max-xl:col-span-3") : "max-xl:col-span-full"}`;
const narrowAccount = "max-xl:row-start-1 max-xl:col-span-2";
const narrowFigure = "max-xl:row-start-2";

export function InvoiceLinesEditor({ lines, onChange, lineError, ctx, accounts, products }: InvoiceLinesEditorProps) {
  const t = useText();
  const locale = useFormatLocale();
  const incomeAccounts = useMemo(() => (accounts ? invoiceIncomeAccounts(accounts).map((row) => row.account) : undefined), [accounts]);
  const choices = useMemo(() => productChoices(products ?? []), [products]);
  const money = (amount: number) => formatMoney(amount, ctx.currency, locale);

  const change = (index: number, changes: Partial<InvoiceLineForm>) =>
    onChange(lines.map((line, at) => (at === index ? { ...line, ...changes } : line)));

  const addProduct = (id: string) => {
    const product = choices.find((one) => one.id === id);
    if (product) onChange(withProductLine(lines, product, ctx.scale, ctx.discount));
  };

  const row = narrowRow(ctx.vatRegistered);
  const description = narrowDescription(ctx.vatRegistered, incomeAccounts !== undefined);
  return (
    <div className="space-y-2">
      <table className="w-full text-sm max-xl:block" data-testid="invoice-lines">
        <thead className="max-xl:block">
          <tr className={`text-left text-xs text-slate-500 ${row}`}>
            <th className={`w-full px-1 font-normal ${description}`}>{t("billing.description")}</th>
            <th className={`px-1 font-normal ${narrowFigure}`}>{t("billing.quantity")}</th>
            <th className={`px-1 font-normal ${narrowFigure}`}>{t("billing.unitPrice")}</th>
            <th className={`px-1 font-normal ${narrowFigure}`}>{t("billing.discount")}</th>
            {ctx.vatRegistered && <th className={`px-1 font-normal ${narrowFigure}`}>{t("billing.vatRate")}</th>}
            {incomeAccounts && <th className={`px-1 font-normal ${narrowAccount}`}>{t("billing.account")}</th>}
            <th className={`px-1 text-right font-normal ${narrowFigure}`}>{t("billing.net")}</th>
            <th className={narrowFigure} />
          </tr>
        </thead>
        <tbody className="max-xl:block">
          {lines.map((line, index) => {
            const n = index + 1;
            const net = shownLineNet(line, ctx.scale);
            return (
              <tr key={index} className={`align-top ${row} ${n === lineError ? "bg-red-50" : ""}`} data-testid="invoice-line">
                <td className={`p-1 ${description}`}>
                  <input className={`${inputClass} min-w-32`} aria-label={t("billing.lineDescription", { n })} value={line.description} onChange={(event) => change(index, { description: event.target.value })} />
                </td>
                <td className={`p-1 ${narrowFigure}`}>
                  <input className={sizedInput("w-16")} aria-label={t("billing.lineQuantity", { n })} value={line.quantity} onChange={(event) => change(index, { quantity: event.target.value })} />
                </td>
                <td className={`p-1 ${narrowFigure}`}>
                  <input className={sizedInput("w-24")} aria-label={t("billing.linePrice", { n })} value={line.unitPrice} onChange={(event) => change(index, { unitPrice: event.target.value })} />
                </td>
                <td className={`p-1 ${narrowFigure}`}>
                  <DiscountField line={line} n={n} ctx={ctx} onChange={(changes) => change(index, changes)} />
                </td>
                {ctx.vatRegistered && (
                  <td className={`p-1 ${narrowFigure}`}>
                    <VatField value={line.vatRate} label={t("billing.lineVat", { n })} country={ctx.country} onChange={(vatRate) => change(index, { vatRate })} />
                  </td>
                )}
                {incomeAccounts && (
                  <td className={`p-1 ${narrowAccount}`}>
                    {/* A width of its own: beside the description, which takes what is left, a cell would shrink to nothing. */}
                    <div className="w-44 max-xl:w-full">
                      <AccountPicker label={t("billing.lineAccount", { n })} value={line.account} accounts={incomeAccounts} onChange={(account) => change(index, { account })} />
                    </div>
                  </td>
                )}
                <td className={`whitespace-nowrap p-1 pt-2.5 text-right tabular-nums ${narrowFigure}`} data-testid="line-net">
                  {net !== undefined && money(net)}
                </td>
                <td className={`p-1 ${narrowFigure}`}>
                  {lines.length > 1 && (
                    <button
                      type="button"
                      className="rounded p-1.5 text-slate-500 hover:bg-slate-100 hover:text-red-700"
                      aria-label={t("billing.removeLine", { n })}
                      title={t("billing.removeLine", { n })}
                      onClick={() => onChange(lines.filter((_, at) => at !== index))}
                    >
                      <Trash2 size={16} aria-hidden />
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <div className="flex flex-wrap items-center gap-3">
        <button type="button" className={secondaryButton} onClick={() => onChange([...lines, emptyInvoiceLine(ctx.defaultVat, ctx.discount)])}>
          {t("billing.addLine")}
        </button>
        {choices.length > 0 && (
          <select className={sizedInput("w-auto")} aria-label={t("billing.addProduct")} value="" onChange={(event) => addProduct(event.target.value)}>
            <option value="">{t("billing.addProduct")}</option>
            {choices.map((product) => (
              <option key={product.id} value={product.id}>
                {product.name} · {money(product.unitPrice)}
              </option>
            ))}
          </select>
        )}
      </div>
    </div>
  );
}

function DiscountField({ line, n, ctx, onChange }: { line: InvoiceLineForm; n: number; ctx: LinesContext; onChange: (changes: Partial<InvoiceLineForm>) => void }) {
  const t = useText();
  const invalid = discountInvalid(line, ctx.scale);
  return (
    <div className="flex gap-1">
      <input
        className={`${sizedInput("w-16")} ${invalid ? "border-red-600!" : ""}`}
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

/** A Swiss rate that is offered as a choice, any other rate as free text. */
export function VatField({ value, label, country, onChange }: { value: string; label: string; country: string; onChange: (value: string) => void }) {
  const shown = vatChoice(value, country);
  if (shown === undefined) {
    return <input className={sizedInput("w-20")} aria-label={label} value={value} onChange={(event) => onChange(event.target.value)} />;
  }
  return (
    <select className={sizedInput("w-auto")} aria-label={label} value={shown} onChange={(event) => onChange(event.target.value)}>
      {offeredVatRates.map((rate) => (
        <option key={rate} value={formatRate(rate)}>
          {formatRate(rate)} %
        </option>
      ))}
    </select>
  );
}
