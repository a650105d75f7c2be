// The cells of a bexio journal line as bexio writes them, read into what the books take: amounts
// in minor units (exactly, through the digits), days, account numbers.

const AMOUNT = /^(-?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/;
const MAX_EXPONENT = 20;
const MAX_SAFE = BigInt(Number.MAX_SAFE_INTEGER);

/** The digits of a written amount with its point moved by the exponent. */
function shiftedDigits(whole: string, fraction: string, exponent: number): { whole: string; fraction: string } {
  if (exponent > 0) {
    const padded = fraction.padEnd(exponent, "0");
    return { whole: whole + padded.slice(0, exponent), fraction: padded.slice(exponent) };
  }
  if (exponent < 0) {
    const padded = whole.padStart(-exponent, "0");
    const cut = padded.length + exponent;
    return { whole: padded.slice(0, cut), fraction: padded.slice(cut) + fraction };
  }
  return { whole, fraction };
}

/**
 * What the digits beyond the currency's decimals do: nothing, one minor unit up, or (undefined)
 * make the amount unreadable. Six zeros or six nines are the traces of binary floating point in
 * bexio's numbers, never real money.
 */
function roundingOf(rest: string, rounding: boolean): 0n | 1n | undefined {
  if (/^0*$/.test(rest) || rest.startsWith("000000")) return 0n;
  if (rest.startsWith("999999")) return 1n;
  if (!rounding) return undefined;
  return rest[0] >= "5" ? 1n : 0n;
}

/** An amount text in minor units of a currency of `scale` decimals; undefined when unreadable. */
export function readJournalAmount(text: string, scale: number, rounding = false): number | undefined {
  const match = AMOUNT.exec(text.trim());
  if (!match) return undefined;
  const [, sign, whole, fraction = "", exponentText] = match;
  if (whole === "" && fraction === "") return undefined;
  const exponent = exponentText === undefined ? 0 : Number(exponentText);
  if (Math.abs(exponent) > MAX_EXPONENT) return undefined;
  const shifted = shiftedDigits(whole, fraction, exponent);
  const kept = shifted.fraction.padEnd(scale, "0").slice(0, scale);
  const up = roundingOf(shifted.fraction.slice(scale), rounding);
  if (up === undefined) return undefined;
  const magnitude = BigInt(`${shifted.whole}${kept}` || "0") + up;
  if (magnitude > MAX_SAFE) return undefined;
  const amount = Number(magnitude);
  return sign === "-" && amount !== 0 ? -amount : amount;
}

const DOTTED = /^(\d{1,2})\.(\d{1,2})\.(\d{4})$/;
const ISO = /^(\d{4})-(\d{2})-(\d{2})$/;
const SERIAL = /^\d{4,5}$/;
const DAY_MS = 86_400_000;
/** Day 0 of spreadsheet day numbers, as the 1900 date system counts them past February 1900. */
const SERIAL_EPOCH = Date.UTC(1899, 11, 30);

const pad = (value: number, width: number) => String(value).padStart(width, "0");

function calendarDay(year: number, month: number, day: number): string | undefined {
  if (year < 1000 || month < 1 || month > 12 || day < 1) return undefined;
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return undefined;
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

/** A day as bexio's journal writes it (31.12.2024, 2024-12-31 or a spreadsheet day number) as YYYY-MM-DD. */
export function readJournalDate(text: string): string | undefined {
  const trimmed = text.trim();
  const dotted = DOTTED.exec(trimmed);
  if (dotted) return calendarDay(Number(dotted[3]), Number(dotted[2]), Number(dotted[1]));
  const iso = ISO.exec(trimmed);
  if (iso) return calendarDay(Number(iso[1]), Number(iso[2]), Number(iso[3]));
  if (!SERIAL.test(trimmed)) return undefined;
  const date = new Date(SERIAL_EPOCH + Number(trimmed) * DAY_MS);
  return calendarDay(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());
}

const ACCOUNT_CELL = /^(\d{1,12}(?:\.\d{1,12})?)(?:[ \t]+-[ \t]+[\s\S]*)?$/;

/** The account number of a cell that holds it alone or as "1020 - Bank". */
export function readJournalAccount(text: string): string | undefined {
  return ACCOUNT_CELL.exec(text.trim())?.[1];
}
