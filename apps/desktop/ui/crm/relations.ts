// Relations between two contacts, read from either side, and the edits that the contact form
// keeps until the contact itself is saved.
import { today } from "../core/dates";
import { apiRequest } from "../core/api";
import { relationsPaths } from "../records/paths";
import type { Relation, RelationType } from "../records/types";

/** What POST "/crm/relations" takes; blank values are left out. */
export type RelationBody = Omit<Relation, "id">;

export interface PendingRelations {
  added: { key: string; body: RelationBody }[];
  removed: string[];
}

export const NO_PENDING_RELATIONS: PendingRelations = { added: [], removed: [] };

/** The marker of the type select for a relation without type. */
export const OTHER_RELATION = "other";

export const hasPendingRelations = (pending: PendingRelations | undefined) =>
  !!pending && (pending.added.length > 0 || pending.removed.length > 0);

export interface RelationView {
  otherId: string;
  words: string;
  /** With a type always true: its two names read from either side. */
  forward: boolean;
}

export function relationView(
  relation: RelationBody,
  contactId: string,
  typesById: ReadonlyMap<string, RelationType>,
): RelationView {
  const onForwardSide = relation.contactId === contactId;
  const otherId = onForwardSide ? relation.relatedId : relation.contactId;
  const type = relation.typeId ? typesById.get(relation.typeId) : undefined;
  if (type) return { otherId, words: onForwardSide ? type.name : type.reverseName, forward: true };
  return { otherId, words: relation.description ?? "", forward: onForwardSide };
}

/** Ended before today; a relation that ends today is still current. */
export function isFormerRelation(relation: Pick<Relation, "until">, day = today()): boolean {
  return !!relation.until && relation.until < day;
}

/** Current relations first, former ones last, otherwise in the given order. */
export function currentFirst<T>(
  items: readonly T[],
  relationOf: (item: T) => Pick<Relation, "until">,
  day = today(),
): T[] {
  const former = (item: T) => isFormerRelation(relationOf(item), day);
  return [...items.filter((item) => !former(item)), ...items.filter(former)];
}

export function newPendingKey(): string {
  return `new-${crypto.randomUUID()}`;
}

/** Removals first, then additions, one after the other; each failure stays pending. */
export async function applyPendingRelations(
  pending: PendingRelations,
): Promise<{ left: PendingRelations; error?: unknown }> {
  const left: PendingRelations = { added: [], removed: [] };
  let error: unknown;
  const failed = (failure: unknown) => {
    if (error === undefined) error = failure;
  };
  for (const id of pending.removed) {
    await apiRequest("DELETE", relationsPaths.one(id)).catch(
      (failure: unknown) => (failed(failure), left.removed.push(id)),
    );
  }
  for (const item of pending.added) {
    await apiRequest("POST", relationsPaths.list(), item.body).catch(
      (failure: unknown) => (failed(failure), left.added.push(item)),
    );
  }
  return error === undefined ? { left } : { left, error };
}
