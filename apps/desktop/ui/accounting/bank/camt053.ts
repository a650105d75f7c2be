// The camt.053 bank-to-customer statements of the e-banking, read into statements to post.
// Elements are matched by local name only, so every camt.053 version and namespace reads alike.
import type { BankStatement, BankTransaction, BankTransactionDetail } from "../../records/types";
import { sameIban } from "./counterparty";
import { transactionsWithIdsInSteps, type ReadEntry, type StatementPage } from "./statementPages";
import { statementTextSlices, StatementTextError } from "./statementText";
import { parseXmlText, XmlError, XmlTreeBuilder, type XmlElement, type XmlStep } from "./xmlTree";
import { isZip, unzipFiles, ZipError } from "./zip";

export type StatementFileProblem =
  "notXml" | "notStatement" | "noStatement" | "unreadable" | "currency" | "zip" | "encoding" | "tooLarge";

/** What the problem's text names: the encoding that could not be read, the size allowed. */
export type ProblemValues = Record<string, string | number>;

export class StatementProblem extends Error {
  constructor(
    readonly code: StatementFileProblem,
    readonly values?: ProblemValues,
  ) {
    super(`camt.053: ${code}`);
    this.name = "StatementProblem";
  }
}

/**
 * The largest statement file, and what a ZIP of statements may unpack to. A day's statement of a
 * busy company is well under a megabyte; larger files are refused before their text is parsed, as
 * the page holds the whole document while it reads it.
 */
export const STATEMENT_SIZE_LIMIT = 64 * 1024 * 1024;
const LIMIT_VALUES: ProblemValues = { size: STATEMENT_SIZE_LIMIT / (1024 * 1024) };

/** The result of a file refused for its size, before or after its bytes were read. */
export const tooLargeResult = (name: string): StatementFileResult => ({
  name,
  problem: "tooLarge",
  values: LIMIT_VALUES,
});

/** The decimals of a currency the service lists; undefined for one it does not. */
export type CurrencyScale = (code: string) => number | undefined;

/** A file read: its whole statements, and the pages of statements written over several messages. */
export type StatementFileResult =
  | { name: string; statements: BankStatement[]; pages?: StatementPage[] }
  | { name: string; problem: StatementFileProblem; values?: ProblemValues };

/** How far the reading of one file has come: entries read of those in the document (0 of 0 while it is parsed). */
export interface ReadingProgress {
  name: string;
  done: number;
  of: number;
}

export interface ChosenFile {
  name: string;
  bytes: Uint8Array;
}

type Node = XmlElement | null | undefined;

function elementChildren(element: Node, name?: string): XmlElement[] {
  const found: XmlElement[] = [];
  for (let current = element?.firstElementChild; current; current = current.nextElementSibling) {
    if (name === undefined || current.localName === name) found.push(current);
  }
  return found;
}

/**
 * What one step of reading has read: a child passed over while a statement's thousands of children
 * are gathered, an entry, or an entry's id given. Each step is short, so the reader can yield between any two.
 */
type Step = "child" | "entry" | "id" | XmlStep;

/** As `elementChildren`, one step per child passed over. */
function* elementChildrenInSteps(element: XmlElement, name: string): Generator<Step, XmlElement[]> {
  const found: XmlElement[] = [];
  for (let current = element.firstElementChild; current; current = current.nextElementSibling) {
    if (current.localName === name) found.push(current);
    yield "child";
  }
  return found;
}

/** The first direct child of that name; walked by siblings, as a statement holds thousands of entries. */
function child(element: Node, name: string): Node {
  for (let current = element?.firstElementChild; current; current = current.nextElementSibling) {
    if (current.localName === name) return current;
  }
  return undefined;
}

function descend(element: Node, path: readonly string[]): Node {
  return path.reduce<Node>((current, name) => child(current, name), element);
}

/** The text of an element without element children, whitespace collapsed; empty counts as absent. */
function ownText(element: Node): string | undefined {
  if (!element || element.firstElementChild) return undefined;
  const text = (element.textContent ?? "").replace(/\s+/g, " ").trim();
  return text === "" ? undefined : text;
}

const textAt = (element: Node, ...path: string[]) => ownText(descend(element, path));

function leadingDate(text: string | undefined): string | undefined {
  return text === undefined ? undefined : /^\d{4}-\d{2}-\d{2}/.exec(text)?.[0];
}

/** The day of an element holding a `Dt` or a `DtTm`. */
const dateOf = (element: Node) => leadingDate(textAt(element, "Dt") ?? textAt(element, "DtTm"));

const AMOUNT = /^(\d+)(?:\.(\d+))?$/;

/** An unsigned amount in minor units; decimals beyond the scale must be zeros. */
export function camtAmount(element: Node, scale: number): number {
  const match = AMOUNT.exec((element?.textContent ?? "").trim());
  if (!element || !match) throw new StatementProblem("unreadable");
  const decimals = match[2] ?? "";
  if (/[^0]/.test(decimals.slice(scale))) throw new StatementProblem("unreadable");
  const value = Number(match[1] + decimals.slice(0, scale).padEnd(scale, "0"));
  if (!Number.isSafeInteger(value)) throw new StatementProblem("unreadable");
  return value;
}

const signed = (amount: number, holder: Node) => (textAt(holder, "CdtDbtInd") === "DBIT" ? -amount : amount);

const joinPresent = (...parts: (string | undefined)[]) => parts.filter((part) => part !== undefined).join(" ");

export function camtAddressLines(address: Node): string[] {
  if (!address) return [];
  const lines = elementChildren(address, "AdrLine").map(ownText);
  const given = lines.filter((line): line is string => line !== undefined);
  if (lines.length > 0) return given;
  const part = (name: string) => textAt(address, name);
  return [
    joinPresent(part("StrtNm"), part("BldgNb")),
    joinPresent(part("PstCd"), part("TwnNm")),
    part("Ctry") ?? "",
  ].filter((line) => line !== "");
}

/** Only the keys that have a value, in the order given. */
function present<T extends object>(record: { [K in keyof T]: T[K] | undefined }): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

/** How an entry moved the money, as far as its details' parties tell. */
export interface EntrySides {
  credit: boolean;
  /** A reversal undoes a movement the other way, whose parties it names. */
  reversal: boolean;
  /** The statement's own IBAN: the company's account is never the other party. */
  ownIban: string;
}

type Side = "Dbtr" | "Cdtr";

/**
 * The side naming the other party: the debtor of money in, the creditor of money out, of the
 * movement a reversal undoes. A refund of a direct debit names its party only as the debtor of the
 * money going out, so the other side is taken when the usual one is absent or is the company's own
 * account. A side holding the company's own account is never taken: a card or wage payment that
 * names only the company has no party.
 */
function partySide(details: XmlElement, { credit, reversal, ownIban }: EntrySides): Side | undefined {
  const moneyIn = credit !== reversal;
  const sides: Side[] = moneyIn ? ["Dbtr", "Cdtr"] : ["Cdtr", "Dbtr"];
  const parties = child(details, "RltdPties");
  const named = (side: Side) => !!(child(parties, side) ?? child(parties, `${side}Acct`));
  const ownAccount = (side: Side) => sameIban(textAt(parties, `${side}Acct`, "Id", "IBAN"), ownIban);
  return sides.find((side) => named(side) && !ownAccount(side));
}

/**
 * The detail's amount in the statement's currency: its own, else the transaction amount, else the
 * counter value, the first one not marked as another currency. A payment in euros on a franc
 * account carries the euros beside the francs; read at the francs' decimals they would be wrong.
 */
function detailAmount(details: XmlElement, currency: string): Node {
  const amounts = [
    child(details, "Amt"),
    descend(details, ["AmtDtls", "TxAmt", "Amt"]),
    descend(details, ["AmtDtls", "CntrValAmt", "Amt"]),
  ];
  return amounts.find((amount) => amount && (amount.getAttribute("Ccy") ?? currency) === currency);
}

/** One `TxDtls`, its party read from the other side of the transaction. */
export function parseCamtDetails(
  details: XmlElement,
  sides: EntrySides,
  scale: number,
  currency: string,
): BankTransactionDetail {
  const side = partySide(details, sides);
  const outer = side && descend(details, ["RltdPties", side]);
  const party = child(outer, "Pty") ?? outer;
  const amountElement = detailAmount(details, currency);
  const address = camtAddressLines(child(party, "PstlAdr"));
  const remittance = child(details, "RmtInf");
  const message = elementChildren(remittance, "Ustrd")
    .map(ownText)
    .filter((text) => text !== undefined)
    .join(" ");
  const creditorReference = descend(remittance, ["Strd", "CdtrRefInf"]);
  const endToEndId = textAt(details, "Refs", "EndToEndId");
  return present<BankTransactionDetail>({
    amount: amountElement ? camtAmount(amountElement, scale) : undefined,
    party: textAt(party, "Nm"),
    partyIban: side && textAt(details, "RltdPties", `${side}Acct`, "Id", "IBAN"),
    address: address.length > 0 ? address : undefined,
    message: message === "" ? undefined : message,
    reference: textAt(creditorReference, "Ref"),
    referenceType:
      textAt(creditorReference, "Tp", "CdOrPrtry", "Prtry") ?? textAt(creditorReference, "Tp", "CdOrPrtry", "Cd"),
    endToEndId: endToEndId === "NOTPROVIDED" ? undefined : endToEndId,
  });
}

function balanceOfType(balances: readonly XmlElement[], code: string): Node {
  return balances.find((balance) => textAt(balance, "Tp", "CdOrPrtry", "Cd") === code);
}

function required<T>(value: T | undefined): T {
  if (value === undefined) throw new StatementProblem("unreadable");
  return value;
}

function statementCurrency(statement: XmlElement, balances: readonly XmlElement[]): string {
  const fromBalance = balances.map((balance) => child(balance, "Amt")?.getAttribute("Ccy")).find((code) => code);
  return textAt(statement, "Acct", "Ccy") ?? fromBalance ?? "";
}

const isTrue = (text: string | undefined) => text === "true" || text === "1";

/** Banks write a collective booking as one `NtryDtls` of several `TxDtls`, or as one `NtryDtls` per transaction. */
const transactionDetails = (entry: XmlElement) =>
  elementChildren(entry, "NtryDtls").flatMap((group) => elementChildren(group, "TxDtls"));

function parseEntry(
  entry: XmlElement,
  from: string,
  scale: number,
  currency: string,
  ownIban: string,
): Omit<BankTransaction, "id"> {
  const sides = { credit: textAt(entry, "CdtDbtInd") === "CRDT", reversal: isTrue(textAt(entry, "RvslInd")), ownIban };
  const codes = [
    ["Domn", "Cd"],
    ["Domn", "Fmly", "Cd"],
    ["Domn", "Fmly", "SubFmlyCd"],
  ].map((path) => textAt(entry, "BkTxCd", ...path));
  const code = codes.filter((part) => part !== undefined).join("/");
  return present<Omit<BankTransaction, "id">>({
    amount: signed(camtAmount(child(entry, "Amt"), scale), entry),
    bookingDate: dateOf(child(entry, "BookgDt")) ?? from,
    valueDate: dateOf(child(entry, "ValDt")),
    info: textAt(entry, "AddtlNtryInf"),
    code: code === "" ? undefined : code,
    details: transactionDetails(entry).map((details) => parseCamtDetails(details, sides, scale, currency)),
  });
}

interface ReadEntries {
  entries: ReadEntry[];
  /** Every `Ntry`, booked or not. */
  count: number;
}

/** The booked entries in file order; yields after each entry, so that a long statement can be read in slices. */
function* parseEntries(
  statement: XmlElement,
  from: string,
  scale: number,
  currency: string,
  ownIban: string,
): Generator<Step, ReadEntries> {
  const entries: ReadEntry[] = [];
  let position = 0;
  for (const entry of yield* elementChildrenInSteps(statement, "Ntry")) {
    position += 1;
    const status = textAt(entry, "Sts", "Cd") ?? textAt(entry, "Sts");
    if (status === undefined || status === "BOOK") {
      const transaction = parseEntry(entry, from, scale, currency, ownIban);
      entries.push(
        present<ReadEntry>({
          servicerRef: textAt(entry, "AcctSvcrRef"),
          entryRef: textAt(entry, "NtryRef"),
          position,
          transaction,
        }),
      );
    }
    yield "entry";
  }
  return { entries, count: position };
}

interface Pagination {
  number: number;
  last: boolean;
}

/** The page of a statement written over several messages; none for a statement on one page. */
function paginationOf(statement: XmlElement): Pagination | undefined {
  const pagination = child(statement, "StmtPgntn");
  if (!pagination) return undefined;
  const number = required(textAt(pagination, "PgNb"));
  if (!/^\d+$/.test(number) || Number(number) < 1) throw new StatementProblem("unreadable");
  const page = { number: Number(number), last: isTrue(required(textAt(pagination, "LastPgInd"))) };
  return page.number === 1 && page.last ? undefined : page;
}

interface Balances {
  opening: XmlElement;
  closing: XmlElement;
}

/**
 * The opening and closing: the booked ones of the statement, else on a page between others the
 * interim booked balances (`ITBD`) that carry the money from page to page. The first page must
 * open the statement and the last one close it.
 */
function balancesOf(balances: readonly XmlElement[], page: Pagination | undefined): Balances {
  const opening = balanceOfType(balances, "OPBD") ?? balanceOfType(balances, "PRCD");
  const closing = balanceOfType(balances, "CLBD");
  if ((!page || page.number === 1) && !opening) throw new StatementProblem("unreadable");
  if ((!page || page.last) && !closing) throw new StatementProblem("unreadable");
  const interim = balances.filter((balance) => textAt(balance, "Tp", "CdOrPrtry", "Cd") === "ITBD");
  const pageOpening = required(opening ?? interim[0]);
  // The last interim balance closes the page, unless it is the one that opens it.
  const interimClosing = opening || interim.length > 1 ? interim[interim.length - 1] : undefined;
  return { opening: pageOpening, closing: required(closing ?? interimClosing) };
}

type ReadStatement = { statement: BankStatement; page?: undefined } | { page: StatementPage };

function* statementSteps(
  statement: XmlElement,
  scaleOf: CurrencyScale,
  fileName?: string,
): Generator<Step, ReadStatement> {
  const iban = required(textAt(statement, "Acct", "Id", "IBAN"))
    .replace(/\s/g, "")
    .toUpperCase();
  const balances = yield* elementChildrenInSteps(statement, "Bal");
  const currency = statementCurrency(statement, balances);
  const scale = scaleOf(currency);
  if (scale === undefined) throw new StatementProblem("currency");
  const pagination = paginationOf(statement);
  const { opening, closing } = balancesOf(balances, pagination);
  const amountOf = (balance: XmlElement) => signed(camtAmount(child(balance, "Amt"), scale), balance);
  const from = required(leadingDate(textAt(statement, "FrToDt", "FrDtTm")) ?? dateOf(child(opening, "Dt")));
  const to = required(leadingDate(textAt(statement, "FrToDt", "ToDtTm")) ?? dateOf(child(closing, "Dt")));
  const sequenceText = textAt(statement, "ElctrncSeqNb");
  const sequence = sequenceText !== undefined && /^\d+$/.test(sequenceText) ? Number(sequenceText) : undefined;
  const { entries, count } = yield* parseEntries(statement, from, scale, currency, iban);
  const transactions = yield* transactionsWithIdsInSteps(entries, from);
  const read = present<BankStatement>({
    iban,
    currency,
    from,
    to,
    sequence: sequence !== undefined && Number.isSafeInteger(sequence) ? sequence : undefined,
    statementId: textAt(statement, "Id"),
    bankCreatedAt: textAt(statement, "CreDtTm"),
    fileName,
    opening: amountOf(opening),
    closing: amountOf(closing),
    transactions,
  });
  return pagination ? { page: { ...pagination, statement: read, entries, entryCount: count } } : { statement: read };
}

function runToEnd<T>(steps: Generator<Step, T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/** A document as read: its statements on one page, and the pages of statements written over several. */
export interface ReadDocument {
  statements: BankStatement[];
  pages: StatementPage[];
}

function notXml(error: unknown): never {
  throw error instanceof XmlError ? new StatementProblem("notXml") : error;
}

/** The root of a whole text read at once. */
function rootOfText(text: string): XmlElement {
  try {
    return parseXmlText(text);
  } catch (error) {
    notXml(error);
  }
}

/** The root of a file's text: every slice decoded first, so that an encoding fault is told before a fault of the XML. */
function* rootOfFile(bytes: Uint8Array): Generator<Step, XmlElement> {
  const slices: string[] = [];
  for (const slice of statementTextSlices(bytes)) {
    slices.push(slice);
    yield "child";
  }
  const builder = new XmlTreeBuilder();
  try {
    for (const slice of slices.splice(0)) yield* builder.push(slice);
    return yield* builder.end();
  } catch (error) {
    notXml(error);
  }
}

/** The statements of a parsed document in steps; `counted` is told the entries of all statements before they are read. */
function* documentSteps(
  root: XmlElement,
  scaleOf: CurrencyScale,
  fileName?: string,
  counted: (of: number) => void = () => {},
): Generator<Step, ReadDocument> {
  const statements = root?.localName === "Document" ? child(root, "BkToCstmrStmt") : undefined;
  if (!statements) throw new StatementProblem("notStatement");
  const list = elementChildren(statements, "Stmt");
  // a group header alone: without a word the choice would seem to have done nothing
  if (list.length === 0) throw new StatementProblem("noStatement");
  let of = 0;
  for (const statement of list) of += (yield* elementChildrenInSteps(statement, "Ntry")).length;
  counted(of);
  const read: ReadDocument = { statements: [], pages: [] };
  for (const statement of list) {
    const one = yield* statementSteps(statement, scaleOf, fileName);
    if (one.page) read.pages.push(one.page);
    else read.statements.push(one.statement);
  }
  return read;
}

/** Every statement and page of a camt.053 document given by its root element, in the document's order. */
export function statementsOfRoot(root: XmlElement, scaleOf: CurrencyScale, fileName?: string): ReadDocument {
  return runToEnd(documentSteps(root, scaleOf, fileName));
}

/** Every statement and page of a camt.053 document, in the document's order. */
export const parseCamt053 = (text: string, scaleOf: CurrencyScale, fileName?: string): ReadDocument =>
  statementsOfRoot(rootOfText(text), scaleOf, fileName);

/** Longest stretch of reading between two chances for the page to draw and answer input. */
const SLICE_MS = 16;

/** A macrotask: the page paints and handles input before the next slice. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** As `parseCamt053` of the file's text, decoded, parsed and walked in slices, telling how far it has come. */
async function readCamt053(
  bytes: Uint8Array,
  scaleOf: CurrencyScale,
  fileName: string,
  onProgress: (done: number, of: number) => void,
): Promise<ReadDocument> {
  onProgress(0, 0);
  let of = 0;
  const steps = (function* (): Generator<Step, ReadDocument> {
    const root = yield* rootOfFile(bytes);
    return yield* documentSteps(root, scaleOf, fileName, (counted) => (of = counted));
  })();
  let done = 0;
  let sliceStart = performance.now();
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
    if (step.value === "entry") done += 1;
    if (performance.now() - sliceStart >= SLICE_MS) {
      onProgress(done, of);
      await nextTask();
      sliceStart = performance.now();
    }
  }
}

const baseName = (name: string) => name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);

function problemOf(error: unknown): { problem: StatementFileProblem; values?: ProblemValues } {
  if (error instanceof StatementProblem)
    return error.values ? { problem: error.code, values: error.values } : { problem: error.code };
  if (error instanceof StatementTextError) {
    const { problem } = error;
    return problem.code === "encoding"
      ? { problem: "encoding", values: { encoding: problem.encoding } }
      : { problem: "notXml" };
  }
  if (error instanceof ZipError)
    return error.message === "too large when unpacked"
      ? { problem: "tooLarge", values: LIMIT_VALUES }
      : { problem: "zip" };
  return { problem: "unreadable" };
}

type Progress = (progress: ReadingProgress) => void;

async function readStatementFile(
  name: string,
  bytes: Uint8Array,
  scaleOf: CurrencyScale,
  fileName: string,
  onProgress: Progress,
): Promise<StatementFileResult> {
  try {
    if (bytes.length > STATEMENT_SIZE_LIMIT) throw new StatementProblem("tooLarge", LIMIT_VALUES);
    const { statements, pages } = await readCamt053(bytes, scaleOf, fileName, (done, of) =>
      onProgress({ name, done, of }),
    );
    return pages.length > 0 ? { name, statements, pages } : { name, statements };
  } catch (error) {
    return { name, ...problemOf(error) };
  }
}

const isXmlName = (name: string) => name.toLowerCase().endsWith(".xml");

/** The XML members of a ZIP, inflated up to what a statement may be; other members are not inflated. */
async function readZipOfStatements(
  file: ChosenFile,
  scaleOf: CurrencyScale,
  onProgress: Progress,
): Promise<StatementFileResult[]> {
  let members;
  try {
    if (file.bytes.length > STATEMENT_SIZE_LIMIT) throw new StatementProblem("tooLarge", LIMIT_VALUES);
    members = await unzipFiles(file.bytes, {
      wanted: isXmlName,
      memberLimit: STATEMENT_SIZE_LIMIT,
      totalLimit: STATEMENT_SIZE_LIMIT,
    });
  } catch (error) {
    return [{ name: file.name, ...problemOf(error) }];
  }
  // a ZIP of scans and advices alone: without a word the choice would seem to have done nothing
  if (members.length === 0) return [{ name: file.name, problem: "noStatement" }];
  const results: StatementFileResult[] = [];
  for (const member of members) {
    results.push(
      await readStatementFile(
        `${file.name} › ${member.name}`,
        member.bytes,
        scaleOf,
        baseName(member.name),
        onProgress,
      ),
    );
  }
  return results;
}

/** One result per chosen XML file and per XML member of a chosen ZIP; a damaged ZIP, or one without XML members, is one problem. */
export async function readStatementFiles(
  files: readonly ChosenFile[],
  scaleOf: CurrencyScale,
  onProgress: Progress = () => {},
): Promise<StatementFileResult[]> {
  const results: StatementFileResult[] = [];
  for (const file of files) {
    if (isZip(file.bytes)) results.push(...(await readZipOfStatements(file, scaleOf, onProgress)));
    else results.push(await readStatementFile(file.name, file.bytes, scaleOf, baseName(file.name), onProgress));
  }
  return results;
}
