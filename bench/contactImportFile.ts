// What both contact import benchmarks share: the CSV file a Swiss company exports, the contacts an
// import posted as the service stand-in logged them, and the stand-in's own pace for those posts.
import { performance } from "node:perf_hooks";

export const TITLES = [
  "Typ",
  "Firma",
  "Vorname",
  "Nachname",
  "Anrede",
  "Strasse",
  "PLZ",
  "Ort",
  "Land",
  "E-Mail",
  "Telefon",
  "Mobile",
  "Webseite",
  "Sprache",
  "Kategorie",
  "Geburtstag",
  "Bemerkungen",
];
const towns: [string, string][] = [
  ["3000", "Bern"],
  ["8001", "Zürich"],
  ["1003", "Lausanne"],
  ["6900", "Lugano"],
  ["4051", "Basel"],
  ["9000", "St. Gallen"],
];
const firstNames = ["Anna", "Beat", "Claire", "Daniel", "Elena", "Fabio", "Gabriela", "Hans"];
const lastNames = ["Muster", "Dubois", "Rossi", "Keller", "Meier", "Bianchi", "Favre", "Huber"];

/** A contact list as a Swiss company exports it: every third line a company, the others persons. */
export function contactFile(count: number): Buffer {
  const lines = [TITLES.join(";")];
  for (let index = 1; index <= count; index += 1) {
    const [postalCode, city] = towns[index % towns.length];
    const company = index % 3 === 0;
    const first = firstNames[index % firstNames.length];
    const last = `${lastNames[index % lastNames.length]}-${index}`;
    lines.push(
      [
        company ? "Firma" : "Privat",
        company ? `${last} AG` : "",
        company ? "" : first,
        company ? "" : last,
        company ? "" : index % 2 ? "Herr" : "Frau",
        `Bahnhofstrasse ${index % 200}`,
        postalCode,
        city,
        "CH",
        `kontakt${index}@beispiel.example`,
        `031 ${String(100 + (index % 900))} 12 34`,
        company ? "" : `079 ${String(100 + (index % 900))} 56 78`,
        company ? `www.firma${index}.example` : "",
        ["de", "fr", "it"][index % 3],
        index % 4 === 0 ? "VIP" : "Kunden",
        company ? "" : `${1 + (index % 28)}.${1 + (index % 12)}.19${50 + (index % 50)}`,
        index % 5 === 0 ? "Zahlt immer pünktlich" : "",
      ].join(";"),
    );
  }
  return Buffer.from(`\ufeff${lines.join("\r\n")}\r\n`, "utf8");
}

export const CONTACTS_PATH = "/v1/crm/contacts";

interface Logged {
  method: string;
  path: string;
  body?: unknown;
}

/** The service stand-in's request log. */
export async function standInLog(apiUrl: string): Promise<Logged[]> {
  const answer = await fetch(`${apiUrl}/__control/log`);
  if (!answer.ok) throw new Error(`the stand-in's log answered ${answer.status}`);
  return (await answer.json()) as Logged[];
}

/** The contact bodies posted, in the order they came. */
export const postedContacts = (log: Logged[]): unknown[] =>
  log.filter((entry) => entry.method === "POST" && entry.path === CONTACTS_PATH).map((entry) => entry.body);

/**
 * Runs in the page: the bodies posted one after the other with plain fetches and one token, the
 * engine's own pace for the import's requests. Answers contacts per second. (No inner named
 * functions: the benchmarks send it into the page as its source text.)
 */
export async function plainLoopInPage(url: string, token: string, bodies: readonly unknown[]): Promise<number> {
  const start = performance.now();
  for (const body of bodies) {
    const response = await fetch(url, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`the service answered ${response.status}`);
    await response.text();
  }
  return bodies.length / ((performance.now() - start) / 1000);
}

/** Contacts per second the stand-in takes when these bodies are posted straight from here, one after the other. */
export async function standInRate(apiUrl: string, token: string, bodies: readonly unknown[]): Promise<number> {
  const start = performance.now();
  for (const body of bodies) {
    const response = await fetch(`${apiUrl}${CONTACTS_PATH}`, {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`the stand-in answered ${response.status}`);
    await response.text();
  }
  return bodies.length / ((performance.now() - start) / 1000);
}
