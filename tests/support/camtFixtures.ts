// camt.053 documents for the tests, written in the element order and with the cardinalities of the
// ISO 20022 schemas camt.053.001.04 and camt.053.001.08: a group header, then each statement with
// its id, pagination, sequence number, creation time, period, account, balances and entries; each
// entry with its status in the version's form, its bank transaction code, and its details in one
// `NtryDtls` or one per group given.

export type CamtVersion = "04" | "08";

export interface CamtAddress {
  street?: string;
  building?: string;
  postCode?: string;
  town?: string;
  country?: string;
  lines?: string[];
}

export interface CamtParty {
  name?: string;
  iban?: string;
  address?: CamtAddress;
}

export interface CamtDetail {
  /** Decimal text in the statement's currency. */
  amount: string;
  side: "CRDT" | "DBIT";
  servicerRef?: string;
  endToEndId?: string;
  debtor?: CamtParty;
  creditor?: CamtParty;
  /** A QR reference (`QRR`, written as a proprietary type as Swiss banks do) or a creditor reference (`SCOR`). */
  reference?: { type: "QRR" | "SCOR"; ref: string };
  messages?: string[];
}

export interface CamtEntry {
  amount: string;
  side: "CRDT" | "DBIT";
  reversal?: boolean;
  status?: "BOOK" | "PDNG" | "INFO";
  bookingDate: string;
  valueDate?: string;
  entryRef?: string;
  servicerRef?: string;
  /** Domain, family and sub-family codes. */
  code?: [string, string, string];
  /** Each group is one `NtryDtls`; one group holding several details is a collective booking. */
  details?: CamtDetail[][];
  info?: string;
}

export type CamtBalanceType = "OPBD" | "PRCD" | "ITBD" | "CLBD";

export interface CamtBalance {
  type: CamtBalanceType;
  amount: string;
  side?: "CRDT" | "DBIT";
  date: string;
}

export interface CamtStatement {
  id: string;
  /** Page number and whether it is the last page. */
  page?: { number: number; last: boolean };
  sequence?: number;
  created: string;
  /** The statement's period; left out, the balances' days stand for it. */
  period?: { from: string; to: string };
  iban: string;
  currency: string;
  owner?: string;
  balances: CamtBalance[];
  entries: CamtEntry[];
}

const escaped = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** An element with its children or text; children left out (undefined or empty) leave nothing. */
function el(name: string, ...content: (string | undefined)[]): string {
  const inner = content.filter((part): part is string => part !== undefined && part !== "").join("");
  return inner === "" ? "" : `<${name}>${inner}</${name}>`;
}

const text = (name: string, value: string | number | undefined) =>
  value === undefined ? undefined : `<${name}>${escaped(String(value))}</${name}>`;
const amount = (value: string, currency: string) => `<Amt Ccy="${currency}">${value}</Amt>`;
const optional = <T>(value: T | undefined, write: (value: T) => string) =>
  value === undefined ? undefined : write(value);

/** PostalAddress6 (.04) and PostalAddress24 (.08) start alike: street, building, post code, town, country, lines. */
function postalAddress(address: CamtAddress): string {
  return el(
    "PstlAdr",
    text("StrtNm", address.street),
    text("BldgNb", address.building),
    text("PstCd", address.postCode),
    text("TwnNm", address.town),
    text("Ctry", address.country),
    ...(address.lines ?? []).map((line) => text("AdrLine", line)),
  );
}

/** A party: `Nm` and address directly in .04, inside `Pty` (Party40Choice) in .08. */
function party(name: "Dbtr" | "Cdtr", given: CamtParty | undefined, version: CamtVersion): string | undefined {
  if (!given || (given.name === undefined && given.address === undefined)) return undefined;
  const inner = [text("Nm", given.name), optional(given.address, postalAddress)].join("");
  return el(name, version === "08" ? el("Pty", inner) : inner);
}

const account = (name: string, iban: string | undefined) =>
  optional(iban, (value) => el(name, el("Id", text("IBAN", value))));

function relatedParties(detail: CamtDetail, version: CamtVersion): string {
  return el(
    "RltdPties",
    party("Dbtr", detail.debtor, version),
    account("DbtrAcct", detail.debtor?.iban),
    party("Cdtr", detail.creditor, version),
    account("CdtrAcct", detail.creditor?.iban),
  );
}

function remittance(detail: CamtDetail): string {
  const reference = detail.reference;
  const type = reference && (reference.type === "QRR" ? text("Prtry", "QRR") : text("Cd", "SCOR"));
  return el(
    "RmtInf",
    ...(detail.messages ?? []).map((message) => text("Ustrd", message)),
    optional(reference, (given) =>
      el("Strd", el("CdtrRefInf", el("Tp", el("CdOrPrtry", type)), text("Ref", given.ref))),
    ),
  );
}

/** EntryTransaction4 (.04) and EntryTransaction10 (.08): references, amount and side, parties, remittance. */
function transactionDetails(detail: CamtDetail, currency: string, version: CamtVersion): string {
  return el(
    "TxDtls",
    el("Refs", text("AcctSvcrRef", detail.servicerRef), text("EndToEndId", detail.endToEndId ?? "NOTPROVIDED")),
    amount(detail.amount, currency),
    text("CdtDbtInd", detail.side),
    relatedParties(detail, version),
    remittance(detail),
  );
}

const dated = (name: string, day: string | undefined) => optional(day, (value) => el(name, text("Dt", value)));

/** ReportEntry4 (.04, status as a code) and ReportEntry10 (.08, status as a choice of code). */
function entry(given: CamtEntry, currency: string, version: CamtVersion): string {
  const status = given.status ?? "BOOK";
  const [domain, family, subFamily] = given.code ?? ["PMNT", given.side === "CRDT" ? "RCDT" : "ICDT", "OTHR"];
  return el(
    "Ntry",
    text("NtryRef", given.entryRef),
    amount(given.amount, currency),
    text("CdtDbtInd", given.side),
    given.reversal ? text("RvslInd", "true") : undefined,
    version === "08" ? el("Sts", text("Cd", status)) : text("Sts", status),
    dated("BookgDt", given.bookingDate),
    dated("ValDt", given.valueDate),
    text("AcctSvcrRef", given.servicerRef),
    el("BkTxCd", el("Domn", text("Cd", domain), el("Fmly", text("Cd", family), text("SubFmlyCd", subFamily)))),
    ...(given.details ?? []).map((group) =>
      el("NtryDtls", ...group.map((detail) => transactionDetails(detail, currency, version))),
    ),
    text("AddtlNtryInf", given.info),
  );
}

/** CashBalance3 (.04) and CashBalance8 (.08): type, amount, side, day. */
function balance(given: CamtBalance, currency: string): string {
  return el(
    "Bal",
    el("Tp", el("CdOrPrtry", text("Cd", given.type))),
    amount(given.amount, currency),
    text("CdtDbtInd", given.side ?? "CRDT"),
    dated("Dt", given.date),
  );
}

/** AccountStatement4 (.04) and AccountStatement9 (.08). */
function statement(given: CamtStatement, version: CamtVersion): string {
  return el(
    "Stmt",
    text("Id", given.id),
    optional(given.page, (page) => el("StmtPgntn", text("PgNb", page.number), text("LastPgInd", String(page.last)))),
    text("ElctrncSeqNb", given.sequence),
    text("CreDtTm", given.created),
    optional(given.period, (period) =>
      el("FrToDt", text("FrDtTm", `${period.from}T00:00:00`), text("ToDtTm", `${period.to}T23:59:59`)),
    ),
    el(
      "Acct",
      el("Id", text("IBAN", given.iban)),
      text("Ccy", given.currency),
      optional(given.owner, (owner) => el("Ownr", text("Nm", owner))),
    ),
    ...given.balances.map((one) => balance(one, given.currency)),
    ...given.entries.map((one) => entry(one, given.currency, version)),
  );
}

/** A whole message; a message of one page of a statement carries that page in its header too. */
export function camtDocument(version: CamtVersion, statements: CamtStatement[], messageId = "MSG-1"): string {
  const created = statements[0]?.created ?? "2026-01-01T06:00:00";
  const page = statements.length === 1 ? statements[0].page : undefined;
  const header = el(
    "GrpHdr",
    text("MsgId", messageId),
    text("CreDtTm", created),
    optional(page, (given) => el("MsgPgntn", text("PgNb", given.number), text("LastPgInd", String(given.last)))),
  );
  return (
    `<?xml version="1.0" encoding="UTF-8"?>` +
    `<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.${version}">` +
    el("BkToCstmrStmt", header, ...statements.map((one) => statement(one, version))) +
    `</Document>`
  );
}

/**
 * One day's statement over several pages, each a message of its own: the entries shared out in
 * page order, the first page opening with OPBD, interim booked balances (ITBD) between pages, the
 * last one closing with CLBD. Amounts are in hundredths.
 */
export function paginatedDay(
  base: Omit<CamtStatement, "page" | "balances" | "entries">,
  opening: number,
  pages: CamtEntry[][],
): CamtStatement[] {
  const day = base.period?.from ?? base.created.slice(0, 10);
  const decimal = (hundredths: number) => ({
    amount: (Math.abs(hundredths) / 100).toFixed(2),
    side: hundredths < 0 ? ("DBIT" as const) : ("CRDT" as const),
  });
  const moved = (entries: CamtEntry[]) =>
    entries.reduce((sum, one) => sum + Math.round(Number(one.amount) * 100) * (one.side === "DBIT" ? -1 : 1), 0);
  let running = opening;
  return pages.map((entries, index) => {
    const start = running;
    running += moved(entries);
    const last = index === pages.length - 1;
    const balances: CamtBalance[] = [
      { type: index === 0 ? "OPBD" : "ITBD", ...decimal(start), date: day },
      { type: last ? "CLBD" : "ITBD", ...decimal(running), date: day },
    ];
    return { ...base, page: { number: index + 1, last }, balances, entries };
  });
}
