// Accounting resources the core needs: entries (a source is booked once), currencies and the
// company's file store registration.
import { asObjectList } from "../collection";
import { notFound, objectBody, ok, ServiceError, type JsonObject, type Route, type RouteContext } from "../http";
import { requireModule } from "../rights";
import { storedFile } from "../fileStore";

function accounting(handler: (context: RouteContext) => ReturnType<Route["handler"]>): Route["handler"] {
  return (context) => {
    requireModule(context.session, "accounting");
    return handler(context);
  };
}

const entriesOf = (c: RouteContext) => c.session.tenant.collection("entries", { prefix: "e", revisioned: false });

/** Debits equal credits in every unit; each line is one side above zero. */
function checkPostings(body: JsonObject, accountingCurrency: string): void {
  if (typeof body.description !== "string" || body.description.trim() === "") throw new ServiceError(400, "accounting.descriptionMissing");
  if (typeof body.date !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(body.date)) throw new ServiceError(400, "common.invalidDate");
  const postings = asObjectList(body.postings);
  if (postings.length < 2) throw new ServiceError(400, "accounting.postingsMissing");
  const sums = new Map<string, number>();
  for (const posting of postings) {
    const debit = Number(posting.debit ?? 0);
    const credit = Number(posting.credit ?? 0);
    const valid = Number.isInteger(debit) && Number.isInteger(credit) && debit >= 0 && credit >= 0 && (debit > 0) !== (credit > 0);
    if (!valid) throw new ServiceError(400, "accounting.postingInvalid");
    const unit = typeof posting.unit === "string" ? posting.unit : accountingCurrency;
    sums.set(unit, (sums.get(unit) ?? 0) + debit - credit);
  }
  for (const [unit, sum] of sums) if (sum !== 0) throw new ServiceError(400, "accounting.entryNotBalanced", { unit });
}

function bookEntry(c: RouteContext) {
  const body = objectBody(c);
  const entries = entriesOf(c);
  if (typeof body.source === "string") {
    const earlier = entries.all().find((entry) => entry.source === body.source);
    if (earlier) return ok({ entryId: earlier.id });
  }
  checkPostings(body, String(c.session.tenant.tenant.accountingCurrency ?? "CHF"));
  const number = entries.all().reduce((highest, entry) => Math.max(highest, Number(entry.number) || 0), 0) + 1;
  const postings = asObjectList(body.postings).map((posting) => ({ ...posting, debit: posting.debit ?? 0, credit: posting.credit ?? 0 }));
  return ok(entries.create({ ...body, postings }, c.session.user.userId, { number }));
}

const DEFAULT_CURRENCIES = [
  { code: "CHF", scale: 2 },
  { code: "EUR", scale: 2 },
  { code: "USD", scale: 2 },
  { code: "JPY", scale: 0 },
];

export function accountingRoutes(documentsUrl: string): Route[] {
  return [
    { method: "GET", pattern: "/accounting/entries", handler: accounting((c) => ok(entriesOf(c).list())) },
    { method: "POST", pattern: "/accounting/entries", handler: accounting(bookEntry) },
    { method: "GET", pattern: "/accounting/entries/:id", handler: accounting((c) => ok(entriesOf(c).get(c.params.id))) },
    {
      method: "GET",
      pattern: "/accounting/currencies",
      handler: accounting((c) => {
        const seeded = c.session.tenant.collection("currencies", { prefix: "cur", revisioned: false }).list();
        return ok(seeded.length ? seeded.map(({ code, scale }) => ({ code, scale })) : DEFAULT_CURRENCIES);
      }),
    },
    {
      method: "POST",
      pattern: "/accounting/files",
      handler: accounting((c) => {
        const { name, type, size, sha256 } = objectBody(c);
        if (typeof name !== "string" || name === "" || name.length > 200) throw new ServiceError(400, "accounting.fileNameInvalid");
        if (!["application/pdf", "image/jpeg", "image/png"].includes(String(type))) throw new ServiceError(400, "accounting.fileTypeRefused");
        if (typeof size !== "number" || size > 20 * 1024 * 1024) throw new ServiceError(400, "accounting.fileTooLarge");
        if (typeof sha256 !== "string" || !/^[0-9a-f]{64}$/.test(sha256)) throw new ServiceError(400, "accounting.fileHashInvalid");
        if (storedFile(c.session.tenant.id, sha256)) return ok({ stored: true });
        const url = `${documentsUrl}/files/${encodeURIComponent(c.session.tenant.id)}/${sha256}`;
        return ok({ stored: false, upload: { url, headers: { "Content-Type": String(type) } } });
      }),
    },
    {
      method: "GET",
      pattern: "/accounting/files/:sha256",
      handler: accounting((c) => {
        if (!storedFile(c.session.tenant.id, c.params.sha256)) throw notFound();
        return ok({ url: `${documentsUrl}/files/${encodeURIComponent(c.session.tenant.id)}/${c.params.sha256}` });
      }),
    },
  ];
}
