// Invoices newest first, or one invoice with its lines; each invoice's amounts in its own currency.
import { ApiError } from "../core/api";
import { currencyDecimals } from "../core/format";
import { invoicingCurrency } from "../records/helpers";
import { invoicesPaths } from "../records/paths";
import type { Invoice, InvoiceLine, Me } from "../records/types";
import { assistantGet } from "./assistantGet";
import { limitArg, optionalStringArg } from "./toolArguments";
import { loadContactNames, loadScaleOf, pathId } from "./toolReads";
import { amount, percent } from "./toolShapes";

type Money = (value: number | null | undefined) => string | undefined;

/** An invoice's currency and its amounts written at that currency's decimals. */
interface InvoiceMoney {
  currency: string;
  money: Money;
}

type MoneyOf = (invoice: Invoice) => InvoiceMoney;

/**
 * The decimals of each currency from the service's scales, and a currency that they do not list (an
 * invoice may be in any) its own; a user with billing rights and no accounting rights is refused
 * the scales, and takes every currency's own decimals.
 */
async function loadCurrencyScale(): Promise<(currency: string) => number> {
  try {
    return await loadScaleOf(currencyDecimals);
  } catch (failure) {
    if (failure instanceof ApiError && failure.status === 403) return currencyDecimals;
    throw failure;
  }
}

function invoiceSummary(invoice: Invoice, { currency, money }: InvoiceMoney, names: ReadonlyMap<string, string>) {
  return {
    id: invoice.id,
    number: invoice.number ?? undefined,
    status: invoice.status,
    date: invoice.date ?? undefined,
    dueDate: invoice.dueDate ?? undefined,
    customerId: invoice.customerId,
    customer: invoice.customer?.name ?? names.get(invoice.customerId),
    currency,
    net: money(invoice.totals.netTotal),
    vat: money(invoice.totals.vatTotal),
    total: money(invoice.totals.grossTotal),
    creditNoteFor: invoice.creditFor ?? undefined,
    credited: invoice.credited ? money(invoice.credited) : undefined,
  };
}

function invoiceLine(line: InvoiceLine, money: Money) {
  const discount = line.discount
    ? "rate" in line.discount
      ? percent(line.discount.rate)
      : money(line.discount.amount)
    : undefined;
  return {
    description: line.description,
    quantity: line.quantity,
    unitPrice: money(line.unitPrice),
    vatRate: percent(line.vatRate),
    account: line.account ?? undefined,
    discount,
    net: money(line.net),
  };
}

const descending = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);

/** Newest first: by date, then number, both as texts. */
function compareInvoicesNewestFirst(a: Invoice, b: Invoice): number {
  return descending(a.date ?? "", b.date ?? "") || descending(a.number ?? "", b.number ?? "");
}

export async function invoicesTool(args: unknown, me: Me) {
  const scaleOf = await loadCurrencyScale();
  const moneyOf: MoneyOf = (invoice) => {
    const currency = invoice.currency || invoicingCurrency(me.tenant);
    return { currency, money: (value) => amount(value, scaleOf(currency)) };
  };
  const id = optionalStringArg(args, "id");
  const names = await loadContactNames();
  if (id !== undefined) {
    const invoice = await assistantGet<Invoice>(invoicesPaths.one(pathId(id, "common.notFound")));
    const money = moneyOf(invoice);
    return {
      ...invoiceSummary(invoice, money, names),
      notes: invoice.notes || undefined,
      lines: (invoice.lines ?? []).map((line) => invoiceLine(line, money.money)),
    };
  }
  const customerId = optionalStringArg(args, "customerId");
  const status = optionalStringArg(args, "status");
  const limit = limitArg(args);
  const invoices = await assistantGet<Invoice[]>(invoicesPaths.list());
  const found = invoices
    .filter(
      (invoice) =>
        (customerId === undefined || invoice.customerId === customerId) &&
        (status === undefined || invoice.status === status),
    )
    .sort(compareInvoicesNewestFirst);
  const shown = Math.min(found.length, limit);
  return {
    found: found.length,
    shown,
    invoices: found.slice(0, shown).map((invoice) => invoiceSummary(invoice, moneyOf(invoice), names)),
  };
}
