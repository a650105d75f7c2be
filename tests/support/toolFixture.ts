// A tiny company for the tool tests: what the service answers under each path, and its users.
import { ApiError } from "../../apps/desktop/ui/core/api";
import type {
  Account,
  Attachment,
  Contact,
  Entry,
  Invoice,
  Me,
  Posting,
  Tenant,
} from "../../apps/desktop/ui/records/types";

export const tenant: Tenant = {
  name: "Alpenblick Schreinerei GmbH",
  country: "CH",
  currency: "CHF",
  accountingCurrency: "CHF",
  vatRegistered: true,
  assistant: true,
  modules: ["crm", "billing", "accounting"],
};

export const admin: Me = {
  userId: "u-anna",
  email: "anna@alpenblick.example",
  givenName: "Anna",
  groups: ["admin"],
  tenant,
};

const account = (id: string, number: string, name: string, more: Partial<Account> = {}): Account => ({
  id,
  number,
  name,
  revision: 1,
  ...more,
});

export const chart: Account[] = [
  account("a-6000", "6000", "Raumaufwand", { type: "expense" }),
  account("a-10200", "10200", "Bank Sparkonto", { parentId: "a-10" }),
  account("a-1020", "1020", "Bank UBS", { parentId: "a-10", role: "bank" }),
  account("a-10", "10", "Umlaufvermögen", { group: true, parentId: "a-1" }),
  account("a-1", "1", "Aktiven", { group: true, type: "asset" }),
  account("a-3200", "3200", "Handelserlöse", { type: "income", parentId: "a-gone" }),
  account("a-9", "9", "Schleife", { parentId: "a-9" }),
];

const line = (account: string, debit: number, credit: number, unit = "CHF"): Posting => ({
  account,
  unit,
  debit,
  credit,
});
const entry = (
  number: number,
  date: string,
  description: string,
  postings: Posting[],
  more: Partial<Entry> = {},
): Entry => ({
  id: `e-${number}`,
  number,
  date,
  description,
  postings,
  ...more,
});

export const journal: Entry[] = [
  entry(1, "2026-01-05", "Miete Januar", [line("6000", 150000, 0), line("1020", 0, 150000)]),
  entry(3, "2026-02-05", "Zins", [line("10200", 500, 0), line("3200", 0, 500)]),
  entry(2, "2026-02-05", "Miete Februar", [line("6000", 150000, 0), line("1020", 0, 150000)]),
  entry(4, "2026-03-01", "Bretter an Lager", [line("1020", 12, 0, "STK"), line("3200", 0, 12, "STK")]),
  entry(5, "2026-03-10", "Miete März", [line("6000", 150000, 0), line("1020", 0, 150000)], {
    source: "import:bank:CH93:tx-7",
  }),
  entry(6, "2026-03-11", "Storno Miete März", [line("1020", 150000, 0), line("6000", 0, 150000)], {
    reversalOf: "e-5",
  }),
];

const attachments: Attachment[] = [
  { entryId: "e-5", sha256: "ab12", name: "miete-maerz.pdf", type: "application/pdf", size: 48213 },
];

export const contacts: Contact[] = [
  {
    id: "c-1",
    number: 1,
    type: "company",
    name: "Bergbahnen Thun AG",
    email: "info@bergbahnen.example",
    phone: "",
    mobile: "+41 79 000 00 01",
    address: { city: "Thun" },
    uid: "CHE-111.222.333",
    revision: 3,
    createdAt: "2026-01-02T08:00:00Z",
    updatedAt: "2026-02-02T08:00:00Z",
    updatedBy: "u-anna",
  },
  {
    id: "c-2",
    number: 2,
    type: "person",
    firstName: "Maria",
    lastName: "Müller",
    email: "maria@example.ch",
    phone: "+41 33 111 11 11",
    address: { city: "Spiez" },
    revision: 1,
    updatedBy: "u-anna",
  },
  {
    id: "c-3",
    number: 3,
    type: "person",
    firstName: "Hans",
    middleName: "Peter",
    lastName: "Müller",
    address: { city: "Thun" },
    revision: 1,
  },
];

const totals = (netTotal: number, vatTotal: number) => ({
  netTotal,
  vatTotal,
  grossTotal: netTotal + vatTotal,
  rounding: 0,
  vatByRate: [],
});

export const invoices: Invoice[] = [
  {
    id: "i-1",
    number: "2026-001",
    status: "issued",
    date: "2026-10-05",
    dueDate: "2026-11-04",
    customerId: "c-1",
    customer: { name: "Bergbahnen Thun AG, Talstation" },
    lines: [
      {
        description: "Sitzbank Eiche",
        quantity: 4,
        unitPrice: 85000,
        vatRate: 810,
        account: "3200",
        discount: { rate: 500 },
        net: 323000,
      },
      { description: "Montage", quantity: 1.5, unitPrice: 9500, vatRate: 810, discount: { amount: 500 }, net: 13750 },
    ],
    totals: totals(336750, 27277),
    notes: "",
    credited: 0,
    revision: 1,
  },
  {
    id: "i-3",
    status: "draft",
    date: "2026-11-12",
    customerId: "c-2",
    lines: [],
    totals: totals(28500, 2309),
    revision: 1,
  },
  {
    id: "i-2",
    number: "2026-002",
    status: "issued",
    date: "2026-11-12",
    customerId: "c-2",
    lines: [],
    totals: totals(240000, 19440),
    credited: 5000,
    notes: "Skonto 2 %",
    revision: 1,
  },
  {
    id: "i-4",
    number: "2026-003",
    status: "issued",
    date: "2026-11-12",
    customerId: "c-1",
    creditFor: "i-1",
    lines: [],
    totals: totals(-5000, -405),
    revision: 1,
  },
];

/** The service's answers by path and query. */
export type ServiceAnswers = Record<string, unknown>;

export const books: ServiceAnswers = {
  "/accounting/accounts": chart,
  "/accounting/currencies": [
    { code: "CHF", scale: 2 },
    { code: "EUR", scale: 2 },
  ],
  "/accounting/units": [{ id: "u-1", code: "STK", name: "Stück", scale: 0 }],
  "/accounting/units?deleted=true": [],
  "/accounting/entries": journal,
  "/accounting/entries/e-5": journal[4],
  "/accounting/entries/e-5/attachments": attachments,
  "/crm/contacts": contacts,
  "/crm/contacts/c-2": contacts[1],
  "/billing/invoices": invoices,
  "/billing/invoices/i-1": invoices[0],
};

/**
 * A read of the answers: a copy of the value (as if freshly parsed), an ApiError given as the
 * value is thrown, any other path is not found.
 */
export function readFrom(answers: ServiceAnswers) {
  return async (path: string): Promise<unknown> => {
    if (!Object.hasOwn(answers, path)) throw new ApiError(404, "common.notFound", { path });
    const answer = answers[path];
    if (answer instanceof ApiError) throw answer;
    return structuredClone(answer);
  };
}

/** A result as the runner sends it: undefined members left out, key order kept. */
export const asSent = (result: unknown): Record<string, unknown> =>
  JSON.parse(JSON.stringify(result)) as Record<string, unknown>;
