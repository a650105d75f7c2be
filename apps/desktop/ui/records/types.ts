// The records that the web application and the accounting service exchange as JSON.
// Money is an integer of minor units; rates are hundredths of a percent; exchange rates and
// prices are decimal strings; dates are "YYYY-MM-DD"; timestamps ISO 8601. A key without a
// value may be absent or null, and both read alike.

/** A calendar day, "YYYY-MM-DD". */
export type DateString = string;
/** An ISO 8601 timestamp with time and zone. */
export type Timestamp = string;
/** A decimal number written as text ("0.93"). */
export type DecimalString = string;

type Maybe<T> = T | null | undefined;

export type ModuleId = "crm" | "billing" | "accounting";
export type Group = "admin" | ModuleId;

export interface Address {
  street?: Maybe<string>;
  houseNumber?: Maybe<string>;
  /** Contacts only: c/o, post-office box. */
  addition?: Maybe<string>;
  postalCode?: Maybe<string>;
  city?: Maybe<string>;
  country?: Maybe<string>;
}

export interface CompanyDetails {
  address?: Maybe<Omit<Address, "addition">>;
  vatNumber?: Maybe<string>;
  iban?: Maybe<string>;
  email?: Maybe<string>;
  phone?: Maybe<string>;
  website?: Maybe<string>;
}

export interface Tenant {
  name: string;
  country?: Maybe<string>;
  currency?: Maybe<string>;
  accountingCurrency?: Maybe<string>;
  vatRegistered?: Maybe<boolean>;
  assistant?: Maybe<boolean>;
  modules: ModuleId[];
  defaultLanguage?: Maybe<string>;
  company?: Maybe<CompanyDetails>;
}

export interface Me {
  userId: string;
  email: string;
  givenName?: Maybe<string>;
  groups: string[];
  tenant: Tenant;
}

export interface User {
  userId: string;
  email: string;
  givenName?: Maybe<string>;
  familyName?: Maybe<string>;
  groups: string[];
  enabled?: Maybe<boolean>;
  status?: Maybe<string>;
  language?: Maybe<string>;
}

export interface Lock {
  held: boolean;
  by?: Maybe<string>;
  since?: Maybe<Timestamp>;
}

export type LogoType = "image/svg+xml" | "image/png";

export interface Logo {
  type: LogoType;
  /** Base64 of the file's bytes. */
  data: string;
  width?: Maybe<number>;
  height?: Maybe<number>;
}

export interface ContactAddress extends Address {
  /** Unique within the contact; "main" names the main address. */
  label: string;
  recipient?: Maybe<string>;
}

export type ContactType = "company" | "person";

export interface Contact {
  id: string;
  number: number;
  type: ContactType;
  name?: Maybe<string>;
  nameAddition?: Maybe<string>;
  uid?: Maybe<string>;
  vatNumber?: Maybe<string>;
  salutationId?: Maybe<string>;
  titleId?: Maybe<string>;
  firstName?: Maybe<string>;
  middleName?: Maybe<string>;
  lastName?: Maybe<string>;
  birthday?: Maybe<DateString>;
  address?: Maybe<Address>;
  addresses?: Maybe<ContactAddress[]>;
  mailAddress?: Maybe<string>;
  billingAddress?: Maybe<string>;
  email?: Maybe<string>;
  emailSecondary?: Maybe<string>;
  phone?: Maybe<string>;
  phoneSecondary?: Maybe<string>;
  mobile?: Maybe<string>;
  website?: Maybe<string>;
  language?: Maybe<string>;
  groupIds?: Maybe<string[]>;
  industryIds?: Maybe<string[]>;
  lead?: Maybe<boolean>;
  mailHold?: Maybe<boolean>;
  discount?: Maybe<number>;
  ownerId?: Maybe<string>;
  notes?: Maybe<string>;
  revision: number;
  createdAt?: Maybe<Timestamp>;
  updatedAt?: Maybe<Timestamp>;
  updatedBy?: Maybe<string>;
  deletedAt?: Maybe<Timestamp>;
  erasedAt?: Maybe<Timestamp>;
}

export interface Relation {
  id: string;
  contactId: string;
  relatedId: string;
  typeId?: Maybe<string>;
  description?: Maybe<string>;
  function?: Maybe<string>;
  since?: Maybe<DateString>;
  until?: Maybe<DateString>;
  percentage?: Maybe<number>;
}

export interface RelationType {
  id: string;
  name: string;
  reverseName: string;
  revision: number;
}

export interface ListEntry {
  id: string;
  name: string;
  revision: number;
}

export type ActivityType = "call" | "meeting" | "email" | "task" | "note";

export interface Activity {
  id: string;
  contactId: string;
  type: ActivityType;
  subject?: Maybe<string>;
  at?: Maybe<Timestamp>;
  done?: Maybe<boolean>;
  notes?: Maybe<string>;
}

export type LineDiscount = { rate: number } | { amount: number };

export interface InvoiceLine {
  description: string;
  quantity: number;
  unitPrice: number;
  vatRate: number;
  account?: Maybe<string>;
  discount?: Maybe<LineDiscount>;
  net?: Maybe<number>;
}

export interface VatByRate {
  rate: number;
  base: number;
  amount: number;
}

export interface InvoiceTotals {
  netTotal: number;
  vatTotal: number;
  grossTotal: number;
  rounding: number;
  vatByRate: VatByRate[];
}

export interface Reminder {
  level: 1 | 2 | 3;
  date: DateString;
  dueDate: DateString;
}

export interface SentMail {
  at: Timestamp;
  by: string;
  to: string[];
  cc?: Maybe<string[]>;
  reminder?: Maybe<number>;
}

export type InvoiceStatus = "draft" | "issued";
export type ReferenceType = "QRR" | "SCOR" | "NON";

export interface InvoiceCustomer {
  number?: Maybe<number>;
  name?: Maybe<string>;
  nameAddition?: Maybe<string>;
  vatNumber?: Maybe<string>;
  address?: Maybe<Address & { recipient?: Maybe<string> }>;
  language?: Maybe<string>;
}

export interface InvoiceCreditor {
  name?: Maybe<string>;
  address?: Maybe<Address>;
  phone?: Maybe<string>;
  email?: Maybe<string>;
  website?: Maybe<string>;
  vatNumber?: Maybe<string>;
}

export interface InvoicePayment {
  iban: string;
  referenceType: ReferenceType;
  reference?: Maybe<string>;
}

export interface Invoice {
  id: string;
  number?: Maybe<string>;
  status: InvoiceStatus;
  date?: Maybe<DateString>;
  dueDate?: Maybe<DateString>;
  customerId: string;
  customer?: Maybe<InvoiceCustomer>;
  creditor?: Maybe<InvoiceCreditor>;
  currency?: Maybe<string>;
  language?: Maybe<string>;
  lines: InvoiceLine[];
  totals: InvoiceTotals;
  creditFor?: Maybe<string>;
  creditForNumber?: Maybe<string>;
  credited?: Maybe<number>;
  payment?: Maybe<InvoicePayment>;
  reminders?: Maybe<Reminder[]>;
  sent?: Maybe<SentMail[]>;
  notes?: Maybe<string>;
  issuedAt?: Maybe<Timestamp>;
  revision: number;
  createdAt?: Maybe<Timestamp>;
  deletedAt?: Maybe<Timestamp>;
}

export interface BankTransactionRef {
  iban: string;
  id: string;
}

export interface Payment {
  id: string;
  invoiceId: string;
  invoiceNumber?: Maybe<string>;
  customerName?: Maybe<string>;
  date: DateString;
  amount: number;
  currency?: Maybe<string>;
  bankTransaction?: Maybe<BankTransactionRef>;
  createdAt?: Maybe<Timestamp>;
  /** The payment was cancelled. */
  deletedAt?: Maybe<Timestamp>;
}

export interface Product {
  id: string;
  name: string;
  unitPrice: number;
  vatRate: number;
  account?: Maybe<string>;
  revision: number;
  deletedAt?: Maybe<Timestamp>;
}

export type RecurringEvery = 1 | 3 | 6 | 12;

export interface RecurringInvoice {
  id: string;
  customerId: string;
  name: string;
  startDate: DateString;
  every: RecurringEvery;
  endDate?: Maybe<DateString>;
  paymentDays: number;
  language?: Maybe<string>;
  notes?: Maybe<string>;
  lines: InvoiceLine[];
  totals?: Maybe<InvoiceTotals>;
  revision: number;
  deletedAt?: Maybe<Timestamp>;
}

export interface RecurringDue {
  id: string;
  due: DateString[];
  next?: Maybe<DateString>;
}

export interface RecurringGenerated {
  invoices: Invoice[];
  more: boolean;
}

export type AccountType = "asset" | "liability" | "equity" | "income" | "expense" | "closing";

export interface Account {
  id: string;
  number: string;
  name: string;
  group?: Maybe<boolean>;
  parentId?: Maybe<string>;
  type?: Maybe<AccountType>;
  role?: Maybe<string>;
  vatCode?: Maybe<string>;
  units?: Maybe<string[]>;
  revision: number;
  /** Archived: nothing more can be booked on it. */
  deletedAt?: Maybe<Timestamp>;
}

export interface PostingVat {
  code: string;
  rate?: Maybe<number>;
}

export interface Posting {
  account: string;
  /** Left out for a line in the accounting currency. */
  unit?: Maybe<string>;
  debit?: Maybe<number>;
  credit?: Maybe<number>;
  rate?: Maybe<DecimalString>;
  value?: Maybe<number>;
  vat?: Maybe<PostingVat>;
}

export interface Entry {
  id: string;
  number: number;
  date: DateString;
  description: string;
  postings: Posting[];
  reversalOf?: Maybe<string>;
  source?: Maybe<string>;
  revaluation?: Maybe<boolean>;
}

/** What POST of an entry answers when its source was booked already. */
export interface EntryAlreadyBooked {
  entryId: string;
}

export type AttachmentType = "application/pdf" | "image/jpeg" | "image/png";

export interface Attachment {
  entryId: string;
  sha256: string;
  name: string;
  type: AttachmentType;
  size: number;
  attachedAt?: Maybe<Timestamp>;
  source?: Maybe<string>;
}

export interface StoredFileUpload {
  url: string;
  headers?: Maybe<Record<string, string>>;
}

export interface StoredFile {
  stored: boolean;
  upload?: Maybe<StoredFileUpload>;
}

export interface StoredFileLink {
  url: string;
}

export interface FiscalYearAction {
  action: string;
  at: Timestamp;
  by?: Maybe<string>;
  reason?: Maybe<string>;
}

export interface FiscalYear {
  start: DateString;
  end: DateString;
  status: "open" | "closed";
  history?: Maybe<FiscalYearAction[]>;
  closings?: Maybe<number>;
}

export interface FiscalYearClosing {
  closed: boolean;
  matches: boolean;
  closing?: Maybe<{
    closedAt: Timestamp;
    closedBy: string;
    entryCount: number;
    fingerprint: string;
  }>;
}

export interface Currency {
  code: string;
  scale: number;
}

export interface Unit {
  id: string;
  code: string;
  name: string;
  scale: number;
  deletedAt?: Maybe<Timestamp>;
}

export interface Price {
  unit: string;
  date: DateString;
  price: DecimalString;
  source?: Maybe<"manual" | "ofdf" | "ecb">;
  deletedAt?: Maybe<Timestamp>;
  /** The currency the price is in, as the service answers it. */
  in?: Maybe<string>;
}

export interface BankAccount {
  iban: string;
  account: string;
  currency: string;
  name?: Maybe<string>;
  reconciledUntil?: Maybe<DateString>;
}

export interface BankTransactionDetail {
  amount?: Maybe<number>;
  party?: Maybe<string>;
  partyIban?: Maybe<string>;
  address?: Maybe<string[]>;
  message?: Maybe<string>;
  reference?: Maybe<string>;
  referenceType?: Maybe<string>;
  endToEndId?: Maybe<string>;
}

export interface BankTransaction {
  id: string;
  amount: number;
  bookingDate?: Maybe<DateString>;
  valueDate?: Maybe<DateString>;
  info?: Maybe<string>;
  code?: Maybe<string>;
  details?: Maybe<BankTransactionDetail[]>;
}

export interface BankStatement {
  iban: string;
  currency: string;
  from: DateString;
  to: DateString;
  sequence?: Maybe<number>;
  statementId?: Maybe<string>;
  bankCreatedAt?: Maybe<Timestamp>;
  fileName?: Maybe<string>;
  opening: number;
  closing: number;
  transactions: BankTransaction[];
}

export interface BankMatch {
  source: string;
  entryId: string;
  transactionIds?: Maybe<string[]>;
}

/** Form figure number → minor units. */
export type VatFigureValues = Record<string, number>;

export interface VatReturn {
  from: DateString;
  to: DateString;
  number: number;
  status: "submitted" | "reopened";
  /** Why a reopened return was reopened. */
  reason?: Maybe<string>;
  figures: VatFigureValues;
  payable: number;
  submittedAt?: Maybe<Timestamp>;
  submittedBy?: Maybe<string>;
}

export interface VatFigureLine {
  figure?: Maybe<string>;
  code: string;
  rate?: Maybe<number>;
  base: number;
  tax: number;
}

export interface VatFigures {
  from: DateString;
  to: DateString;
  figures: VatFigureValues;
  lines: VatFigureLine[];
  entryCount: number;
  untagged: { account: string; amount: number }[];
  bookedDue: number;
  difference: number;
  submitted?: Maybe<VatReturn>;
}

export interface TrialBalanceLine {
  accountNo: string;
  unit: string;
  debitTotal: number;
  creditTotal: number;
  balance: number;
  value?: Maybe<number>;
}

export interface TrialBalance {
  valuedIn?: Maybe<string>;
  at?: Maybe<DateString>;
  unvalued?: Maybe<string[]>;
  lines: TrialBalanceLine[];
}

export interface ReportGroup {
  id: string;
  number: string;
  name: string;
  group: boolean;
  value: number;
  children: ReportGroup[];
}

export interface UnvaluedQuantity {
  account: string;
  unit: string;
  quantity: number;
}

export interface BalanceSheet {
  at: DateString;
  valuedIn: string;
  assets: ReportGroup[];
  liabilities: ReportGroup[];
  result: number;
  priorResult: number;
  priorResultAccount: string | null;
  totalAssets: number;
  totalLiabilities: number;
  unvalued?: Maybe<UnvaluedQuantity[]>;
}

export interface IncomeStatement {
  from: DateString;
  at: DateString;
  valuedIn: string;
  income: ReportGroup[];
  expenses: ReportGroup[];
  exchangeResult: number;
  result: number;
  unvalued?: Maybe<UnvaluedQuantity[]>;
}

interface PendingBase {
  error?: Maybe<string>;
  details?: Maybe<Record<string, unknown>>;
}

export interface PendingInvoicePosting extends PendingBase {
  invoiceId: string;
  number?: Maybe<string>;
  issuedAt?: Maybe<Timestamp>;
}

export interface PendingPaymentPosting extends PendingBase {
  paymentId: string;
  invoiceNumber?: Maybe<string>;
  customerName?: Maybe<string>;
  cancelled: boolean;
  date: DateString;
  amount: number;
  currency: string;
}

export type PendingPosting = PendingInvoicePosting | PendingPaymentPosting;
