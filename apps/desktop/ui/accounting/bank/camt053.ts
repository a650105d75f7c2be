// The camt.053 bank-to-customer statements of the e-banking, read into statements to post.
// Elements are matched by local name only, so every camt.053 version and namespace reads alike.
import type { BankStatement, BankTransaction, BankTransactionDetail } from "../../records/types";
import { statementText, StatementTextError } from "./statementText";
import { isZip, unzipFiles, ZipError } from "./zip";

export type StatementFileProblem = "notXml" | "notStatement" | "noStatement" | "unreadable" | "currency" | "zip" | "encoding" | "tooLarge";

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
export const tooLargeResult = (name: string): StatementFileResult => ({ name, problem: "tooLarge", values: LIMIT_VALUES });

/** The decimals of a currency the service lists; undefined for one it does not. */
export type CurrencyScale = (code: string) => number | undefined;

export type StatementFileResult =
  | { name: string; statements: BankStatement[] }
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

type Node = Element | undefined;

function elementChildren(element: Node, name?: string): Element[] {
  const found: Element[] = [];
  for (let current = element?.firstElementChild; current; current = current.nextElementSibling) {
    if (name === undefined || current.localName === name) found.push(current);
  }
  return found;
}

/**
 * What one step of reading has read: a child passed over while a statement's thousands of children
 * are gathered, or an entry. Each step is short, so the reader can yield between any two.
 */
type Step = "child" | "entry";

/** As `elementChildren`, one step per child passed over. */
function* elementChildrenInSteps(element: Element, name: string): Generator<Step, Element[]> {
  const found: Element[] = [];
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
  return [joinPresent(part("StrtNm"), part("BldgNb")), joinPresent(part("PstCd"), part("TwnNm")), part("Ctry") ?? ""].filter((line) => line !== "");
}

/** Only the keys that have a value, in the order given. */
function present<T extends object>(record: { [K in keyof T]: T[K] | undefined }): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

/**
 * The side naming the other party: the debtor of money in, the creditor of money out. A refund of
 * a direct debit names its party only as the debtor of the money going out, so the side that is
 * there is taken when the usual one is absent.
 */
function partySide(details: Element, credit: boolean): "Dbtr" | "Cdtr" {
  const [usual, other] = credit ? (["Dbtr", "Cdtr"] as const) : (["Cdtr", "Dbtr"] as const);
  const parties = child(details, "RltdPties");
  return !child(parties, usual) && child(parties, other) ? other : usual;
}

/**
 * The detail's amount in the statement's currency: its own, else the transaction amount, else the
 * counter value, the first one not marked as another currency. A payment in euros on a franc
 * account carries the euros beside the francs; read at the francs' decimals they would be wrong.
 */
function detailAmount(details: Element, currency: string): Node {
  const amounts = [child(details, "Amt"), descend(details, ["AmtDtls", "TxAmt", "Amt"]), descend(details, ["AmtDtls", "CntrValAmt", "Amt"])];
  return amounts.find((amount) => amount && (amount.getAttribute("Ccy") ?? currency) === currency);
}

/** One `TxDtls`, its party read from the other side of the transaction. */
export function parseCamtDetails(details: Element, credit: boolean, scale: number, currency: string): BankTransactionDetail {
  const side = partySide(details, credit);
  const outer = descend(details, ["RltdPties", side]);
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
    partyIban: textAt(details, "RltdPties", `${side}Acct`, "Id", "IBAN"),
    address: address.length > 0 ? address : undefined,
    message: message === "" ? undefined : message,
    reference: textAt(creditorReference, "Ref"),
    referenceType: textAt(creditorReference, "Tp", "CdOrPrtry", "Prtry") ?? textAt(creditorReference, "Tp", "CdOrPrtry", "Cd"),
    endToEndId: endToEndId === "NOTPROVIDED" ? undefined : endToEndId,
  });
}

function balanceOfType(balances: readonly Element[], code: string): Node {
  return balances.find((balance) => textAt(balance, "Tp", "CdOrPrtry", "Cd") === code);
}

function required<T>(value: T | undefined): T {
  if (value === undefined) throw new StatementProblem("unreadable");
  return value;
}

function statementCurrency(statement: Element, balances: readonly Element[]): string {
  const fromBalance = balances.map((balance) => child(balance, "Amt")?.getAttribute("Ccy")).find((code) => code);
  return textAt(statement, "Acct", "Ccy") ?? fromBalance ?? "";
}

/**
 * The transaction's id: the bank's own reference, else the entry's reference with the statement's
 * first day (banks number entries 1, 2, … afresh in every statement, and statements of one account
 * never overlap, so the day tells them apart), else the first day and the position.
 */
function entryId(entry: Element, from: string, position: number): string {
  const reference = textAt(entry, "NtryRef");
  return textAt(entry, "AcctSvcrRef") ?? (reference !== undefined ? `${from}:${reference}` : `${from}#${position}`);
}

function parseEntry(entry: Element, id: string, from: string, scale: number, currency: string): BankTransaction {
  const credit = textAt(entry, "CdtDbtInd") === "CRDT";
  const codes = [["Domn", "Cd"], ["Domn", "Fmly", "Cd"], ["Domn", "Fmly", "SubFmlyCd"]].map((path) => textAt(entry, "BkTxCd", ...path));
  const code = codes.filter((part) => part !== undefined).join("/");
  return present<BankTransaction>({
    id,
    amount: signed(camtAmount(child(entry, "Amt"), scale), entry),
    bookingDate: dateOf(child(entry, "BookgDt")) ?? from,
    valueDate: dateOf(child(entry, "ValDt")),
    info: textAt(entry, "AddtlNtryInf"),
    code: code === "" ? undefined : code,
    details: elementChildren(child(entry, "NtryDtls"), "TxDtls").map((details) => parseCamtDetails(details, credit, scale, currency)),
  });
}

/** The booked entries in file order; yields after each entry, so that a long statement can be read in slices. */
function* parseEntries(statement: Element, from: string, scale: number, currency: string): Generator<Step, BankTransaction[]> {
  const taken = new Set<string>();
  const transactions: BankTransaction[] = [];
  let position = 0;
  for (const entry of yield* elementChildrenInSteps(statement, "Ntry")) {
    position += 1;
    const status = textAt(entry, "Sts", "Cd") ?? textAt(entry, "Sts");
    if (status === undefined || status === "BOOK") {
      let id = entryId(entry, from, position);
      while (taken.has(id)) id += `#${position}`;
      taken.add(id);
      transactions.push(parseEntry(entry, id, from, scale, currency));
    }
    yield "entry";
  }
  return transactions;
}

function* statementSteps(statement: Element, scaleOf: CurrencyScale, fileName?: string): Generator<Step, BankStatement> {
  const iban = required(textAt(statement, "Acct", "Id", "IBAN")).replace(/\s/g, "").toUpperCase();
  const balances = yield* elementChildrenInSteps(statement, "Bal");
  const currency = statementCurrency(statement, balances);
  const scale = scaleOf(currency);
  if (scale === undefined) throw new StatementProblem("currency");
  const openingBalance = required(balanceOfType(balances, "OPBD") ?? balanceOfType(balances, "PRCD"));
  const closingBalance = required(balanceOfType(balances, "CLBD"));
  const amountOf = (balance: Element) => signed(camtAmount(child(balance, "Amt"), scale), balance);
  const from = required(leadingDate(textAt(statement, "FrToDt", "FrDtTm")) ?? dateOf(child(openingBalance, "Dt")));
  const to = required(leadingDate(textAt(statement, "FrToDt", "ToDtTm")) ?? dateOf(child(closingBalance, "Dt")));
  const sequenceText = textAt(statement, "ElctrncSeqNb");
  const sequence = sequenceText !== undefined && /^\d+$/.test(sequenceText) ? Number(sequenceText) : undefined;
  const transactions = yield* parseEntries(statement, from, scale, currency);
  return present<BankStatement>({
    iban,
    currency,
    from,
    to,
    sequence: sequence !== undefined && Number.isSafeInteger(sequence) ? sequence : undefined,
    statementId: textAt(statement, "Id"),
    bankCreatedAt: textAt(statement, "CreDtTm"),
    fileName,
    opening: amountOf(openingBalance),
    closing: amountOf(closingBalance),
    transactions,
  });
}

function runToEnd<T>(steps: Generator<Step, T>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

export function parseCamtStatement(statement: Element, scaleOf: CurrencyScale, fileName?: string): BankStatement {
  return runToEnd(statementSteps(statement, scaleOf, fileName));
}

/**
 * The platform's parser marks an error with a `parsererror` element: Gecko makes it the root,
 * WebKit and Blink put it first into the root (or into the body of the page they make when no root
 * was read). Looking only there spares a walk over every element of a long statement.
 */
function parseXml(text: string): Document {
  const document = new DOMParser().parseFromString(text, "application/xml");
  const root = document.documentElement;
  const first = root?.firstElementChild;
  const marked = [root, first, first?.firstElementChild].some((element) => element?.localName === "parsererror");
  if (!root || marked) throw new StatementProblem("notXml");
  return document;
}

/** The statements of a parsed document in steps; `counted` is told the entries of all statements before they are read. */
function* documentSteps(document: Document, scaleOf: CurrencyScale, fileName?: string, counted: (of: number) => void = () => {}): Generator<Step, BankStatement[]> {
  const root = document.documentElement;
  const statements = root?.localName === "Document" ? child(root, "BkToCstmrStmt") : undefined;
  if (!statements) throw new StatementProblem("notStatement");
  const list = elementChildren(statements, "Stmt");
  // a group header alone: without a word the choice would seem to have done nothing
  if (list.length === 0) throw new StatementProblem("noStatement");
  let of = 0;
  for (const statement of list) of += (yield* elementChildrenInSteps(statement, "Ntry")).length;
  counted(of);
  const read: BankStatement[] = [];
  for (const statement of list) read.push(yield* statementSteps(statement, scaleOf, fileName));
  return read;
}

/** Every statement of a camt.053 document, in the document's order. */
export function parseCamt053(text: string, scaleOf: CurrencyScale, fileName?: string): BankStatement[] {
  return runToEnd(documentSteps(parseXml(text), scaleOf, fileName));
}

/** Longest stretch of reading between two chances for the page to draw and answer input. */
const SLICE_MS = 40;

/** A macrotask: the page paints and handles input before the next slice. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** As `parseCamt053`, walking the entries in slices and telling how far it has come. */
async function readCamt053(text: string, scaleOf: CurrencyScale, fileName: string, onProgress: (done: number, of: number) => void): Promise<BankStatement[]> {
  onProgress(0, 0);
  await nextTask(); // shows the progress before the platform's parser holds the page
  const document = parseXml(text);
  await nextTask();
  let of = 0;
  const steps = documentSteps(document, scaleOf, fileName, (counted) => (of = counted));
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
  if (error instanceof StatementProblem) return error.values ? { problem: error.code, values: error.values } : { problem: error.code };
  if (error instanceof StatementTextError) {
    const { problem } = error;
    return problem.code === "encoding" ? { problem: "encoding", values: { encoding: problem.encoding } } : { problem: "notXml" };
  }
  if (error instanceof ZipError) return error.message === "too large when unpacked" ? { problem: "tooLarge", values: LIMIT_VALUES } : { problem: "zip" };
  return { problem: "unreadable" };
}

type Progress = (progress: ReadingProgress) => void;

async function readStatementFile(name: string, bytes: Uint8Array, scaleOf: CurrencyScale, fileName: string, onProgress: Progress): Promise<StatementFileResult> {
  try {
    if (bytes.length > STATEMENT_SIZE_LIMIT) throw new StatementProblem("tooLarge", LIMIT_VALUES);
    const text = await statementText(bytes, nextTask);
    return { name, statements: await readCamt053(text, scaleOf, fileName, (done, of) => onProgress({ name, done, of })) };
  } catch (error) {
    return { name, ...problemOf(error) };
  }
}

const isXmlName = (name: string) => name.toLowerCase().endsWith(".xml");

/** The XML members of a ZIP, inflated up to what a statement may be; other members are not inflated. */
async function readZipOfStatements(file: ChosenFile, scaleOf: CurrencyScale, onProgress: Progress): Promise<StatementFileResult[]> {
  let members;
  try {
    if (file.bytes.length > STATEMENT_SIZE_LIMIT) throw new StatementProblem("tooLarge", LIMIT_VALUES);
    members = await unzipFiles(file.bytes, { wanted: isXmlName, memberLimit: STATEMENT_SIZE_LIMIT, totalLimit: STATEMENT_SIZE_LIMIT });
  } catch (error) {
    return [{ name: file.name, ...problemOf(error) }];
  }
  // a ZIP of scans and advices alone: without a word the choice would seem to have done nothing
  if (members.length === 0) return [{ name: file.name, problem: "noStatement" }];
  const results: StatementFileResult[] = [];
  for (const member of members) {
    results.push(await readStatementFile(`${file.name} › ${member.name}`, member.bytes, scaleOf, baseName(member.name), onProgress));
  }
  return results;
}

/** One result per chosen XML file and per XML member of a chosen ZIP; a damaged ZIP, or one without XML members, is one problem. */
export async function readStatementFiles(files: readonly ChosenFile[], scaleOf: CurrencyScale, onProgress: Progress = () => {}): Promise<StatementFileResult[]> {
  const results: StatementFileResult[] = [];
  for (const file of files) {
    if (isZip(file.bytes)) results.push(...(await readZipOfStatements(file, scaleOf, onProgress)));
    else results.push(await readStatementFile(file.name, file.bytes, scaleOf, baseName(file.name), onProgress));
  }
  return results;
}
