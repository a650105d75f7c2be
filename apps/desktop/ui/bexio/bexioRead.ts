// What the wizard reads from bexio, through the native relay only: the fifteen collections in
// their order, paged lists read 2000 items at a time.
import { invoke } from "../core/native";

export type BexioRecord = Record<string, unknown>;

export interface BexioLists {
  accounts: BexioRecord[];
  groups: BexioRecord[];
  taxes: BexioRecord[];
  banks: BexioRecord[];
  currencies: BexioRecord[];
  contacts: BexioRecord[];
  salutations: BexioRecord[];
  titles: BexioRecord[];
  contactGroups: BexioRecord[];
  countries: BexioRecord[];
  languages: BexioRecord[];
  journal: BexioRecord[];
  manualEntries: BexioRecord[];
  invoices: BexioRecord[];
  files: BexioRecord[];
}

export interface BexioData extends BexioLists {
  /** The name that bexio_connect answered; may be empty. */
  company: string;
}

interface BexioCollection {
  key: keyof BexioLists;
  path: string;
  paged: boolean;
}

export const bexioCollections: readonly BexioCollection[] = [
  { key: "accounts", path: "/2.0/accounts", paged: true },
  { key: "groups", path: "/2.0/account_groups", paged: true },
  { key: "taxes", path: "/3.0/taxes", paged: true },
  { key: "banks", path: "/3.0/banking/accounts", paged: false },
  { key: "currencies", path: "/3.0/currencies", paged: false },
  { key: "contacts", path: "/2.0/contact", paged: true },
  { key: "salutations", path: "/2.0/salutation", paged: false },
  { key: "titles", path: "/2.0/title", paged: false },
  { key: "contactGroups", path: "/2.0/contact_group", paged: false },
  { key: "countries", path: "/2.0/country", paged: false },
  { key: "languages", path: "/2.0/language", paged: false },
  { key: "journal", path: "/3.0/accounting/journal", paged: true },
  { key: "manualEntries", path: "/3.0/accounting/manual_entries", paged: true },
  { key: "invoices", path: "/2.0/kb_invoice", paged: true },
  { key: "files", path: "/3.0/files?archived_state=all", paged: true },
];

export const BEXIO_PAGE_SIZE = 2000;

/** bexio's JSON answer to a GET of the path; null when bexio has nothing there. */
export const bexioGet = (path: string) => invoke("bexio_get", { path });

/** The bytes of a bexio file, relayed raw (a byte buffer, or a list of byte values). */
export async function bexioDownloadFile(id: string | number): Promise<Uint8Array> {
  const answer = await invoke("bexio_download", { path: `/3.0/files/${id}/download` });
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  return Uint8Array.from(answer);
}

export const connectBexio = (token: string) => invoke("bexio_connect", { token });

export const disconnectBexio = () => invoke("bexio_disconnect");

/** Every item of a paged list, in bexio's order; a short page or an answer that is no list ends it. */
export async function readBexioPages(path: string): Promise<unknown[]> {
  const separator = path.includes("?") ? "&" : "?";
  const items: unknown[] = [];
  for (let offset = 0; ; offset += BEXIO_PAGE_SIZE) {
    const page = await bexioGet(`${path}${separator}limit=${BEXIO_PAGE_SIZE}&offset=${offset}`);
    if (!Array.isArray(page)) return items;
    items.push(...page);
    if (page.length < BEXIO_PAGE_SIZE) return items;
  }
}

const asRecords = (answer: unknown): BexioRecord[] => (Array.isArray(answer) ? (answer as BexioRecord[]) : []);

/** The fifteen collections in order, reporting before each read how many are done. */
export async function readBexioLists(onProgress: (done: number, of: number) => void): Promise<BexioLists> {
  const lists: Partial<BexioLists> = {};
  for (const [index, collection] of bexioCollections.entries()) {
    onProgress(index, bexioCollections.length);
    const answer = collection.paged ? await readBexioPages(collection.path) : await bexioGet(collection.path);
    lists[collection.key] = asRecords(answer);
  }
  return lists as BexioLists;
}
