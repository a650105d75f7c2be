import { afterEach, describe, expect, it } from "vitest";
import {
  currencyDecimals,
  formatAmount,
  dateFieldOrder,
  dateToField,
  formatCents,
  formatDate,
  formatDateTime,
  formatFullDate,
  formatIban,
  formatMoney,
  formatPercent,
  formatScaled,
  localeOf,
  parseDateField,
  parsePercent,
} from "./format";

// Expected texts come from the platform's own Intl data, never from strings typed here.
const intlNumber = (locale: string, value: number, options: Intl.NumberFormatOptions) =>
  new Intl.NumberFormat(locale, options).format(value);

describe("localeOf", () => {
  it("joins the language and the company's country, CH when there is none", () => {
    expect(localeOf("fr", "CH")).toBe("fr-CH");
    expect(localeOf("en", "LI")).toBe("en-LI");
    expect(localeOf("de", undefined)).toBe("de-CH");
    expect(localeOf("it", "")).toBe("it-CH");
  });
});

describe("parseDateField", () => {
  it.each([
    ["de-CH", "1.2.2024", "2024-02-01"],
    ["de-CH", "01-02-2024", "2024-02-01"],
    ["de-CH", "2024-2-1", "2024-02-01"],
    ["de-CH", " 01 / 02 / 2024 ", "2024-02-01"],
    ["de-CH", "29.02.2024", "2024-02-29"],
    ["de-CH", "29.02.2023", undefined],
    ["de-CH", "31.04.2024", undefined],
    ["de-CH", "2024-02-30", undefined],
    ["de-CH", "1.2.24", undefined],
    ["de-CH", "1.2", undefined],
    ["de-CH", "1.2.2024.5", undefined],
    ["de-CH", "a.2.2024", undefined],
    ["de-CH", "12/31/2024", undefined],
    ["fr-CH", "31/12/2024", "2024-12-31"],
    ["en-US", "12/31/2024", "2024-12-31"],
    ["en-US", "31/12/2024", undefined],
    ["de-CH", "", ""],
    ["de-CH", "   ", ""],
  ])("in %s %j gives %j", (locale, text, expected) => {
    expect(parseDateField(text, locale)).toBe(expected);
  });

  it("takes the field order from the locale", () => {
    expect(dateFieldOrder("de-CH")).toEqual({ order: ["day", "month", "year"], separator: "." });
    expect(dateFieldOrder("en-US")).toEqual({ order: ["month", "day", "year"], separator: "/" });
    expect(dateFieldOrder("ja-JP").order).toEqual(["year", "month", "day"]);
  });

  it("writes stored dates in the locale's order and leaves anything else alone", () => {
    expect(dateToField("2024-02-01", "de-CH")).toBe("01.02.2024");
    expect(dateToField("2024-02-01", "en-US")).toBe("02/01/2024");
    expect(dateToField("soon", "de-CH")).toBe("soon");
  });
});

describe("date formats and the computer's time zone", () => {
  const originalZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = originalZone;
  });

  const zones = ["America/Los_Angeles", "Pacific/Kiritimati"];

  it.each(zones)("a date-only value stays its calendar day in %s", (zone) => {
    process.env.TZ = zone;
    expect(formatDate("2024-05-04", "en-CH")).toBe("04.05.2024");
  });

  it.each(zones)("a full date names the weekday of its calendar day in %s", (zone) => {
    process.env.TZ = zone;
    expect(formatFullDate("2024-05-04", "de-CH")).toBe("Samstag, 04.05.2024");
  });

  it("shows a timestamp in the computer's time zone", () => {
    const stamp = "2024-05-04T23:30:00Z";
    const shown = zones.map((zone) => {
      process.env.TZ = zone;
      return formatDateTime(stamp, "de-CH");
    });
    expect(shown).toEqual(["04.05.2024, 16:30", "05.05.2024, 13:30"]);
  });

  it("shows a value that is no date as it came", () => {
    expect(formatDateTime("not a date", "de-CH")).toBe("not a date");
    expect(formatDate("2024-13-45", "de-CH")).toBe("2024-13-45");
  });
});

// A day is written one way on every screen and document: as the date fields write it, never
// with month names (which break over lines) or as ISO.
describe("one date style per language", () => {
  const originalZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = originalZone;
  });

  it.each([
    ["de-CH", "17.12.2026", "Donnerstag, 17.12.2026", "17.12.2026, 09:05"],
    ["fr-CH", "17.12.2026", "jeudi, 17.12.2026", "17.12.2026 09:05"],
    ["it-CH", "17.12.2026", "giovedì 17.12.2026", "17.12.2026, 09:05"],
    ["en-CH", "17.12.2026", "Thursday, 17.12.2026", "17.12.2026, 09:05"],
    ["fr-LI", "17/12/2026", "jeudi 17/12/2026", "17/12/2026 09:05"],
  ])("in %s: %s, %s, %s", (locale, date, full, stamp) => {
    process.env.TZ = "UTC";
    expect(formatDate("2026-12-17", locale)).toBe(date);
    expect(formatDate("2026-12-17", locale)).toBe(dateToField("2026-12-17", locale));
    expect(formatFullDate("2026-12-17", locale)).toBe(full);
    expect(formatDateTime("2026-12-17T09:05:00Z", locale)).toBe(stamp);
    expect(formatDate("2026-12-17T09:05:00Z", locale)).toBe(date);
  });
});

describe("money and scaled amounts", () => {
  it.each([
    ["JPY", 1000, 0],
    ["CHF", 123450, 2],
    ["EUR", -5, 2],
    ["KWD", 1234, 3],
  ])("%s: %i minor units are shown with %i decimals", (currency, amount, decimals) => {
    expect(currencyDecimals(currency)).toBe(decimals);
    for (const locale of ["de-CH", "fr-CH", "en-US"])
      expect(formatMoney(amount, currency, locale)).toContain(formatAmount(amount, currency, locale));
  });

  // The minor unit's decimals by ISO 4217, also where an engine's Intl data says otherwise
  // (Chromium's for HUF, IDR, COP and IQD, WebKit's for UYW); any other code, made-up too, has two.
  it.each([
    ["CHF", 2],
    ["EUR", 2],
    ["HUF", 2],
    ["IDR", 2],
    ["COP", 2],
    ["JPY", 0],
    ["KRW", 0],
    ["XOF", 0],
    ["IQD", 3],
    ["KWD", 3],
    ["TND", 3],
    ["CLF", 4],
    ["UYW", 4],
    ["XYZ", 2],
    ["GOLD", 2],
    ["", 2],
    ["toString", 2],
  ])("%j has %i decimals", (currency, decimals) => {
    expect(currencyDecimals(currency)).toBe(decimals);
  });

  it("writes forint in fillér: 123456 minor units are 1,234.56", () => {
    expect(formatMoney(123456, "HUF", "en-US")).toBe("HUF\u00a01,234.56");
  });

  it("writes 1000 yen as 1,000 and not 10", () => {
    expect(formatMoney(1000, "JPY", "en-US")).toBe("¥\u00a01,000");
  });

  it("keeps every digit of amounts beyond binary fractions", () => {
    expect(formatCents(900719925474099, "en-US")).toBe("9,007,199,254,740.99");
    expect(formatScaled(123456789, 8, "en-US")).toBe("1.23456789");
    expect(formatScaled(-7, 0, "de-CH")).toBe(intlNumber("de-CH", -7, {}));
  });

  it("formats cents with the locale's grouping and two decimals", () => {
    expect(formatCents(123450, "de-CH")).toBe(intlNumber("de-CH", 1234.5, { minimumFractionDigits: 2 }));
    expect(formatCents(0, "en-CH")).toBe(intlNumber("en-CH", 0, { minimumFractionDigits: 2 }));
  });

  // fr-CH writes currency amounts with a point and plain numbers with a comma: an invoice would
  // show its total two ways. Plain amounts take the decimal sign of the locale's currency style.
  it.each([
    ["fr-CH", "2\u202f789.00"],
    ["fr-LI", "2\u202f789,00"],
    ["en-CH", intlNumber("en-CH", 2789, { minimumFractionDigits: 2 })],
  ])("writes an amount in %s as its currency style does: %j", (locale, text) => {
    expect(formatCents(278900, locale)).toBe(text);
    expect(formatMoney(278900, "CHF", locale)).toContain(text);
    expect(formatScaled(278900, 2, locale)).toBe(text);
  });

  it("writes an amount without a currency in the currency's own decimals", () => {
    expect(formatAmount(100000, "JPY", "en-US")).toBe("100,000");
    expect(formatAmount(123450, "CHF", "fr-CH")).toBe("1\u202f234.50");
    expect(formatAmount(1234, "KWD", "en-US")).toBe("1.234");
  });
});

// Every currency in a language takes the grouping of its numbers and the franc's placement, and
// the sign stands next to the number, apart from the code: "CHF -3'405'969.94". "'" stands for
// the locale's group sign, which differs between engines' data (' or ’).
describe("one amount style per language", () => {
  const groupSign = (locale: string) =>
    new Intl.NumberFormat(locale).formatToParts(1234567).find((part) => part.type === "group")?.value ?? "";

  it.each([
    ["de-CH", "CHF", -340596994, "CHF\u00a0-3'405'969.94"],
    ["de-CH", "EUR", 3809617, "EUR\u00a038'096.17"],
    ["de-CH", "JPY", -39500, "¥\u00a0-39'500"],
    ["it-CH", "CHF", -2, "CHF\u00a0-0.02"],
    ["it-CH", "EUR", -3809617, "€\u00a0-38'096.17"],
    ["en-CH", "CHF", 777560590, "CHF\u00a07'775'605.90"],
    ["en-CH", "EUR", 3809617, "€\u00a038'096.17"],
    ["en-CH", "EUR", -3809617, "€\u00a0-38'096.17"],
    ["en-CH", "JPY", 39500, "JP¥\u00a039'500"],
    ["fr-CH", "CHF", -340596994, "-3'405'969.94\u00a0CHF"],
    ["fr-CH", "EUR", 3809617, "38'096.17\u00a0€"],
    ["de-LI", "CHF", -340596994, "CHF\u00a0-3'405'969.94"],
    ["de-CH", "GOLD", -150, "-1.50 GOLD"],
  ])("in %s %s %i is %j", (locale, currency, amount, text) => {
    expect(formatMoney(amount, currency, locale)).toBe(text.replaceAll("'", groupSign(locale)));
  });

  it.each(["de-CH", "fr-CH", "it-CH", "en-CH"])(
    "in %s every currency has the plain numbers' grouping and a blank beside its code",
    (locale) => {
      for (const currency of ["CHF", "EUR", "USD", "GBP", "JPY", "SEK"]) {
        const number = formatAmount(-123456789, currency, locale);
        const shown = formatMoney(-123456789, currency, locale);
        expect(shown).toContain(number);
        expect(shown.replace(number, "")).toMatch(/^\s\S+$|^\S+\s$/u);
      }
    },
  );
});

describe("percentages", () => {
  it.each([
    ["8.1", 810],
    ["5,5", 550],
    ["5.05", 505],
    ["100", 10000],
    [" 0 ", 0],
  ])("%j is %i hundredths", (text, value) => {
    expect(parsePercent(text)).toEqual({ kind: "value", value });
  });

  it.each(["100.5", "8.125", "1000", "-1", "8.", "x"])("%j is invalid", (text) => {
    expect(parsePercent(text)).toEqual({ kind: "invalid" });
  });

  it("a blank text gives nothing", () => {
    expect(parsePercent("  ")).toEqual({ kind: "blank" });
  });

  it.each([
    [810, "en-CH", "8.1"],
    [810, "fr-CH", "8.1"],
    [250, "fr-CH", "2.5"],
    [250, "fr-LI", "2,5"],
    [505, "en-CH", "5.05"],
    [10000, "de-CH", "100"],
    [0, "de-CH", "0"],
  ])("%i in %s is %s", (value, locale, text) => {
    expect(formatPercent(value, locale)).toBe(text);
  });
});

describe("IBANs", () => {
  it.each([
    ["CH4431999123000889012", "CH44 3199 9123 0008 8901 2"],
    ["CH44 3199 9123 0008 8901 2", "CH44 3199 9123 0008 8901 2"],
    ["LI21088100002324013AA", "LI21 0881 0000 2324 013A A"],
  ])("formatIban(%s)", (iban, expected) => {
    expect(formatIban(iban)).toBe(expected);
  });
});
