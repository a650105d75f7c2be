// Money, number, date and percent formats of the formatting locale, and the parsing of typed
// dates and percentages. The platform's Intl data decides the exact output, but for the decimal
// sign of plain numbers, the way currencies stand beside amounts and the style of dates (below).
// IBANs show in groups of four.

/** The formatting locale: the language and the company's country ("CH" when none). */
export function localeOf(language: string, country?: string | null): string {
  return `${language}-${country || "CH"}`;
}

// Building an Intl object costs far more than using one (a fresh date format per call made a
// list of a thousand rows draw slowly), so each locale and options pair is built once per page.
const intlObjects = new Map<string, unknown>();

function cachedIntl<T>(kind: string, locale: string | undefined, options: object, build: () => T): T {
  const key = `${kind}|${locale ?? ""}|${JSON.stringify(options)}`;
  let made = intlObjects.get(key) as T | undefined;
  if (made === undefined) {
    made = build();
    intlObjects.set(key, made);
  }
  return made;
}

/** The number format of the locale with these options, built once. */
export function numberFormat(locale: string, options: Intl.NumberFormatOptions = {}): Intl.NumberFormat {
  return cachedIntl("number", locale, options, () => new Intl.NumberFormat(locale, options));
}

/** The date and time format of the locale with these options, built once. */
export function dateTimeFormat(locale: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return cachedIntl("dateTime", locale, options, () => new Intl.DateTimeFormat(locale, options));
}

/** The locale's collator with these options (the platform's default locale without one), built once. */
export function collator(locale?: string, options: Intl.CollatorOptions = {}): Intl.Collator {
  return cachedIntl("collator", locale, options, () => new Intl.Collator(locale, options));
}

/** The names of regions or languages in a language, built once. */
export function displayNames(language: string, options: Intl.DisplayNamesOptions): Intl.DisplayNames {
  return cachedIntl("displayNames", language, options, () => new Intl.DisplayNames([language], options));
}

/**
 * ISO 4217's currencies whose minor unit has other than two decimals. Intl's currency digits
 * differ between engines: Chromium's are those usually shown (0 for HUF, IDR, COP and IQD), and
 * WebKit's lack UYW; amounts are counted in the minor unit whatever the engine.
 */
const MINOR_UNIT_DECIMALS: Readonly<Record<string, number>> = {
  BIF: 0,
  CLP: 0,
  DJF: 0,
  GNF: 0,
  ISK: 0,
  JPY: 0,
  KMF: 0,
  KRW: 0,
  PYG: 0,
  RWF: 0,
  UGX: 0,
  UYI: 0,
  VND: 0,
  VUV: 0,
  XAF: 0,
  XOF: 0,
  XPF: 0,
  BHD: 3,
  IQD: 3,
  JOD: 3,
  KWD: 3,
  LYD: 3,
  OMR: 3,
  TND: 3,
  CLF: 4,
  UYW: 4,
};

/** The number of decimals of a currency's minor unit by ISO 4217 (2 for a code it does not list otherwise). */
export function currencyDecimals(currency: string): number {
  return Object.hasOwn(MINOR_UNIT_DECIMALS, currency) ? MINOR_UNIT_DECIMALS[currency] : 2;
}

/** The exact decimal text of an integer count of minor units, e.g. (-5, 2) → "-0.05". */
export function toDecimalString(amount: number, scale: number): string {
  const negative = amount < 0;
  const digits = Math.abs(Math.trunc(amount))
    .toString()
    .padStart(scale + 1, "0");
  const whole = digits.slice(0, digits.length - scale);
  const fraction = digits.slice(digits.length - scale);
  return `${negative ? "-" : ""}${whole}${scale > 0 ? `.${fraction}` : ""}`;
}

// Intl formats a decimal string exactly, without a detour through binary fractions.
export type DecimalText = `${number}`;

const decimalSigns = new Map<string, string>();

function decimalSign(locale: string, options: Intl.NumberFormatOptions): string {
  const key = `${locale}|${options.style ?? ""}`;
  let sign = decimalSigns.get(key);
  if (sign === undefined) {
    sign =
      numberFormat(locale, options)
        .formatToParts(1.5)
        .find((part) => part.type === "decimal")?.value ?? ".";
    decimalSigns.set(key, sign);
  }
  return sign;
}

/**
 * The decimal sign of the locale's currency style. fr-CH writes amounts with a currency with a
 * point and plain numbers with a comma, so one invoice would write its total two ways (its
 * payment part, like every QR-bill, has the point): plain numbers take the currency style's sign.
 */
const amountDecimal = (locale: string) => decimalSign(locale, { style: "currency", currency: "CHF" });

/** A number in the locale's grouping, with the decimal sign that its amounts have. */
export function formatNumber(
  value: number | DecimalText,
  locale: string,
  options: Intl.NumberFormatOptions = {},
): string {
  const format = numberFormat(locale, options);
  const sign = amountDecimal(locale);
  // Most locales agree with themselves: the plain format, which long lists call often, does.
  if (decimalSign(locale, {}) === sign) return format.format(value as number);
  return format
    .formatToParts(value as number)
    .map((part) => (part.type === "decimal" ? sign : part.value))
    .join("");
}

function formatFixed(amount: number, scale: number, locale: string, options: Intl.NumberFormatOptions = {}): string {
  return formatNumber(toDecimalString(amount, scale) as DecimalText, locale, {
    ...options,
    minimumFractionDigits: scale,
    maximumFractionDigits: scale,
  });
}

interface CurrencyForm {
  symbol: string;
  before: boolean;
  gap: string;
}

const currencyForms = new Map<string, CurrencyForm>();

/**
 * How a locale writes a currency beside its amounts: the symbol or code it uses for that currency,
 * placed and spaced as it places the franc. The platform's data give other currencies other
 * patterns (en-CH groups euros with a comma and glues "-€" to them), so one screen would write
 * amounts two ways; the franc's pattern holds for all of them. Throws for a code Intl refuses.
 */
function currencyForm(locale: string, currency: string): CurrencyForm {
  const key = `${locale}|${currency}`;
  let form = currencyForms.get(key);
  if (form === undefined) {
    const symbol =
      numberFormat(locale, { style: "currency", currency })
        .formatToParts(1)
        .find((part) => part.type === "currency")?.value ?? currency;
    const franc = numberFormat(locale, { style: "currency", currency: "CHF" }).formatToParts(1);
    const at = franc.findIndex((part) => part.type === "currency");
    const number = franc.findIndex((part) => part.type === "integer");
    const between = franc
      .slice(Math.min(at, number) + 1, Math.max(at, number))
      .filter((part) => part.type === "literal");
    form = { symbol, before: at < number, gap: between.map((part) => part.value).join("") || "\u00a0" };
    currencyForms.set(key, form);
  }
  return form;
}

/**
 * An amount in minor units of a currency, with the currency's own decimals (¥ 1,000 for 1000 JPY),
 * the grouping of the locale's numbers and the sign next to the number: "CHF -3'405'969.94".
 */
export function formatMoney(amount: number, currency: string, locale: string): string {
  const number = formatFixed(amount, currencyDecimals(currency), locale);
  let form: CurrencyForm;
  try {
    form = currencyForm(locale, currency);
  } catch {
    // a code that is no ISO currency: the number and the code as written
    return `${number} ${currency}`;
  }
  return form.before ? `${form.symbol}${form.gap}${number}` : `${number}${form.gap}${form.symbol}`;
}

/** An amount in hundredths with exactly two decimals and grouping, no currency. */
export function formatCents(amount: number, locale: string): string {
  return formatFixed(amount, 2, locale);
}

/** An amount in minor units of a currency with the currency's own decimals and grouping, no currency. */
export function formatAmount(amount: number, currency: string, locale: string): string {
  return formatFixed(amount, currencyDecimals(currency), locale);
}

/** An integer of a unit with `scale` decimals, shown with exactly that many decimals. */
export function formatScaled(amount: number, scale: number, locale: string): string {
  return formatFixed(amount, scale, locale);
}

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A date-only value names a calendar day, shown as that day in any time zone. */
function toInstant(value: string): { date: Date; timeZone?: string } | undefined {
  const day = DATE_ONLY.test(value);
  const date = new Date(day ? `${value}T00:00:00Z` : value);
  if (Number.isNaN(date.getTime()) || (day && !date.toISOString().startsWith(value))) return undefined;
  return day ? { date, timeZone: "UTC" } : { date };
}

function formatInstant(value: string, locale: string, options: Intl.DateTimeFormatOptions): string {
  const instant = toInstant(value);
  if (!instant) return value; // not a date: shown as it came rather than failing the screen
  // A timestamp shows in the computer's zone as it is now, which may change while the app runs:
  // its format is built per call. Dates, which fill the long lists, name their zone and are kept.
  const format = instant.timeZone
    ? dateTimeFormat(locale, { ...options, timeZone: instant.timeZone })
    : new Intl.DateTimeFormat(locale, options);
  return format.format(instant.date);
}

const NUMERIC_DATE: Intl.DateTimeFormatOptions = { day: "2-digit", month: "2-digit", year: "numeric" };

/**
 * A date or timestamp as the date fields write it: the locale's numeric date with two-digit day
 * and month (17.12.2026 in every Swiss locale), so a screen or document writes a day one way only.
 */
export function formatDate(value: string, locale: string): string {
  return formatInstant(value, locale, NUMERIC_DATE);
}

const DATE_PARTS = new Set<string>(["day", "month", "year"]);

/**
 * The value with further fields around its numeric date, the date itself written as `formatDate`
 * writes it: combined with a weekday, some locales write the date otherwise (it-CH with slashes).
 */
function aroundNumericDate(value: string, locale: string, options: Intl.DateTimeFormatOptions): string {
  const instant = toInstant(value);
  if (!instant) return value;
  const format = instant.timeZone
    ? dateTimeFormat(locale, { ...options, ...NUMERIC_DATE, timeZone: instant.timeZone })
    : new Intl.DateTimeFormat(locale, { ...options, ...NUMERIC_DATE });
  const parts = format.formatToParts(instant.date);
  const first = parts.findIndex((part) => DATE_PARTS.has(part.type));
  const last = parts.findLastIndex((part) => DATE_PARTS.has(part.type));
  const text = (from: number, to: number) =>
    parts
      .slice(from, to)
      .map((part) => part.value)
      .join("");
  return `${text(0, first)}${formatDate(value, locale)}${text(last + 1, parts.length)}`;
}

/** A date with its weekday: "Donnerstag, 17.12.2026". */
export function formatFullDate(value: string, locale: string): string {
  return aroundNumericDate(value, locale, { weekday: "long" });
}

/** A timestamp as its numeric date and the locale's hours and minutes. */
export function formatDateTime(value: string, locale: string): string {
  return aroundNumericDate(value, locale, { hour: "2-digit", minute: "2-digit" });
}

/** A timestamp in the locale's short time style. */
export function formatTime(value: string, locale: string): string {
  return formatInstant(value, locale, { timeStyle: "short" });
}

export type DatePart = "day" | "month" | "year";

export interface DateFieldOrder {
  order: DatePart[];
  separator: string;
}

/** The order of day, month and year in the locale's numeric date, and its separator. */
export function dateFieldOrder(locale: string): DateFieldOrder {
  const parts = dateTimeFormat(locale, {
    day: "2-digit",
    month: "2-digit",
    year: "numeric",
    timeZone: "UTC",
  }).formatToParts(new Date(Date.UTC(2001, 10, 22)));
  const order = parts
    .map((part) => part.type)
    .filter((type): type is DatePart => type === "day" || type === "month" || type === "year");
  const literal = parts.find((part) => part.type === "literal");
  return { order, separator: literal?.value.trim() || "." };
}

/** A stored date written in the locale's order for editing; anything else unchanged. */
export function dateToField(value: string, locale: string): string {
  const day = DATE_ONLY.exec(value);
  if (!day) return value;
  const parts: Record<DatePart, string> = { year: day[1], month: day[2], day: day[3] };
  const { order, separator } = dateFieldOrder(locale);
  return order.map((part) => parts[part]).join(separator);
}

const ISO_LIKE = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/** A typed date as "YYYY-MM-DD", "" for a blank field, undefined when it is no date. */
export function parseDateField(text: string, locale: string): string | undefined {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  let year: string;
  let month: string;
  let day: string;
  const iso = ISO_LIKE.exec(trimmed);
  if (iso) {
    [, year, month, day] = iso;
  } else {
    const pieces = trimmed.split(/[./\-\s]+/);
    if (pieces.length !== 3 || pieces.some((piece) => !/^\d+$/.test(piece))) return undefined;
    const { order } = dateFieldOrder(locale);
    const at = (part: DatePart) => pieces[order.indexOf(part)];
    [year, month, day] = [at("year"), at("month"), at("day")];
    if (year.length !== 4) return undefined;
  }
  const built = `${year}-${month.padStart(2, "0")}-${day.padStart(2, "0")}`;
  const date = new Date(`${built}T00:00:00Z`);
  return !Number.isNaN(date.getTime()) && date.toISOString().startsWith(built) ? built : undefined;
}

export type PercentParse = { kind: "blank" } | { kind: "invalid" } | { kind: "value"; value: number };

/** A typed percentage in hundredths of a percent (5,5 → 550), at most 100. */
export function parsePercent(text: string): PercentParse {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "blank" };
  const match = /^(\d{1,3})(?:[.,](\d{1,2}))?$/.exec(trimmed);
  if (!match) return { kind: "invalid" };
  const value = Number(match[1]) * 100 + Number((match[2] ?? "").padEnd(2, "0"));
  return value > 10000 ? { kind: "invalid" } : { kind: "value", value };
}

/** A typed percentage that may end in its sign ("5%", "0.5 %"), as discounts are typed. */
export function parsePercentWithSign(text: string): PercentParse {
  return parsePercent(text.trim().replace(/\s*%$/, ""));
}

/** A percentage's number and its sign, joined by a no-break space so that no line parts them: "8.1 %". */
export function withPercentSign(number: string): string {
  return `${number}\u00a0%`;
}

/** Hundredths of a percent without grouping and with no trailing zero (810 → 8.1, or 8,1 in fr-LI). */
export function formatPercent(value: number, locale: string): string {
  const whole = Math.floor(value / 100);
  const rest = value - whole * 100;
  if (rest === 0) return String(whole);
  return `${whole}${amountDecimal(locale)}${String(rest).padStart(2, "0").replace(/0$/, "")}`;
}

/** IBANs and references are stored as typed; the payload and the groups take them without blanks. */
export function compact(value: string): string {
  return value.replace(/\s+/gu, "");
}

export function formatIban(iban: string): string {
  return compact(iban).replace(/(.{4})(?=.)/g, "$1 ");
}
