// The reads several tools share: the chart with each account's type, the decimals of every
// currency and unit, and the contacts' names.
import { compareAccountNumbers } from "../records/accounts";
import { ApiError } from "../core/api";
import { listedScale, type ScaleOf } from "../accounting/scale";
import { accountsPaths, contactsPaths, currenciesPath, unitsPaths } from "../records/paths";
import type { Account, AccountType, Contact, Currency, Unit } from "../records/types";
import { assistantGet } from "./assistantGet";

export interface ToolAccount {
  number: string;
  name: string;
  type?: AccountType;
  group?: true;
  parent?: string;
  role?: string;
}

export interface ToolChart {
  accounts: ToolAccount[];
  nameOf: (number: string) => string | undefined;
}

/** How far up the parents an account's type is looked for; guards against a loop of parents. */
const TYPE_DEPTH = 20;

function typeOf(account: Account, byId: ReadonlyMap<string, Account>): AccountType | undefined {
  let current: Account | undefined = account;
  for (let level = 0; current && level <= TYPE_DEPTH; level += 1) {
    if (current.type) return current.type;
    current = current.parentId ? byId.get(current.parentId) : undefined;
  }
  return undefined;
}

export async function loadChartForTools(): Promise<ToolChart> {
  const chart = await assistantGet<Account[]>(accountsPaths.list());
  const byId = new Map(chart.map((account) => [account.id, account]));
  const names = new Map(chart.map((account) => [account.number, account.name]));
  const accounts = [...chart]
    .sort((a, b) => compareAccountNumbers(a.number, b.number))
    .map((account) => ({
      number: account.number,
      name: account.name,
      type: typeOf(account, byId),
      group: account.group ? (true as const) : undefined,
      parent: account.parentId ? byId.get(account.parentId)?.number : undefined,
      role: account.role ?? undefined,
    }));
  return { accounts, nameOf: (number) => names.get(number) };
}

/**
 * Deleted units decide over live ones, and units over currencies of the same code; a code that none
 * of them lists takes the decimals that `unlisted` gives (none by default).
 */
export async function loadScaleOf(unlisted: ScaleOf = () => 0): Promise<ScaleOf> {
  const [currencies, live, deleted] = await Promise.all([
    assistantGet<Currency[]>(currenciesPath()),
    assistantGet<Unit[]>(unitsPaths.list()),
    assistantGet<Unit[]>(unitsPaths.list({ deleted: true })),
  ]);
  return (code) => listedScale([deleted, live, currencies], code) ?? unlisted(code);
}

export function toolContactName(contact: Contact): string {
  if (contact.type === "company") return contact.name ?? "";
  return [contact.firstName, contact.middleName, contact.lastName].filter((part) => part).join(" ");
}

/** The names by contact id; without the contacts (no right, a failed read) none. */
export async function loadContactNames(): Promise<Map<string, string>> {
  try {
    const contacts = await assistantGet<Contact[]>(contactsPaths.list());
    return new Map(contacts.map((contact) => [contact.id, toolContactName(contact)]));
  } catch {
    return new Map();
  }
}

/**
 * An id as a path segment. "." and ".." would be resolved away and read another path (the list,
 * or the resource above), so they name no record: the refusal the service gives an unknown id.
 */
export function pathId(id: string, unknownCode: string): string {
  if (id === "." || id === "..") throw new ApiError(404, unknownCode);
  return id;
}
