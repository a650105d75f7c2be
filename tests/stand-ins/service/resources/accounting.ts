// The journal: entries balanced per unit on bookable accounts, dated in an open fiscal year once
// years exist, a source booked once, never changed but undone by a reversal; the supporting files
// in the company's file store and their attachment to entries.
import { asObjectList, now, type StoredRecord } from "../collection";
import { presignDownload, presignUpload, storedFile } from "../fileStore";
import {
  noContent,
  notFound,
  objectBody,
  ok,
  ServiceError,
  type JsonObject,
  type Route,
  type RouteContext,
} from "../http";
import type { TenantData } from "../store";
import {
  accounting,
  accountingCurrency,
  accountsOf,
  attachmentsOf,
  entriesOf,
  isBlank,
  isDate,
  tenantOf,
  todayDate,
} from "./books";
import { checkBankSourceFree } from "./bank";
import { checkEntryDate } from "./fiscalYears";
import { isKnownUnit } from "./units";
import { checkNotSettlement, checkVatLock } from "./vat";

const FILE_TYPES = ["application/pdf", "image/jpeg", "image/png"];
const MAX_FILE_SIZE = 20 * 1024 * 1024;

/** Each line one side above zero, in a known unit; debits equal credits in every unit. */
function checkPostings(tenant: TenantData, postings: JsonObject[]): void {
  if (postings.length < 2) throw new ServiceError(400, "accounting.postingsMissing");
  const sums = new Map<string, number>();
  for (const posting of postings) {
    const debit = Number(posting.debit ?? 0);
    const credit = Number(posting.credit ?? 0);
    const valid =
      Number.isInteger(debit) && Number.isInteger(credit) && debit >= 0 && credit >= 0 && debit > 0 !== credit > 0;
    if (!valid) throw new ServiceError(400, "accounting.postingInvalid");
    const unit = String(posting.unit);
    if (!isKnownUnit(tenant, unit)) throw new ServiceError(400, "accounting.unitUnknown", { unit });
    sums.set(unit, (sums.get(unit) ?? 0) + debit - credit);
  }
  for (const [unit, sum] of sums) if (sum !== 0) throw new ServiceError(400, "accounting.entryNotBalanced", { unit });
}

/** Once the chart holds accounts, each line names a live account (no group) that takes its unit. */
function checkAccounts(tenant: TenantData, postings: JsonObject[]): void {
  const accounts = accountsOf(tenant).all();
  if (accounts.length === 0) return;
  for (const posting of postings) {
    const account = accounts.find((a) => a.number === posting.account);
    const number = String(posting.account);
    if (!account) throw new ServiceError(400, "accounting.accountUnknown", { account: number });
    if (account.group === true) throw new ServiceError(400, "accounting.accountIsGroup", { account: number });
    if (account.deletedAt !== undefined) throw new ServiceError(400, "accounting.accountArchived", { account: number });
    const units = Array.isArray(account.units) ? account.units : [];
    if (units.length > 0 && !units.includes(posting.unit as string)) {
      throw new ServiceError(400, "accounting.unitNotAllowed", { account: number, unit: String(posting.unit) });
    }
  }
}

/** Lines as the service keeps them: the unit always named, both sides present. */
const keptPostings = (tenant: TenantData, postings: JsonObject[]): JsonObject[] =>
  postings.map((posting) => ({
    ...posting,
    unit: posting.unit ?? accountingCurrency(tenant),
    debit: posting.debit ?? 0,
    credit: posting.credit ?? 0,
  }));

/** Puts an entry in the journal under the next number; callers have checked it. */
export function book(tenant: TenantData, userId: string, entry: JsonObject): StoredRecord {
  const entries = entriesOf(tenant);
  const number = entries.all().reduce((highest, e) => Math.max(highest, Number(e.number) || 0), 0) + 1;
  return entries.create(entry, userId, { number });
}

/** The entry booked before under a source, if any. */
export const entryOfSource = (tenant: TenantData, source: string): StoredRecord | undefined =>
  entriesOf(tenant)
    .all()
    .find((entry) => entry.source === source);

/**
 * Every rule an entry obeys, whoever books it: a description and a date, lines balanced per unit
 * on bookable accounts, an open fiscal year and no VAT period already submitted. Answers the
 * postings as kept.
 */
export function checkedPostings(tenant: TenantData, entry: JsonObject): JsonObject[] {
  if (isBlank(entry.description)) throw new ServiceError(400, "accounting.descriptionMissing");
  if (!isDate(entry.date)) throw new ServiceError(400, "common.invalidDate");
  const postings = keptPostings(tenant, asObjectList(entry.postings));
  checkPostings(tenant, postings);
  checkAccounts(tenant, postings);
  checkEntryDate(tenant, entry.date);
  checkVatLock(tenant, entry.date, postings);
  return postings;
}

/** Books an entry of the service's own after the checks; a source booked before answers that entry. */
export function bookOnce(tenant: TenantData, userId: string, entry: JsonObject & { source: string }): StoredRecord {
  const earlier = entryOfSource(tenant, entry.source);
  if (earlier) return earlier;
  return book(tenant, userId, { ...entry, postings: checkedPostings(tenant, entry) });
}

function bookEntry(c: RouteContext) {
  const body = objectBody(c);
  const tenant = tenantOf(c);
  if (body.source !== undefined && typeof body.source !== "string")
    throw new ServiceError(400, "accounting.sourceInvalid");
  const earlier = typeof body.source === "string" && entryOfSource(tenant, body.source);
  if (earlier) return ok({ entryId: earlier.id });
  if (typeof body.source === "string") checkBankSourceFree(tenant, body.source);
  const postings = checkedPostings(tenant, body);
  const { id: _id, number: _number, reversalOf: _reversal, ...fields } = body;
  return ok(book(tenant, c.session.user.userId, { ...fields, postings }));
}

/** The postings that cancel an entry's: each line with its sides swapped. */
export const reversedPostings = (tenant: TenantData, entry: StoredRecord): JsonObject[] =>
  keptPostings(tenant, asObjectList(entry.postings)).map((posting) => ({
    ...posting,
    debit: posting.credit,
    credit: posting.debit,
  }));

export const isReversed = (tenant: TenantData, entry: StoredRecord): boolean =>
  entriesOf(tenant)
    .all()
    .some((e) => e.reversalOf === entry.id);

/** An entry as the service answers it, seeded ones included: every line with its unit and both sides. */
const shownEntry = (tenant: TenantData, entry: StoredRecord): JsonObject => ({
  ...entry,
  postings: keptPostings(tenant, asObjectList(entry.postings)),
});

function entryOf(tenant: TenantData, id: string): StoredRecord {
  const entry = entriesOf(tenant)
    .all()
    .find((e) => e.id === id);
  if (!entry) throw new ServiceError(404, "accounting.entryUnknown", { id });
  return entry;
}

/** Books the entry that cancels one, dated today; an entry is reversed once, a reversal never. */
function reverseEntry(c: RouteContext) {
  const tenant = tenantOf(c);
  const entry = entryOf(tenant, c.params.id);
  if (isReversed(tenant, entry) || entry.reversalOf !== undefined)
    throw new ServiceError(409, "accounting.entriesAreImmutable");
  checkNotSettlement(entry);
  const date = todayDate();
  checkEntryDate(tenant, date);
  const postings = reversedPostings(tenant, entry);
  checkVatLock(tenant, date, postings);
  return ok(
    book(tenant, c.session.user.userId, { date, description: entry.description ?? "", postings, reversalOf: entry.id }),
  );
}

const immutable = () => {
  throw new ServiceError(409, "accounting.entriesAreImmutable");
};

/** The metadata of a supporting file as the service takes it. */
function fileMetadata(body: JsonObject): { name: string; type: string; size: number; sha256: string } {
  const { name, type, size, sha256 } = body;
  if (typeof name !== "string" || name.trim() === "" || name.length > 200)
    throw new ServiceError(400, "accounting.fileNameInvalid");
  if (!FILE_TYPES.includes(String(type))) throw new ServiceError(400, "accounting.fileTypeRefused");
  if (typeof size !== "number" || !Number.isInteger(size) || size < 0 || size > MAX_FILE_SIZE)
    throw new ServiceError(400, "accounting.fileTooLarge");
  if (typeof sha256 !== "string" || !/^[0-9a-f]{64}$/.test(sha256))
    throw new ServiceError(400, "accounting.fileHashInvalid");
  return { name, type: String(type), size, sha256 };
}

const shownAttachment = ({ id: _id, createdAt: _at, ...attachment }: StoredRecord): JsonObject => attachment;

function attach(c: RouteContext) {
  const tenant = tenantOf(c);
  const entry = entryOf(tenant, c.params.id);
  const body = objectBody(c);
  const file = fileMetadata(body);
  if (!storedFile(tenant.id, file.sha256)) throw new ServiceError(409, "accounting.fileNotUploaded");
  const attachments = attachmentsOf(tenant);
  const source = typeof body.source === "string" ? body.source : undefined;
  // A source is attached once per entry: one bexio file may belong on several entries.
  const known = attachments
    .all()
    .some((a) => a.entryId === entry.id && (a.sha256 === file.sha256 || (source !== undefined && a.source === source)));
  if (!known)
    attachments.create(
      { entryId: entry.id, ...file, attachedAt: now(), ...(source ? { source } : {}) },
      c.session.user.userId,
    );
  return noContent();
}

function detach(c: RouteContext) {
  const attachments = attachmentsOf(tenantOf(c));
  const attachment = attachments.all().find((a) => a.entryId === c.params.id && a.sha256 === c.params.sha256);
  if (!attachment) throw notFound();
  attachments.remove(attachment.id);
  return noContent();
}

export function accountingRoutes(documentsUrl: string): Route[] {
  return [
    {
      method: "GET",
      pattern: "/accounting/entries",
      handler: accounting((c) =>
        ok(
          entriesOf(tenantOf(c))
            .list()
            .map((entry) => shownEntry(tenantOf(c), entry)),
        ),
      ),
    },
    { method: "POST", pattern: "/accounting/entries", handler: accounting(bookEntry) },
    {
      method: "GET",
      pattern: "/accounting/entries/:id",
      handler: accounting((c) => ok(shownEntry(tenantOf(c), entryOf(tenantOf(c), c.params.id)))),
    },
    { method: "PUT", pattern: "/accounting/entries/:id", handler: accounting(immutable) },
    { method: "DELETE", pattern: "/accounting/entries/:id", handler: accounting(immutable) },
    { method: "POST", pattern: "/accounting/entries/:id/reverse", handler: accounting(reverseEntry) },
    {
      method: "GET",
      pattern: "/accounting/entries/:id/attachments",
      handler: accounting((c) => {
        const entry = entryOf(tenantOf(c), c.params.id);
        return ok(
          attachmentsOf(tenantOf(c))
            .all()
            .filter((a) => a.entryId === entry.id)
            .map(shownAttachment),
        );
      }),
    },
    { method: "POST", pattern: "/accounting/entries/:id/attachments", handler: accounting(attach) },
    { method: "DELETE", pattern: "/accounting/entries/:id/attachments/:sha256", handler: accounting(detach) },
    {
      method: "GET",
      pattern: "/accounting/attachments",
      handler: accounting((c) => ok(attachmentsOf(tenantOf(c)).all().map(shownAttachment))),
    },
    {
      method: "POST",
      pattern: "/accounting/files",
      handler: accounting((c) => {
        const { type, size, sha256 } = fileMetadata(objectBody(c));
        const tenantId = tenantOf(c).id;
        if (storedFile(tenantId, sha256)) return ok({ stored: true });
        return ok({ stored: false, upload: presignUpload(documentsUrl, tenantId, sha256, type, size) });
      }),
    },
    {
      method: "GET",
      pattern: "/accounting/files/:sha256",
      handler: accounting((c) => {
        const url = presignDownload(documentsUrl, tenantOf(c).id, c.params.sha256);
        if (!url) throw notFound();
        return ok({ url });
      }),
    },
  ];
}
