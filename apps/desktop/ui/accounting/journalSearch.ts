// The journal's search language: words of text, amounts ("1'500.00", a minus ignored), days
// ("12.03.2024", "2024-03-12") and months ("03.2024", "2024-03"); every word must match an entry.
import type { Entry } from "../records/types";

export interface JournalQueryWord {
  text: string;
  amount?: number;
  day?: string;
  month?: string;
}

export interface JournalMatchContext {
  accountName: (number: string) => string | undefined;
  scaleOf: (code: string) => number;
  currency: string;
}

/** A non-negative amount with "'", "’" or no-break spaces as grouping, a point or comma as decimals. */
export function parseSearchAmount(word: string): number | undefined {
  const bare = word.replace(/['’\u00a0]/g, "");
  if (!/^-?[0-9]+([.,][0-9]{1,6})?$/.test(bare)) return undefined;
  return Math.abs(Number(bare.replace(",", ".")));
}

const pad = (digits: string) => digits.padStart(2, "0");

export function parseSearchDate(word: string): { day: string } | { month: string } | undefined {
  let found = /^([0-9]{1,2})[./]([0-9]{1,2})[./]([0-9]{4})$/.exec(word);
  if (found) return { day: `${found[3]}-${pad(found[2])}-${pad(found[1])}` };
  if (/^[0-9]{4}-[0-9]{2}-[0-9]{2}$/.test(word)) return { day: word };
  found = /^([0-9]{1,2})[./]([0-9]{4})$/.exec(word);
  if (found) return { month: `${found[2]}-${pad(found[1])}` };
  if (/^[0-9]{4}-[0-9]{2}$/.test(word)) return { month: word };
  return undefined;
}

/**
 * Lower case in Unicode's composed form (NFC), in which a search and the texts it looks in are
 * compared: a letter written with a combining accent finds the same letter precomposed, while
 * accents still count ("sagerei" does not find "Sägerei").
 */
export function searchForm(text: string): string {
  return text.toLowerCase().normalize("NFC");
}

export function parseJournalQuery(text: string): JournalQueryWord[] {
  return searchForm(text)
    .split(/\s+/)
    .filter((word) => word !== "")
    .map((word) => ({ text: word, amount: parseSearchAmount(word), ...parseSearchDate(word) }));
}

function entryText(entry: Entry, context: JournalMatchContext): string {
  const accounts = entry.postings.map((posting) => `${posting.account} ${context.accountName(posting.account) ?? ""}`);
  return searchForm([entry.description, String(entry.number), ...accounts].join(" "));
}

function hasAmount(entry: Entry, amount: number, context: JournalMatchContext): boolean {
  return entry.postings.some((posting) => {
    const minor = Math.round(amount * 10 ** context.scaleOf(posting.unit ?? context.currency));
    return posting.debit === minor || posting.credit === minor;
  });
}

export function entryMatchesQuery(
  entry: Entry,
  words: readonly JournalQueryWord[],
  context: JournalMatchContext,
): boolean {
  if (words.length === 0) return true;
  let text: string | undefined;
  return words.every((word) => {
    if (word.day !== undefined) return entry.date === word.day;
    if (word.month !== undefined) return entry.date.startsWith(word.month);
    text ??= entryText(entry, context);
    if (text.includes(word.text)) return true;
    return word.amount !== undefined && hasAmount(entry, word.amount, context);
  });
}
