// The paths of the service's resources under "/v1", one builder per resource. Every value put in
// a path or a query is URI-component encoded, so an id like "../x" stays one segment; query keys
// keep the order the service documents. A resource's `list` path also takes its POST.

const segment = encodeURIComponent;

type QueryValue = string | undefined | null;

/** Adds the given values, each URI-component encoded, in this order; empty ones are left out. */
function withQuery(path: string, params: [string, QueryValue][]): string {
  const pairs = params
    .filter((param): param is [string, string] => param[1] !== undefined && param[1] !== null && param[1] !== "")
    .map(([key, value]) => `${key}=${segment(value)}`);
  return pairs.length ? `${path}?${pairs.join("&")}` : path;
}

/** Asked with deleted, a list answers only its deleted (archived, cancelled) records. */
export interface ListQuery {
  deleted?: boolean;
}

function listPath(path: string, query: ListQuery = {}): string {
  return query.deleted ? `${path}?deleted=true` : path;
}

/** A collection of records with an id, restorable after a soft deletion. */
function records(base: string) {
  const one = (id: string) => `${base}/${segment(id)}`;
  return {
    list: (query?: ListQuery) => listPath(base, query),
    one,
    restore: (id: string) => `${one(id)}/restore`,
  };
}

// Core

export const mePath = () => "/core/me";

export const usersPaths = {
  list: () => "/core/users",
  one: (userId: string) => `/core/users/${segment(userId)}`,
  invite: (userId: string) => `${usersPaths.one(userId)}/invite`,
  disable: (userId: string) => `${usersPaths.one(userId)}/disable`,
  enable: (userId: string) => `${usersPaths.one(userId)}/enable`,
};

export const tenantSettingsPath = () => "/core/tenant/settings";
export const tenantLogoPath = () => "/core/tenant/logo";
export const locksPath = () => "/core/locks";

// CRM

const contacts = records("/crm/contacts");
export const contactsPaths = {
  ...contacts,
  erase: (id: string) => `${contacts.one(id)}/erase`,
};

/** Relations and activities, of one contact or of all. */
function byContact(base: string) {
  return {
    list: (contactId?: string) => withQuery(base, [["contactId", contactId]]),
    one: (id: string) => `${base}/${segment(id)}`,
  };
}

export const relationsPaths = byContact("/crm/relations");
export const activitiesPaths = { list: byContact("/crm/activities").list };

export const relationTypesPaths = {
  list: () => "/crm/relation-types",
  one: (id: string) => `/crm/relation-types/${segment(id)}`,
};

export type LookupList = "groups" | "industries" | "salutations" | "titles";

/** The four lookup lists share their calls. */
export function lookupListPaths(list: LookupList) {
  const base = `/crm/${list}`;
  return { list: () => base, one: (id: string) => `${base}/${segment(id)}` };
}

// Billing

const invoices = records("/billing/invoices");
export const invoicesPaths = {
  ...invoices,
  issue: (id: string) => `${invoices.one(id)}/issue`,
  send: (id: string) => `${invoices.one(id)}/send`,
  reminders: (id: string) => `${invoices.one(id)}/reminders`,
  payments: (id: string) => `${invoices.one(id)}/payments`,
};

export const paymentsPaths = {
  list: (query?: ListQuery) => listPath("/billing/payments", query),
  one: (id: string) => `/billing/payments/${segment(id)}`,
};

const products = records("/billing/products");
export const productsPaths = { ...products, list: (query?: ListQuery) => listPath("/billing/products", query) };

const recurring = records("/billing/recurring");
export const recurringPaths = {
  ...recurring,
  due: () => "/billing/recurring/due",
  generate: (id: string) => `${recurring.one(id)}/generate`,
};

// Accounting

export const accountsPaths = {
  ...records("/accounting/accounts"),
  template: (language: string) => withQuery("/accounting/accounts/template", [["language", language]]),
  import: () => "/accounting/accounts/import",
};

const entryPath = (id: string) => `/accounting/entries/${segment(id)}`;
export const entriesPaths = {
  list: () => "/accounting/entries",
  one: entryPath,
  reverse: (id: string) => `${entryPath(id)}/reverse`,
  attachments: (id: string) => `${entryPath(id)}/attachments`,
  attachment: (id: string, sha256: string) => `${entryPath(id)}/attachments/${segment(sha256)}`,
};

export const attachmentsPath = () => "/accounting/attachments";

export const filesPaths = {
  register: () => "/accounting/files",
  one: (sha256: string) => `/accounting/files/${segment(sha256)}`,
};

const fiscalYearPath = (start: string) => `/accounting/fiscal-years/${segment(start)}`;
export const fiscalYearsPaths = {
  list: () => "/accounting/fiscal-years",
  close: (start: string) => `${fiscalYearPath(start)}/close`,
  reopen: (start: string) => `${fiscalYearPath(start)}/reopen`,
  closing: (start: string) => `${fiscalYearPath(start)}/closing`,
};

export const currenciesPath = () => "/accounting/currencies";

export const unitsPaths = records("/accounting/units");

export const pricesPaths = {
  list: (query?: ListQuery) => listPath("/accounting/prices", query),
  one: (unit: string, date: string) => `/accounting/prices/${segment(unit)}/${segment(date)}`,
};

export type Valuation = "booked" | "closing";

export interface ReportQuery {
  from?: string;
  to?: string;
  at?: string;
  valuedIn?: string;
  /** Only together with valuedIn. */
  valuation?: Valuation;
}

function valued(query: ReportQuery): [string, QueryValue][] {
  return [
    ["valuedIn", query.valuedIn],
    ["valuation", query.valuedIn ? query.valuation : undefined],
  ];
}

export const trialBalancePath = (query: Omit<ReportQuery, "at"> = {}) =>
  withQuery("/accounting/trial-balance", [["from", query.from], ["to", query.to], ...valued(query)]);

export const balanceSheetPath = (query: Pick<ReportQuery, "at" | "valuedIn" | "valuation"> = {}) =>
  withQuery("/accounting/reports/balance-sheet", [["at", query.at], ...valued(query)]);

export const incomeStatementPath = (query: Omit<ReportQuery, "at"> = {}) =>
  withQuery("/accounting/reports/income-statement", [["from", query.from], ["to", query.to], ...valued(query)]);

export const postingsPaths = {
  invoices: () => "/accounting/postings",
  payments: () => "/accounting/postings/payments",
  retryInvoice: (id: string) => `/accounting/postings/invoices/${segment(id)}`,
  retryPayment: (id: string) => `/accounting/postings/payments/${segment(id)}`,
};

const bankAccountPath = (iban: string) => `/accounting/bank-accounts/${segment(iban)}`;
export const bankAccountsPaths = {
  list: () => "/accounting/bank-accounts",
  one: bankAccountPath,
  reconciledUntil: (iban: string) => `${bankAccountPath(iban)}/reconciled-until`,
};

export const bankStatementsPath = (iban?: string) => withQuery("/accounting/bank-statements", [["iban", iban]]);

export const bankMatchesPaths = {
  list: () => "/accounting/bank-matches",
  remove: (iban: string, transaction: string) =>
    withQuery("/accounting/bank-matches", [
      ["iban", iban],
      ["transaction", transaction],
    ]),
};

export const vatReturnPath = (from: string, to: string) =>
  withQuery("/accounting/vat/return", [
    ["from", from],
    ["to", to],
  ]);

export const vatReturnsPaths = {
  list: () => "/accounting/vat/returns",
  reopen: (from: string) => `/accounting/vat/returns/${segment(from)}/reopen`,
};
