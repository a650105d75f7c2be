// CRM resources: contacts with soft deletion and erasure, the lookup lists and relation types;
// relations and activities in crmLinks.
import { Collection } from "../collection";
import { noContent, objectBody, ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import { requireAdmin, requireModule } from "../rights";
import { crmLinkRoutes, eraseLinkTexts } from "./crmLinks";

export const contactsOf = (context: RouteContext) =>
  context.session.tenant.collection("contacts", { prefix: "c", revisioned: true });

/** Personal data that erasing a deleted contact removes for good. */
const ERASED_KEYS = [
  "name",
  "nameAddition",
  "uid",
  "vatNumber",
  "salutationId",
  "titleId",
  "firstName",
  "middleName",
  "lastName",
  "birthday",
  "address",
  "addresses",
  "email",
  "emailSecondary",
  "phone",
  "phoneSecondary",
  "mobile",
  "website",
  "notes",
];

function checkContact(contact: JsonObject): void {
  if (contact.type !== "company" && contact.type !== "person") throw new ServiceError(400, "crm.contactTypeUnknown");
  const filled = (key: string) => typeof contact[key] === "string" && (contact[key] as string).trim() !== "";
  if (contact.type === "company" && !filled("name")) throw new ServiceError(400, "crm.companyNameMissing");
  if (contact.type === "person" && !filled("firstName") && !filled("lastName"))
    throw new ServiceError(400, "crm.contactNameMissing");
}

function nextContactNumber(contacts: Collection): number {
  return contacts.all().reduce((highest, contact) => Math.max(highest, Number(contact.number) || 0), 0) + 1;
}

function crm(handler: (context: RouteContext) => ReturnType<Route["handler"]>): Route["handler"] {
  return (context) => {
    requireModule(context.session, "crm");
    return handler(context);
  };
}

function contactRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/crm/contacts",
      handler: crm((c) => ok(contactsOf(c).list(c.query.get("deleted") === "true"))),
    },
    {
      method: "POST",
      pattern: "/crm/contacts",
      handler: crm((c) => {
        const body = objectBody(c);
        checkContact(body);
        const contacts = contactsOf(c);
        return ok(contacts.create(body, c.session.user.userId, { number: nextContactNumber(contacts) }));
      }),
    },
    { method: "GET", pattern: "/crm/contacts/:id", handler: crm((c) => ok(contactsOf(c).get(c.params.id))) },
    {
      method: "PUT",
      pattern: "/crm/contacts/:id",
      handler: crm((c) => {
        const contacts = contactsOf(c);
        const body = objectBody(c);
        checkContact({ ...contacts.get(c.params.id), ...body });
        return ok(contacts.update(c.params.id, body, c.session.user.userId));
      }),
    },
    {
      method: "DELETE",
      pattern: "/crm/contacts/:id",
      handler: crm((c) => {
        contactsOf(c).softDelete(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/crm/contacts/:id/restore",
      handler: crm((c) => {
        const contacts = contactsOf(c);
        if (contacts.get(c.params.id).erasedAt !== undefined) throw new ServiceError(409, "crm.contactErased");
        contacts.restore(c.params.id, c.session.user.userId);
        return noContent();
      }),
    },
    {
      method: "POST",
      pattern: "/crm/contacts/:id/erase",
      handler: crm((c) => {
        requireAdmin(c.session);
        const contact = contactsOf(c).get(c.params.id);
        if (contact.deletedAt === undefined) throw new ServiceError(409, "crm.eraseNotDeleted");
        for (const key of ERASED_KEYS) delete contact[key];
        eraseLinkTexts(c, contact.id);
        contact.erasedAt = new Date().toISOString();
        return noContent();
      }),
    },
  ];
}

/** A list of named entries with revisions: the lookup lists and the relation types. */
export const namedListOf = (context: RouteContext, name: string) =>
  context.session.tenant.collection(name, { prefix: name.slice(0, 3), revisioned: true });

function namedListRoutes(name: string, requiredKeys: string[]): Route[] {
  const base = `/crm/${name}`;
  const listOf = (c: RouteContext) => namedListOf(c, name);
  const check = (body: JsonObject) => {
    for (const key of requiredKeys) {
      if (typeof body[key] !== "string" || (body[key] as string).trim() === "") {
        throw new ServiceError(400, key === "reverseName" ? "crm.reverseNameMissing" : "crm.nameMissing");
      }
    }
  };
  return [
    { method: "GET", pattern: base, handler: crm((c) => ok(listOf(c).list())) },
    {
      method: "POST",
      pattern: base,
      handler: crm((c) => {
        const body = objectBody(c);
        check(body);
        return ok(listOf(c).create(body, c.session.user.userId));
      }),
    },
    {
      method: "PUT",
      pattern: `${base}/:id`,
      handler: crm((c) => {
        const body = objectBody(c);
        check({ ...listOf(c).get(c.params.id), ...body });
        return ok(listOf(c).update(c.params.id, body, c.session.user.userId));
      }),
    },
    {
      method: "DELETE",
      pattern: `${base}/:id`,
      handler: crm((c) => {
        listOf(c).remove(c.params.id);
        return noContent();
      }),
    },
  ];
}

export function crmRoutes(): Route[] {
  return [
    ...contactRoutes(),
    ...["groups", "industries", "salutations", "titles"].flatMap((list) => namedListRoutes(list, ["name"])),
    ...namedListRoutes("relation-types", ["name", "reverseName"]),
    ...crmLinkRoutes(),
  ];
}
