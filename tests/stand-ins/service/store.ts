// The stand-in's memory: companies with their users, bearer tokens and record collections,
// seeded from fixture files and put back by a reset.
import { readFileSync } from "node:fs";
import { Collection, type CollectionOptions } from "./collection";
import { isObject, type Json, type JsonObject } from "./http";
import { identityTokenEmail } from "./identityTokens";

export class TenantData {
  readonly users = new Map<string, JsonObject>();
  private readonly collections = new Map<string, Collection>();
  logo: JsonObject | null = null;

  constructor(
    readonly id: string,
    public tenant: JsonObject,
    private readonly seedRecords: Record<string, JsonObject[]>,
  ) {}

  /** Every record of the company as a fixture holds it. */
  records(): Record<string, JsonObject[]> {
    const records = structuredClone(this.seedRecords);
    for (const [name, collection] of this.collections) records[name] = structuredClone(collection.all());
    return records;
  }

  /** A collection of this company, made on first use and filled from the fixture. */
  collection(name: string, options: CollectionOptions): Collection {
    let collection = this.collections.get(name);
    if (!collection) {
      collection = new Collection(options);
      for (const record of this.seedRecords[name] ?? []) collection.seed(record);
      this.collections.set(name, collection);
    }
    return collection;
  }
}

export interface Session {
  user: JsonObject & { userId: string };
  tenant: TenantData;
}

/** The fixture form: companies, each with its tenant record, users (with their tokens) and records. */
export interface Fixture {
  tenants: {
    id: string;
    tenant: JsonObject;
    logo?: JsonObject | null;
    users: (JsonObject & { userId: string; tokens?: string[] })[];
    records?: Record<string, JsonObject[]>;
  }[];
}

export function readFixture(path: string): Fixture {
  return JSON.parse(readFileSync(path, "utf8")) as Fixture;
}

export class Store {
  private tenants = new Map<string, TenantData>();
  private tokens = new Map<string, { tenantId: string; userId: string }>();

  constructor(private readonly initial: Fixture) {
    this.seed(initial);
  }

  /** Replaces everything with the fixture. */
  seed(fixture: Fixture): void {
    this.tenants = new Map();
    this.tokens = new Map();
    for (const entry of fixture.tenants) {
      const data = new TenantData(entry.id, structuredClone(entry.tenant), structuredClone(entry.records ?? {}));
      data.logo = entry.logo ? structuredClone(entry.logo) : null;
      for (const { tokens = [], ...user } of entry.users) {
        data.users.set(user.userId, structuredClone(user));
        for (const token of tokens) this.tokens.set(token, { tenantId: entry.id, userId: user.userId });
      }
      this.tenants.set(entry.id, data);
    }
  }

  /** Everything as a fixture that seeds it again: companies, users with their tokens, records. */
  fixture(): Fixture {
    return {
      tenants: [...this.tenants.values()].map((data) => ({
        id: data.id,
        tenant: structuredClone(data.tenant),
        logo: data.logo ? structuredClone(data.logo) : null,
        users: [...data.users.values()].map((user) => {
          const tokens = [...this.tokens]
            .filter(([, known]) => known.tenantId === data.id && known.userId === user.userId)
            .map(([token]) => token);
          return { ...structuredClone(user), userId: String(user.userId), ...(tokens.length > 0 ? { tokens } : {}) };
        }),
        records: data.records(),
      })),
    };
  }

  reset(): void {
    this.seed(this.initial);
  }

  /** The signed-in user of a bearer token, or undefined for an unknown or disabled one. */
  sessionOf(token: string): Session | undefined {
    const known = this.tokens.get(token) ?? this.userOfIdentityToken(token);
    const tenant = known && this.tenants.get(known.tenantId);
    const user = tenant?.users.get(known!.userId);
    if (!tenant || !user || user.enabled === false) return undefined;
    return { user: user as Session["user"], tenant };
  }

  private userOfIdentityToken(token: string): { tenantId: string; userId: string } | undefined {
    const email = identityTokenEmail(token);
    if (email === undefined) return undefined;
    for (const [tenantId, tenant] of this.tenants) {
      for (const [userId, user] of tenant.users) {
        if (String(user.email).toLowerCase() === email) return { tenantId, userId };
      }
    }
    return undefined;
  }
}

export function isFixture(value: Json | undefined): value is Fixture & Json {
  return isObject(value) && Array.isArray(value.tenants);
}
