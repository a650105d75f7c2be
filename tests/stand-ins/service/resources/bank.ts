// Bank accounts linked to ledger accounts (kept under their IBAN), the statements imported for
// them with their transactions, and the matches of transactions with entries.
import type { StoredRecord } from "../collection";
import { isObject, noContent, objectBody, ok, ServiceError, type Json, type JsonObject, type Route, type RouteContext } from "../http";
import type { TenantData } from "../store";
import { accounting, accountsOf, isDate, tenantOf } from "./books";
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
  if (typeof currency !== "string" || !isKnownUnit(tenant, currency)) throw new ServiceError(400, "accounting.unitUnknown", { unit: String(currency ?? "") });
  // A body without a name keeps the one given before.
  const fields: JsonObject = { iban, account, currency, ...(typeof name === "string" && name.trim() !== "" ? { name: name.trim() } : {}) };
  const known = linkOf(tenant, iban);
  if (known) bankAccountsOf(tenant).update(known.id, fields, c.session.user.userId);
  else bankAccountsOf(tenant).create(fields, c.session.user.userId);
  return noContent();
}

const isInteger = (value: Json | undefined): value is number => typeof value === "number" && Number.isSafeInteger(value);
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
    if (transaction.details !== undefined && !(Array.isArray(transaction.details) && transaction.details.every(isObject))) return false;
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
  if (body.currency !== link.currency) throw new ServiceError(409, "accounting.bankAccountCurrency", { iban, unit: String(link.currency) });
  const { from, to, opening, closing, transactions } = body;
  const shapeHolds =
    isDate(from) && isDate(to) && from <= to && isInteger(opening) && isInteger(closing) && validTransactions(transactions) &&
    (body.sequence === undefined || (isInteger(body.sequence) && body.sequence >= 0)) &&
    isOptionalText(body.statementId) && isOptionalText(body.bankCreatedAt) && isOptionalText(body.fileName);
  if (!shapeHolds) throw new ServiceError(400, "accounting.statementInvalid");
  const moved = (transactions as JsonObject[]).reduce((sum, transaction) => sum + Number(transaction.amount), 0);
  if (opening + moved !== closing) throw new ServiceError(400, "accounting.statementUnbalanced");
  const overlapping = statementsOf(tenant)
    .all()
    .find((stored) => stored.iban === iban && String(stored.from) <= to && String(stored.to) >= from);
  if (overlapping) throw new ServiceError(409, "accounting.statementOverlaps", { from: String(overlapping.from), to: String(overlapping.to) });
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

export function bankRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/accounting/bank-accounts", handler: accounting((c) => ok(bankAccountsOf(tenantOf(c)).all().map(shown))) },
    { method: "PUT", pattern: "/accounting/bank-accounts/:iban", handler: accounting(linkAccount) },
    { method: "GET", pattern: "/accounting/bank-statements", handler: accounting(listStatements) },
    { method: "POST", pattern: "/accounting/bank-statements", handler: accounting(importStatement) },
    { method: "GET", pattern: "/accounting/bank-matches", handler: accounting((c) => ok(matchesOf(tenantOf(c)).all().map(shown))) },
  ];
}
