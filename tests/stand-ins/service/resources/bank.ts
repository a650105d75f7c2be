// Bank accounts linked to ledger accounts (kept under their IBAN), the statements imported for
// them with their transactions, the matches of transactions with entries, and the day up to which
// an account is reconciled.
import { asObjectList, type StoredRecord } from "../collection";
import {
  isObject,
  noContent,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import type { TenantData } from "../store";
import { accounting, accountingCurrency, accountsOf, entriesOf, isDate, tenantOf } from "./books";
import { ibanChecks } from "./core";
import { Chart } from "./reports";
import { isKnownUnit } from "./units";

const bankAccountsOf = (tenant: TenantData) => tenant.collection("bankAccounts", { prefix: "iban", revisioned: false });
const statementsOf = (tenant: TenantData) => tenant.collection("bankStatements", { prefix: "stmt", revisioned: false });
const matchesOf = (tenant: TenantData) => tenant.collection("bankMatches", { prefix: "match", revisioned: false });

/** A record as answered: without the keys the stand-in keeps for itself. */
const shown = ({ id: _id, createdAt: _at, ...record }: StoredRecord): JsonObject => record;

function linkOf(tenant: TenantData, iban: string): StoredRecord | undefined {
  return bankAccountsOf(tenant)
    .all()
    .find((link) => link.iban === iban);
}

function validIban(iban: Json | undefined): string {
  if (typeof iban !== "string" || iban !== iban.replace(/\s/g, "").toUpperCase() || !ibanChecks(iban)) {
    throw new ServiceError(400, "accounting.ibanInvalid");
  }
  return iban;
}

function linkAccount(c: RouteContext) {
  const tenant = tenantOf(c);
  const iban = validIban(c.params.iban);
  const { account, currency, name } = objectBody(c);
  const ledger = accountsOf(tenant)
    .list()
    .find((candidate) => candidate.number === account);
  if (typeof account !== "string" || !ledger || !new Chart(tenant).isOfType(account, ["asset", "liability"])) {
    throw new ServiceError(400, "accounting.bankAccountType", { account: String(account ?? "") });
  }
  if (typeof currency !== "string" || !isKnownUnit(tenant, currency))
    throw new ServiceError(400, "accounting.unitUnknown", { unit: String(currency ?? "") });
  // A body without a name keeps the one given before.
  const fields: JsonObject = {
    iban,
    account,
    currency,
    ...(typeof name === "string" && name.trim() !== "" ? { name: name.trim() } : {}),
  };
  const known = linkOf(tenant, iban);
  if (known) bankAccountsOf(tenant).update(known.id, fields, c.session.user.userId);
  else bankAccountsOf(tenant).create(fields, c.session.user.userId);
  return noContent();
}

const isInteger = (value: Json | undefined): value is number =>
  typeof value === "number" && Number.isSafeInteger(value);
const isOptionalText = (value: Json | undefined) => value === undefined || value === null || typeof value === "string";

function validTransactions(transactions: Json | undefined): transactions is JsonObject[] {
  if (!Array.isArray(transactions)) return false;
  const ids = new Set<string>();
  for (const transaction of transactions) {
    if (!isObject(transaction) || typeof transaction.id !== "string" || ids.has(transaction.id)) return false;
    ids.add(transaction.id);
    if (!isInteger(transaction.amount) || !isDate(transaction.bookingDate)) return false;
    if (transaction.valueDate !== undefined && !isDate(transaction.valueDate)) return false;
    if (!isOptionalText(transaction.info) || !isOptionalText(transaction.code)) return false;
    if (
      transaction.details !== undefined &&
      !(Array.isArray(transaction.details) && transaction.details.every(isObject))
    )
      return false;
  }
  return true;
}

/** Posted statements are checked whole: their account's link, their shape, their sums and their days. */
function importStatement(c: RouteContext) {
  const tenant = tenantOf(c);
  const body = objectBody(c);
  const iban = validIban(body.iban);
  const link = linkOf(tenant, iban);
  if (!link) throw new ServiceError(409, "accounting.bankAccountUnknown", { iban });
  if (body.currency !== link.currency)
    throw new ServiceError(409, "accounting.bankAccountCurrency", { iban, unit: String(link.currency) });
  const { from, to, opening, closing, transactions } = body;
  const shapeHolds =
    isDate(from) &&
    isDate(to) &&
    from <= to &&
    isInteger(opening) &&
    isInteger(closing) &&
    validTransactions(transactions) &&
    (body.sequence === undefined || (isInteger(body.sequence) && body.sequence >= 0)) &&
    isOptionalText(body.statementId) &&
    isOptionalText(body.bankCreatedAt) &&
    isOptionalText(body.fileName);
  if (!shapeHolds) throw new ServiceError(400, "accounting.statementInvalid");
  const moved = (transactions as JsonObject[]).reduce((sum, transaction) => sum + Number(transaction.amount), 0);
  if (opening + moved !== closing) throw new ServiceError(400, "accounting.statementUnbalanced");
  const overlapping = statementsOf(tenant)
    .all()
    .find((stored) => stored.iban === iban && String(stored.from) <= to && String(stored.to) >= from);
  if (overlapping)
    throw new ServiceError(409, "accounting.statementOverlaps", {
      from: String(overlapping.from),
      to: String(overlapping.to),
    });
  statementsOf(tenant).create(body, c.session.user.userId);
  return noContent();
}

function listStatements(c: RouteContext) {
  const iban = c.query.get("iban");
  const statements = statementsOf(tenantOf(c))
    .all()
    .filter((statement) => iban === null || statement.iban === iban);
  return ok(statements.map(shown));
}

/** The source an entry booked from the transaction carries, and its match is listed under. */
export function bankSource(iban: string, transactionId: string): string {
  const escaped = [...transactionId]
    .map((character) =>
      /^[A-Za-z0-9.-]$/.test(character)
        ? character
        : [...Buffer.from(character, "utf8")]
            .map((byte) => `_${byte.toString(16).toUpperCase().padStart(2, "0")}`)
            .join(""),
    )
    .join("");
  return `import:bank:${iban}:${escaped}`;
}

function transactionOf(tenant: TenantData, iban: string, id: string): JsonObject | undefined {
  return statementsOf(tenant)
    .all()
    .filter((statement) => statement.iban === iban)
    .flatMap((statement) => asObjectList(statement.transactions))
    .find((transaction) => transaction.id === id);
}

/** The posting lines of an entry as kept, each in its unit (the accounting currency when left out). */
const linesOf = (tenant: TenantData, entry: StoredRecord) =>
  asObjectList(entry.postings).map((posting) => ({
    account: String(posting.account),
    unit: String(posting.unit ?? accountingCurrency(tenant)),
    movement: Number(posting.debit ?? 0) - Number(posting.credit ?? 0),
  }));

function movementOn(tenant: TenantData, entry: StoredRecord, account: string, unit: string): number {
  return linesOf(tenant, entry)
    .filter((line) => line.account === account && line.unit === unit)
    .reduce((sum, line) => sum + line.movement, 0);
}

/** A transaction is reconciled once an entry was booked from it, a match holds it, or it lies up to the reconciled day. */
function isReconciled(tenant: TenantData, link: StoredRecord, transaction: JsonObject): boolean {
  const source = bankSource(String(link.iban), String(transaction.id));
  // A booking that was reversed holds the transaction no more; its source stays booked once.
  const entries = entriesOf(tenant).all();
  const reversed = new Set(entries.map((entry) => entry.reversalOf));
  if (entries.some((entry) => entry.source === source && !reversed.has(entry.id))) return true;
  if (
    matchesOf(tenant)
      .all()
      .some((match) => match.source === source)
  )
    return true;
  return typeof link.reconciledUntil === "string" && String(transaction.bookingDate) <= link.reconciledUntil;
}

/**
 * The entry posting a payment recorded from a transaction, booked under the transaction's source:
 * the bank's ledger account against the debtors account. None when the transaction is reconciled
 * already (the money is in the books); refused while the IBAN has no link or the transaction is unknown.
 */
export function bankPaymentEntry(
  tenant: TenantData,
  bankTransaction: JsonObject,
  debtors: string,
  description: string,
): JsonObject | undefined {
  const iban = String(bankTransaction.iban);
  const link = linkOf(tenant, iban);
  if (!link) throw new ServiceError(409, "accounting.bankAccountUnknown", { iban });
  const transaction = transactionOf(tenant, iban, String(bankTransaction.id));
  if (!transaction)
    throw new ServiceError(404, "accounting.bankTransactionUnknown", { id: String(bankTransaction.id) });
  if (isReconciled(tenant, link, transaction)) return undefined;
  const amount = Number(transaction.amount);
  const unit: JsonObject = String(link.currency) === accountingCurrency(tenant) ? {} : { unit: link.currency };
  return {
    date: transaction.bookingDate,
    description,
    source: bankSource(iban, String(transaction.id)),
    postings: [
      { account: link.account, debit: amount, credit: 0, ...unit },
      { account: debtors, debit: 0, credit: amount, ...unit },
    ],
  };
}

/** Refuses a bank-sourced booking of a transaction matched already; other sources pass. */
export function checkBankSourceFree(tenant: TenantData, source: string): void {
  if (
    matchesOf(tenant)
      .all()
      .some((match) => match.source === source)
  )
    throw new ServiceError(409, "accounting.transactionReconciled");
}

function matchedIds(body: JsonObject): string[] {
  const { transactionId, transactionIds } = body;
  if (typeof transactionId === "string" && transactionIds === undefined) return [transactionId];
  const valid =
    transactionId === undefined &&
    Array.isArray(transactionIds) &&
    transactionIds.length > 1 &&
    transactionIds.every((id) => typeof id === "string") &&
    new Set(transactionIds).size === transactionIds.length;
  if (!valid) throw new ServiceError(400, "common.invalidBody");
  return transactionIds as string[];
}

/**
 * Matches one transaction, or several together, with an entry that moves the linked account by
 * their amount and is neither booked from a transaction nor matched already.
 */
function addMatch(c: RouteContext) {
  const tenant = tenantOf(c);
  const body = objectBody(c);
  const iban = validIban(body.iban);
  const link = linkOf(tenant, iban);
  if (!link) throw new ServiceError(409, "accounting.bankAccountUnknown", { iban });
  const ids = matchedIds(body);
  const transactions = ids.map((id) => {
    const transaction = transactionOf(tenant, iban, id);
    if (!transaction) throw new ServiceError(404, "accounting.bankTransactionUnknown", { id });
    if (isReconciled(tenant, link, transaction)) throw new ServiceError(409, "accounting.transactionReconciled");
    return transaction;
  });
  const entry = entriesOf(tenant)
    .all()
    .find((candidate) => candidate.id === body.entryId);
  if (!entry) throw new ServiceError(404, "accounting.entryUnknown", { id: String(body.entryId ?? "") });
  const reserved =
    String(entry.source ?? "").startsWith("import:bank:") ||
    matchesOf(tenant)
      .all()
      .some((match) => match.entryId === entry.id);
  if (reserved) throw new ServiceError(409, "accounting.entryReconciled", { entry: String(entry.number) });
  const amount = transactions.reduce((sum, transaction) => sum + Number(transaction.amount), 0);
  if (movementOn(tenant, entry, String(link.account), String(link.currency)) !== amount) {
    throw new ServiceError(409, "accounting.matchAmount", {
      entry: String(entry.number),
      account: String(link.account),
    });
  }
  const together: JsonObject = ids.length > 1 ? { transactionIds: ids } : {};
  for (const id of ids)
    matchesOf(tenant).create({ source: bankSource(iban, id), entryId: entry.id, ...together }, c.session.user.userId);
  return noContent();
}

/** Undoing the match of one transaction undoes it for every transaction matched together with it. */
function removeMatch(c: RouteContext) {
  const tenant = tenantOf(c);
  const iban = c.query.get("iban") ?? "";
  const source = bankSource(iban, c.query.get("transaction") ?? "");
  const matches = matchesOf(tenant);
  const match = matches.all().find((candidate) => candidate.source === source);
  if (!match)
    throw new ServiceError(404, "accounting.bankTransactionUnknown", { id: c.query.get("transaction") ?? "" });
  const together = Array.isArray(match.transactionIds)
    ? match.transactionIds.map((id) => bankSource(iban, String(id)))
    : [source];
  for (const one of matches
    .all()
    .filter((candidate) => candidate.entryId === match.entryId && together.includes(String(candidate.source)))) {
    matches.remove(one.id);
  }
  return noContent();
}

function balanceAt(tenant: TenantData, account: string, unit: string, date: string): number {
  return entriesOf(tenant)
    .all()
    .filter((entry) => String(entry.date) <= date)
    .reduce((sum, entry) => sum + movementOn(tenant, entry, account, unit), 0);
}

/** Only a day a statement ends on which the books agree with its closing; null clears the day. */
function setReconciledUntil(c: RouteContext) {
  const tenant = tenantOf(c);
  const iban = validIban(c.params.iban);
  const link = linkOf(tenant, iban);
  if (!link) throw new ServiceError(409, "accounting.bankAccountUnknown", { iban });
  const { date } = objectBody(c);
  if (date === null) {
    bankAccountsOf(tenant).update(link.id, { reconciledUntil: null }, c.session.user.userId);
    return noContent();
  }
  if (!isDate(date)) throw new ServiceError(400, "common.invalidDate");
  const statement = statementsOf(tenant)
    .all()
    .find((candidate) => candidate.iban === iban && candidate.to === date);
  if (!statement) throw new ServiceError(409, "accounting.reconciledUntilNoStatement", { date });
  if (balanceAt(tenant, String(link.account), String(link.currency), date) !== statement.closing) {
    throw new ServiceError(409, "accounting.reconciledUntilDiffers", { date, account: String(link.account) });
  }
  bankAccountsOf(tenant).update(link.id, { reconciledUntil: date }, c.session.user.userId);
  return noContent();
}

export function bankRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/accounting/bank-accounts",
      handler: accounting((c) => ok(bankAccountsOf(tenantOf(c)).all().map(shown))),
    },
    { method: "PUT", pattern: "/accounting/bank-accounts/:iban", handler: accounting(linkAccount) },
    { method: "GET", pattern: "/accounting/bank-statements", handler: accounting(listStatements) },
    { method: "POST", pattern: "/accounting/bank-statements", handler: accounting(importStatement) },
    {
      method: "GET",
      pattern: "/accounting/bank-matches",
      handler: accounting((c) => ok(matchesOf(tenantOf(c)).all().map(shown))),
    },
    { method: "POST", pattern: "/accounting/bank-matches", handler: accounting(addMatch) },
    { method: "DELETE", pattern: "/accounting/bank-matches", handler: accounting(removeMatch) },
    {
      method: "PUT",
      pattern: "/accounting/bank-accounts/:iban/reconciled-until",
      handler: accounting(setReconciledUntil),
    },
  ];
}
