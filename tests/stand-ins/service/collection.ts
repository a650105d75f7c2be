// A collection of records as the service keeps them: ids made here, revisions raised on each
// change, partial updates (null clears, absent keeps) and soft deletion with restore.
import { isObject, notFound, ServiceError, type Json, type JsonObject } from "./http";

export type StoredRecord = JsonObject & { id: string };

/** Keys that the service keeps for itself and a body never sets. */
const OWN_KEYS = new Set(["id", "revision", "createdAt", "updatedAt", "updatedBy", "deletedAt"]);

export function now(): string {
  return new Date().toISOString();
}

/** Sets the given fields; a null clears one, an absent one stays as it was. */
export function applyPartial(target: JsonObject, changes: JsonObject): void {
  for (const [key, value] of Object.entries(changes)) {
    if (OWN_KEYS.has(key)) continue;
    if (value === null) delete target[key];
    else target[key] = value;
  }
}

export interface CollectionOptions {
  /** The prefix of the ids made for new records. */
  prefix: string;
  /** Whether records carry a revision that updates must name. */
  revisioned: boolean;
}

export class Collection {
  private readonly records = new Map<string, StoredRecord>();
  private next = 1;

  constructor(private readonly options: CollectionOptions) {}

  /** Live records, or with `deleted` only the deleted ones. */
  list(deleted = false): StoredRecord[] {
    return [...this.records.values()].filter((record) => (record.deletedAt !== undefined) === deleted);
  }

  all(): StoredRecord[] {
    return [...this.records.values()];
  }

  get(id: string): StoredRecord {
    const record = this.records.get(id);
    if (!record) throw notFound();
    return record;
  }

  /** Puts a record in as it is (fixtures); its id is kept or made. */
  seed(record: JsonObject): StoredRecord {
    const id = typeof record.id === "string" ? record.id : this.newId();
    const stored: StoredRecord = { ...structuredClone(record), id };
    if (this.options.revisioned && typeof stored.revision !== "number") stored.revision = 1;
    this.records.set(id, stored);
    return stored;
  }

  create(body: JsonObject, userId: string, extra: JsonObject = {}): StoredRecord {
    const stored: StoredRecord = { id: this.newId(), ...extra };
    applyPartial(stored, body);
    stored.createdAt = now();
    if (this.options.revisioned) {
      stored.revision = 1;
      stored.updatedAt = stored.createdAt;
      stored.updatedBy = userId;
    }
    this.records.set(stored.id, stored);
    return stored;
  }

  /** A change that names the revision it read; a stale or missing one is refused. */
  update(id: string, body: JsonObject, userId: string): StoredRecord {
    const record = this.get(id);
    if (record.deletedAt !== undefined) throw new ServiceError(409, "common.deleted");
    if (this.options.revisioned) this.checkRevision(record, body.revision);
    applyPartial(record, body);
    this.touch(record, userId);
    return record;
  }

  softDelete(id: string, userId: string): void {
    const record = this.get(id);
    if (record.deletedAt === undefined) record.deletedAt = now();
    this.touch(record, userId);
  }

  restore(id: string, userId: string): void {
    const record = this.get(id);
    delete record.deletedAt;
    this.touch(record, userId);
  }

  remove(id: string): void {
    if (!this.records.delete(id)) throw notFound();
  }

  private checkRevision(record: StoredRecord, revision: Json | undefined): void {
    if (typeof revision !== "number") throw new ServiceError(400, "common.revisionMissing");
    if (revision !== record.revision) {
      throw new ServiceError(409, "common.modifiedSince", {
        updatedAt: record.updatedAt ?? record.createdAt ?? now(),
        updatedBy: record.updatedBy ?? "",
      });
    }
  }

  private touch(record: StoredRecord, userId: string): void {
    if (!this.options.revisioned) return;
    record.revision = (typeof record.revision === "number" ? record.revision : 0) + 1;
    record.updatedAt = now();
    record.updatedBy = userId;
  }

  private newId(): string {
    let id: string;
    do id = `${this.options.prefix}-${this.next++}`;
    while (this.records.has(id));
    return id;
  }
}

export function asObjectList(value: Json | undefined): JsonObject[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}
