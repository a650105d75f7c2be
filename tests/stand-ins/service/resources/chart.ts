// The chart of accounts: numbers fixed at creation and unique, groups that hold accounts and
// groups, at most one account per automatic-posting role, archive and restore, and the template
// or an import that fills an empty chart.
import type { StoredRecord } from "../collection";
import {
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
import { accounting, accountsOf, isBlank, tenantOf } from "./books";
import { TEMPLATE_LANGUAGES, templateAccounts, type TemplateLanguage } from "./chartTemplate";

const ACCOUNT_TYPES = ["asset", "liability", "equity", "income", "expense", "closing"];
const ACCOUNT_KEYS = ["name", "group", "type", "parentId", "role", "units", "vatCode"];

const invalid = (field: string) => new ServiceError(400, "accounting.accountInvalid", { field });

const isUnitList = (units: Json | undefined) =>
  units === null ||
  units === undefined ||
  (Array.isArray(units) && units.every((unit) => typeof unit === "string" && /^[A-Z0-9]{2,12}$/.test(unit)));

/** Whether `ancestorId` is the account itself or a group above it. */
function isWithin(tenant: TenantData, accountId: string, ancestorId: string): boolean {
  const accounts = accountsOf(tenant);
  for (
    let id: Json | undefined = accountId;
    typeof id === "string";
    id = accounts.all().find((a) => a.id === id)?.parentId
  ) {
    if (id === ancestorId) return true;
  }
  return false;
}

/** The account as it would be after the change, checked against the rest of the chart. */
function checkAccount(tenant: TenantData, account: JsonObject, id?: string): void {
  if (isBlank(account.name)) throw invalid("name");
  if (account.type != null && !ACCOUNT_TYPES.includes(String(account.type))) throw invalid("type");
  if (!isUnitList(account.units)) throw invalid("units");
  const live = accountsOf(tenant).list();
  if (account.parentId != null) {
    const parent = live.find((a) => a.id === account.parentId);
    if (!parent || parent.group !== true || (id !== undefined && isWithin(tenant, String(parent.id), id))) {
      throw new ServiceError(400, "accounting.parentInvalid");
    }
  }
  if (account.role != null && live.some((a) => a.role === account.role && a.id !== id)) {
    throw new ServiceError(409, "accounting.roleTaken", { role: String(account.role) });
  }
  if (id !== undefined && account.group !== true && live.some((a) => a.parentId === id)) {
    throw new ServiceError(409, "accounting.groupNotEmpty", { account: String(account.number) });
  }
}

const picked = (body: JsonObject): JsonObject =>
  Object.fromEntries(ACCOUNT_KEYS.filter((key) => key in body).map((key) => [key, body[key]]));

function createAccount(c: RouteContext) {
  const body = objectBody(c);
  const tenant = tenantOf(c);
  const number = typeof body.number === "string" ? body.number.trim() : "";
  if (!/^\d+(\.\d+)?$/.test(number)) throw invalid("number");
  if (
    accountsOf(tenant)
      .all()
      .some((a) => a.number === number)
  )
    throw new ServiceError(409, "accounting.accountNumberTaken", { number });
  const fields = { ...picked(body), group: body.group === true };
  checkAccount(tenant, fields);
  return ok(accountsOf(tenant).create(fields, c.session.user.userId, { number }));
}

function updateAccount(c: RouteContext) {
  const body = objectBody(c);
  const tenant = tenantOf(c);
  const accounts = accountsOf(tenant);
  const account = accounts.get(c.params.id);
  if (body.number !== undefined && body.number !== account.number) throw invalid("number");
  const changes: JsonObject = { ...picked(body), revision: body.revision ?? null };
  const after: JsonObject = { ...account, ...changes };
  for (const [key, value] of Object.entries(changes)) if (value === null) delete after[key];
  checkAccount(tenant, after, account.id);
  return ok(accounts.update(account.id, changes, c.session.user.userId));
}

function archiveAccount(c: RouteContext) {
  const accounts = accountsOf(tenantOf(c));
  const account = accounts.get(c.params.id);
  if (accounts.list().some((a) => a.parentId === account.id))
    throw new ServiceError(409, "accounting.groupNotEmpty", { account: account.number });
  accounts.softDelete(account.id, c.session.user.userId);
  return noContent();
}

function restoreAccount(c: RouteContext) {
  const accounts = accountsOf(tenantOf(c));
  const account = accounts.get(c.params.id);
  const parentArchived = account.parentId !== undefined && !accounts.list().some((a) => a.id === account.parentId);
  if (parentArchived) throw new ServiceError(409, "accounting.parentInvalid");
  accounts.restore(account.id, c.session.user.userId);
  return noContent();
}

function fillFromTemplate(c: RouteContext) {
  const language = c.query.get("language") ?? "";
  if (!(TEMPLATE_LANGUAGES as readonly string[]).includes(language))
    throw new ServiceError(400, "accounting.languageUnknown", { language });
  const accounts = accountsOf(tenantOf(c));
  if (accounts.all().length > 0) throw new ServiceError(409, "accounting.chartNotEmpty");
  const idOfNumber = new Map<string, string>();
  for (const { parentNumber, number, ...fields } of templateAccounts(language as TemplateLanguage)) {
    const parentId = idOfNumber.get(parentNumber);
    const created: StoredRecord = accounts.create(parentId ? { ...fields, parentId } : fields, c.session.user.userId, {
      number,
    });
    idOfNumber.set(number, created.id);
  }
  return noContent();
}

interface ImportedAccount {
  number: string;
  fields: JsonObject;
  parentNumber?: string;
}

/** An import account checked on its own and against the others of the import. */
function importedAccount(value: Json, index: number, all: Json[]): ImportedAccount {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw invalid(`accounts.${index}`);
  const { number, name, group, type, role, parentNumber } = value;
  if (typeof number !== "string" || !/^\d+(\.\d+)?$/.test(number)) throw invalid("number");
  if (all.slice(0, index).some((other) => (other as JsonObject).number === number))
    throw new ServiceError(409, "accounting.accountNumberTaken", { number });
  if (isBlank(name)) throw invalid("name");
  if (group !== true && !ACCOUNT_TYPES.includes(String(type))) throw invalid("type");
  if (role != null && all.slice(0, index).some((other) => (other as JsonObject).role === role))
    throw new ServiceError(409, "accounting.roleTaken", { role: String(role) });
  if (
    parentNumber != null &&
    !all.some((other) => (other as JsonObject).number === parentNumber && (other as JsonObject).group === true)
  ) {
    throw new ServiceError(400, "accounting.parentInvalid");
  }
  const fields: JsonObject = group === true ? { name, group: true } : { name, group: false, type };
  if (role != null) fields.role = role;
  return { number, fields, parentNumber: typeof parentNumber === "string" ? parentNumber : undefined };
}

/** Fills an empty chart with the given tree, all or nothing: parents are made before their accounts. */
function importChart(c: RouteContext) {
  const body = objectBody(c);
  const accounts = accountsOf(tenantOf(c));
  if (accounts.all().length > 0) throw new ServiceError(409, "accounting.chartNotEmpty");
  if (!Array.isArray(body.accounts)) throw invalid("accounts");
  const all = body.accounts;
  let waiting = all.map((value, index) => importedAccount(value, index, all));
  const idOfNumber = new Map<string, string>();
  while (waiting.length > 0) {
    const ready = waiting.filter(
      (account) => account.parentNumber === undefined || idOfNumber.has(account.parentNumber),
    );
    if (ready.length === 0) throw new ServiceError(400, "accounting.parentInvalid"); // groups in a loop
    waiting = waiting.filter((account) => !ready.includes(account));
    for (const { number, fields, parentNumber } of ready) {
      const parentId = parentNumber === undefined ? undefined : idOfNumber.get(parentNumber);
      idOfNumber.set(
        number,
        accounts.create(parentId ? { ...fields, parentId } : fields, c.session.user.userId, { number }).id,
      );
    }
  }
  return noContent();
}

export function chartRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/accounting/accounts",
      handler: accounting((c) => ok(accountsOf(tenantOf(c)).list(c.query.get("deleted") === "true"))),
    },
    { method: "POST", pattern: "/accounting/accounts", handler: accounting(createAccount) },
    { method: "POST", pattern: "/accounting/accounts/template", handler: accounting(fillFromTemplate) },
    { method: "POST", pattern: "/accounting/accounts/import", handler: accounting(importChart) },
    { method: "PUT", pattern: "/accounting/accounts/:id", handler: accounting(updateAccount) },
    { method: "DELETE", pattern: "/accounting/accounts/:id", handler: accounting(archiveAccount) },
    { method: "POST", pattern: "/accounting/accounts/:id/restore", handler: accounting(restoreAccount) },
  ];
}
