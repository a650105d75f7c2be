// The manual entry form's own edits: a fresh form, debit and credit that exclude each other, the
// units a line offers, and the rates proposed from the price list, which only ever replace a rate
// the user has not typed over.
import type { DateString } from "../records/types";
import { currencyOrder } from "./currencies";
import { emptyEntryLine, type EntryForm, type EntryLineForm } from "./entryCheck";
import { today } from "../core/dates";

export function newEntryDraft(date: DateString = today()): EntryForm {
  return { date, description: "", lines: [{ ...emptyEntryLine }, { ...emptyEntryLine }] };
}

export function withLine(form: EntryForm, index: number, change: (line: EntryLineForm) => EntryLineForm): EntryForm {
  return { ...form, lines: form.lines.map((line, at) => (at === index ? change(line) : line)) };
}

export type EntrySide = "debit" | "credit";

/** A typed amount on one side empties the other side. */
export function withSide(line: EntryLineForm, side: EntrySide, value: string): EntryLineForm {
  const other: EntrySide = side === "debit" ? "credit" : "debit";
  return value === "" ? { ...line, [side]: value } : { ...line, [side]: value, [other]: "" };
}

/** The line's rate is still the last proposal (both empty count as equal). */
export function rateUntouched(line: EntryLineForm): boolean {
  return (line.rate ?? "") === (line.suggested ?? "");
}

/** Whether a line is in another unit than the accounting currency. */
export function isForeign(line: EntryLineForm, currency: string): boolean {
  return line.unit !== "" && line.unit !== currency;
}

/** A new unit drops the rate and proposal of the old one. */
export function withUnit(line: EntryLineForm, unit: string): EntryLineForm {
  return { ...line, unit, rate: "", suggested: "" };
}

/** A new date drops every proposed rate that the user has not typed over; typed rates stay. */
export function withDate(form: EntryForm, date: DateString, currency: string): EntryForm {
  return {
    ...form,
    date,
    lines: form.lines.map((line) =>
      isForeign(line, currency) && rateUntouched(line) ? { ...line, rate: "", suggested: "" } : line,
    ),
  };
}

/** A price asked for a line of the form: its unit on a date. */
export interface RateRequest {
  line: number;
  unit: string;
  date: DateString;
}

const FULL_DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The price to ask for a line, when its unit is foreign and the date complete. */
export function rateRequest(form: EntryForm, index: number, currency: string): RateRequest | undefined {
  const line = form.lines[index];
  if (!line || !FULL_DATE.test(form.date) || !isForeign(line, currency)) return undefined;
  return { line: index, unit: line.unit, date: form.date };
}

/** The prices to ask after a change of the date: every foreign line whose rate is untouched. */
export function rateRequestsAfterDate(form: EntryForm, currency: string): RateRequest[] {
  return form.lines.flatMap((line, index) => (rateUntouched(line) ? (rateRequest(form, index, currency) ?? []) : []));
}

/**
 * A price that arrived for a request, applied only while the form still has that date and the line
 * that unit and an untouched rate; otherwise the same form comes back.
 */
export function withSuggestedRate(form: EntryForm, request: RateRequest, price: string): EntryForm {
  const line = form.lines[request.line];
  if (form.date !== request.date || !line || line.unit !== request.unit || !rateUntouched(line)) return form;
  return withLine(form, request.line, (current) => ({ ...current, rate: price, suggested: price }));
}

/**
 * The units a line offers after the accounting currency (the empty value): the usual currencies,
 * the company's live units, then the other currencies in code order.
 */
export function unitChoices(currencies: readonly string[], units: readonly string[], currency: string): string[] {
  const { top, rest } = currencyOrder(currencies, currency);
  return [...top.filter((code) => code !== currency), ...units, ...rest];
}
