// CRM records that hang off contacts: relations between two contacts and the read-only activities.
import type { Collection } from "../collection";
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
import { requireModule } from "../rights";
import { contactsOf, namedListOf } from "./crm";

const relationsOf = (context: RouteContext) =>
  context.session.tenant.collection("relations", { prefix: "r", revisioned: false });
const activitiesOf = (context: RouteContext) =>
  context.session.tenant.collection("activities", { prefix: "act", revisioned: false });

const DATE = /^\d{4}-\d{2}-\d{2}$/;
const RELATION_KEYS = ["contactId", "relatedId", "typeId", "description", "function", "since", "until", "percentage"];

/** Records whose contactId (or, with `either`, relatedId) is the query's contact; all without one. */
function ofContact(records: Collection, contactId: string | null, either: boolean) {
  if (contactId === null) return records.all();
  return records.all().filter((record) => record.contactId === contactId || (either && record.relatedId === contactId));
}

function checkRelation(context: RouteContext, body: JsonObject): void {
  const { contactId, relatedId, typeId, since, until, percentage } = body;
  if (typeof contactId !== "string" || typeof relatedId !== "string" || contactId === relatedId) {
    throw new ServiceError(400, "crm.relationInvalid");
  }
  const live = new Set(
    contactsOf(context)
      .list()
      .map((contact) => contact.id),
  );
  if (!live.has(contactId) || !live.has(relatedId)) throw new ServiceError(400, "crm.relationContactUnknown");
  if (
    typeId !== undefined &&
    !namedListOf(context, "relation-types")
      .all()
      .some((type) => type.id === typeId)
  ) {
    throw new ServiceError(400, "crm.relationTypeUnknown");
  }
  const isDate = (value: Json | undefined) => value === undefined || (typeof value === "string" && DATE.test(value));
  if (!isDate(since) || !isDate(until) || (typeof since === "string" && typeof until === "string" && until < since)) {
    throw new ServiceError(400, "crm.relationDatesInvalid");
  }
  if (
    percentage !== undefined &&
    !(Number.isInteger(percentage) && (percentage as number) >= 0 && (percentage as number) <= 10000)
  ) {
    throw new ServiceError(400, "crm.percentageInvalid");
  }
}

function crm(handler: Route["handler"]): Route["handler"] {
  return (context) => {
    requireModule(context.session, "crm");
    return handler(context);
  };
}

/** Erasing a contact also removes the free text of its relations and activities. */
export function eraseLinkTexts(context: RouteContext, contactId: string): void {
  for (const relation of ofContact(relationsOf(context), contactId, true)) {
    delete relation.description;
    delete relation.function;
  }
  for (const activity of ofContact(activitiesOf(context), contactId, false)) {
    delete activity.subject;
    delete activity.notes;
  }
}

export function crmLinkRoutes(): Route[] {
  return [
    {
      method: "GET",
      pattern: "/crm/relations",
      handler: crm((c) => ok(ofContact(relationsOf(c), c.query.get("contactId"), true))),
    },
    {
      method: "POST",
      pattern: "/crm/relations",
      handler: crm((c) => {
        const body = Object.fromEntries(Object.entries(objectBody(c)).filter(([key]) => RELATION_KEYS.includes(key)));
        checkRelation(c, body);
        return ok(relationsOf(c).create(body, c.session.user.userId));
      }),
    },
    {
      method: "DELETE",
      pattern: "/crm/relations/:id",
      handler: crm((c) => {
        relationsOf(c).remove(c.params.id);
        return noContent();
      }),
    },
    {
      method: "GET",
      pattern: "/crm/activities",
      handler: crm((c) => ok(ofContact(activitiesOf(c), c.query.get("contactId"), false))),
    },
  ];
}
