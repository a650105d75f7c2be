// Journal search benchmark: 20,000 entries searched once per keystroke while a query is typed
// (parse the words, match every entry, sort the matches by date and number, newest first, then by
// the list's sorted column), as the journal does on each change. Prints the median and the slowest keystroke of several rounds
// against the goal of 50 ms. Usage: npx tsx bench/journal-search.ts [entries] [rounds]
import { performance } from "node:perf_hooks";
import { journalInitialSort, journalSortAccessors } from "../apps/desktop/ui/accounting/journalList";
import { sortRows } from "../apps/desktop/ui/accounting/sortState";
import { filterJournal } from "../apps/desktop/ui/accounting/useJournalSearch";
import type { Entry } from "../apps/desktop/ui/records/types";

const entryCount = Number(process.argv[2] ?? 20_000);
const rounds = Number(process.argv[3] ?? 5);
const GOAL_MS = 50;

/** A small fixed-seed generator, so every run searches the same journal. */
function random(seed: number): () => number {
  let state = seed;
  return () => (state = (state * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31;
}

const accounts: Record<string, string> = {
  "1020": "Bank",
  "1100": "Forderungen",
  "2000": "Verbindlichkeiten",
  "3200": "Handelserlöse",
  "4000": "Materialaufwand",
  "6000": "Raumaufwand",
  "6500": "Verwaltungsaufwand",
  "6940": "Bankspesen",
};
const words = [
  "Miete",
  "Werkstatt",
  "Holzeinkauf",
  "Rechnung",
  "Zahlung",
  "Bankspesen",
  "Lieferung",
  "Strom",
  "Versicherung",
  "Leasing",
];

function journal(count: number): Entry[] {
  const next = random(42);
  const numbers = Object.keys(accounts);
  return Array.from({ length: count }, (_, index) => {
    // Every fourth amount a round one, so amount words find something.
    const amount = index % 4 === 0 ? 150_000 : Math.round(next() * 500_000);
    const day = new Date(Date.UTC(2020, 0, 1) + Math.floor(next() * 6 * 365) * 86_400_000).toISOString().slice(0, 10);
    const pick = () => numbers[Math.floor(next() * numbers.length)];
    return {
      id: `e-${index + 1}`,
      number: index + 1,
      date: day,
      description: `${words[Math.floor(next() * words.length)]} ${words[Math.floor(next() * words.length)]} · Beleg ${index + 1}`,
      postings: [
        { account: pick(), unit: "CHF", debit: amount, credit: 0 },
        { account: pick(), unit: "CHF", debit: 0, credit: amount },
      ],
    };
  });
}

const entries = journal(entryCount);
const context = { accountName: (number: string) => accounts[number], scaleOf: () => 2, currency: "CHF" };
const typed = "miete 03.2024 1'500.00";

const noFiles = new Map<string, number>();
const accessors = journalSortAccessors("CHF", noFiles);

/** The matches as the list shows them: filtered, then sorted by the list's own column. */
function keystroke(query: string): number {
  const matching = filterJournal(entries, { year: "", years: [], files: "all", counts: noFiles, query, context });
  return sortRows(matching, journalInitialSort, accessors).length;
}

const times: number[] = [];
for (let round = 0; round <= rounds; round++) {
  for (let length = 1; length <= typed.length; length++) {
    const start = performance.now();
    keystroke(typed.slice(0, length));
    // The first round warms up the engine and is not counted.
    if (round > 0) times.push(performance.now() - start);
  }
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const slowest = times[times.length - 1];
console.log(`journal search over ${entryCount} entries, ${times.length} keystrokes typing "${typed}"`);
console.log(
  `median ${median.toFixed(2)} ms, slowest ${slowest.toFixed(2)} ms, goal under ${GOAL_MS} ms: ${slowest < GOAL_MS ? "met" : "missed"}`,
);
console.log(`matches of the whole query: ${keystroke(typed)}, of "miete": ${keystroke("miete")}`);
