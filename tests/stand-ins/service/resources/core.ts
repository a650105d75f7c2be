// Core resources: the signed-in user, the company's users, settings, logo and edit locks.
import { applyPartial, now } from "../collection";
import {
  isObject,
  noContent,
  notFound,
  objectBody,
  ok,
  ServiceError,
  type Json,
  type JsonObject,
  type Route,
} from "../http";
import { requireAdmin } from "../rights";
import type { Session, TenantData } from "../store";

const LANGUAGES = ["en", "fr", "de", "it"];
const LOGO_TYPES = ["image/svg+xml", "image/png"];

function me({ user, tenant }: Session): JsonObject {
  return {
    userId: user.userId,
    email: user.email,
    ...(user.givenName ? { givenName: user.givenName } : {}),
    groups: user.groups ?? [],
    tenant: tenant.tenant,
  };
}

function userOf(tenant: TenantData, userId: string): JsonObject {
  const user = tenant.users.get(userId);
  if (!user) throw notFound();
  return user;
}

const NAME_LENGTH = 100;

/** The names and rights of a user as given: a first name, names of 100 characters at most, rights the company has. */
function checkUserFields(tenant: TenantData, body: JsonObject): void {
  const { givenName, familyName, groups } = body;
  if (
    givenName !== undefined &&
    (typeof givenName !== "string" || givenName.trim() === "" || givenName.length > NAME_LENGTH)
  ) {
    throw new ServiceError(400, "core.invalidUser.givenName");
  }
  if (
    familyName !== undefined &&
    familyName !== null &&
    (typeof familyName !== "string" || familyName.length > NAME_LENGTH)
  ) {
    throw new ServiceError(400, "core.invalidUser.familyName");
  }
  const modules = Array.isArray(tenant.tenant.modules) ? tenant.tenant.modules : [];
  const offered = (group: Json) => group === "admin" || modules.includes(group);
  if (groups !== undefined && (!Array.isArray(groups) || !groups.every(offered)))
    throw new ServiceError(400, "core.invalidUser.groups");
}

function newUser(tenant: TenantData, body: JsonObject): JsonObject {
  const email = typeof body.email === "string" ? body.email.trim().toLowerCase() : "";
  if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) throw new ServiceError(400, "core.invalidUser.email");
  if (body.givenName === undefined) throw new ServiceError(400, "core.invalidUser.givenName");
  checkUserFields(tenant, body);
  if (body.language !== undefined && !LANGUAGES.includes(String(body.language)))
    throw new ServiceError(400, "core.invalidUser.language");
  if ([...tenant.users.values()].some((user) => user.email === email)) throw new ServiceError(409, "core.userExists");
  const user: JsonObject = {
    userId: `u-${tenant.users.size + 1}-${Date.now().toString(36)}`,
    email,
    givenName: body.givenName,
    familyName: typeof body.familyName === "string" ? body.familyName : "",
    groups: Array.isArray(body.groups) ? body.groups : [],
    enabled: true,
    status: "invited",
    language: typeof body.language === "string" ? body.language : String(tenant.tenant.defaultLanguage ?? "en"),
  };
  tenant.users.set(String(user.userId), user);
  return user;
}

function setEnabled(session: Session, userId: string, enabled: boolean) {
  requireAdmin(session);
  if (userId === session.user.userId && !enabled) throw new ServiceError(400, "core.selfLockout");
  userOf(session.tenant, userId).enabled = enabled;
  return noContent();
}

/** The mod-97 check of ISO 13616, on the IBAN without blanks. */
export function ibanChecks(text: string): boolean {
  const iban = text.replace(/\s/g, "").toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{1,30}$/.test(iban)) return false;
  const digits = [...(iban.slice(4) + iban.slice(0, 4))].map((character) => parseInt(character, 36)).join("");
  return [...digits].reduce((rest, digit) => (rest * 10 + Number(digit)) % 97, 0) === 1;
}

/** The company details on invoices: an address country is a code, an IBAN passes its check. */
function checkCompany(company: Json): void {
  if (!isObject(company)) throw new ServiceError(400, "core.invalidSetting.company");
  const country = isObject(company.address) ? company.address.country : undefined;
  if (typeof country === "string" && country !== "" && !/^[A-Z]{2}$/.test(country)) {
    throw new ServiceError(400, "core.invalidSetting.address");
  }
  if (typeof company.iban === "string" && company.iban.trim() !== "" && !ibanChecks(company.iban)) {
    throw new ServiceError(400, "core.invalidSetting.iban");
  }
}

/** Edit locks by resource: who holds it and since when. */
const locks = new WeakMap<TenantData, Map<string, { by: string; since: string }>>();

function lockTable(tenant: TenantData) {
  let table = locks.get(tenant);
  if (!table) locks.set(tenant, (table = new Map()));
  return table;
}

function lock(session: Session, body: JsonObject): JsonObject {
  const resource = body.resource;
  if (typeof resource !== "string" || resource === "") throw new ServiceError(400, "core.lockResourceInvalid");
  const table = lockTable(session.tenant);
  const holder = table.get(resource);
  const mine = session.user.userId;
  switch (body.action) {
    case "acquire":
    case "heartbeat":
      if (holder && holder.by !== mine) return { held: false, by: holder.by, since: holder.since };
      table.set(resource, { by: mine, since: holder?.since ?? now() });
      return { held: true };
    case "release":
      if (holder?.by === mine) table.delete(resource);
      return { held: false };
    default:
      throw new ServiceError(400, "core.lockActionUnknown");
  }
}

export function coreRoutes(): Route[] {
  return [
    { method: "GET", pattern: "/core/me", handler: ({ session }) => ok(me(session)) },
    { method: "GET", pattern: "/core/users", handler: ({ session }) => ok([...session.tenant.users.values()]) },
    {
      method: "POST",
      pattern: "/core/users",
      handler: (context) => {
        requireAdmin(context.session);
        return ok(newUser(context.session.tenant, objectBody(context)));
      },
    },
    {
      method: "PUT",
      pattern: "/core/users/:userId",
      handler: (context) => {
        requireAdmin(context.session);
        const user = userOf(context.session.tenant, context.params.userId);
        const body = objectBody(context);
        checkUserFields(context.session.tenant, body);
        const dropsOwnAdmin = Array.isArray(body.groups) && !body.groups.includes("admin");
        if (dropsOwnAdmin && context.params.userId === context.session.user.userId)
          throw new ServiceError(400, "core.selfLockout");
        const changes: JsonObject = {};
        for (const key of ["groups", "givenName", "familyName"]) if (body[key] !== undefined) changes[key] = body[key];
        applyPartial(user, changes);
        return noContent();
      },
    },
    {
      method: "POST",
      pattern: "/core/users/:userId/invite",
      handler: ({ session, params }) => {
        requireAdmin(session);
        if (userOf(session.tenant, params.userId).status !== "invited") throw new ServiceError(409, "core.userActive");
        return noContent();
      },
    },
    {
      method: "POST",
      pattern: "/core/users/:userId/disable",
      handler: ({ session, params }) => setEnabled(session, params.userId, false),
    },
    {
      method: "POST",
      pattern: "/core/users/:userId/enable",
      handler: ({ session, params }) => setEnabled(session, params.userId, true),
    },
    {
      method: "PUT",
      pattern: "/core/tenant/settings",
      handler: (context) => {
        requireAdmin(context.session);
        const body = objectBody(context);
        if (body.name !== undefined && (typeof body.name !== "string" || body.name.trim() === "")) {
          throw new ServiceError(400, "core.invalidSetting.name");
        }
        if (body.defaultLanguage !== undefined && !LANGUAGES.includes(String(body.defaultLanguage))) {
          throw new ServiceError(400, "core.invalidSetting.defaultLanguage");
        }
        for (const flag of ["vatRegistered", "assistant"]) {
          if (body[flag] !== undefined && body[flag] !== null && typeof body[flag] !== "boolean") {
            throw new ServiceError(400, `core.invalidSetting.${flag}`);
          }
        }
        if (body.company !== undefined && body.company !== null) checkCompany(body.company);
        applyPartial(context.session.tenant.tenant, body);
        return ok(context.session.tenant.tenant);
      },
    },
    {
      method: "GET",
      pattern: "/core/tenant/logo",
      handler: ({ session }) => (session.tenant.logo ? ok(session.tenant.logo) : noContent()),
    },
    {
      method: "PUT",
      pattern: "/core/tenant/logo",
      handler: (context) => {
        requireAdmin(context.session);
        const { type, data } = objectBody(context);
        if (typeof type !== "string" || !LOGO_TYPES.includes(type)) throw new ServiceError(400, "core.logoType");
        if (typeof data !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(data))
          throw new ServiceError(400, "core.logoInvalid");
        if (Buffer.from(data, "base64").length > 262_144) throw new ServiceError(400, "core.logoTooLarge");
        context.session.tenant.logo = { type, data };
        return ok(context.session.tenant.logo);
      },
    },
    {
      method: "DELETE",
      pattern: "/core/tenant/logo",
      handler: ({ session }) => {
        requireAdmin(session);
        session.tenant.logo = null;
        return noContent();
      },
    },
    { method: "POST", pattern: "/core/locks", handler: (context) => ok(lock(context.session, objectBody(context))) },
  ];
}
