// The camt.053 bank-to-customer statements of the e-banking, read into statements to post.
// Elements are matched by local name only, so every camt.053 version and namespace reads alike.
import type { BankStatement, BankTransaction, BankTransactionDetail } from "../../records/types";
import { isZip, unzipFiles } from "./zip";

export type StatementFileProblem = "notXml" | "notStatement" | "unreadable" | "currency" | "zip";

export class StatementProblem extends Error {
  constructor(readonly code: StatementFileProblem) {
    super(`camt.053: ${code}`);
    this.name = "StatementProblem";
  }
}

/** The decimals of a currency the service lists; undefined for one it does not. */
export type CurrencyScale = (code: string) => number | undefined;

export type StatementFileResult = { name: string; statements: BankStatement[] } | { name: string; problem: StatementFileProblem };

export interface ChosenFile {
  name: string;
  bytes: Uint8Array;
}

type Node = Element | undefined;

const elementChildren = (element: Node, name?: string): Element[] =>
  element ? [...element.children].filter((child) => name === undefined || child.localName === name) : [];

/** The first direct child of that name. */
function child(element: Node, name: string): Node {
  return elementChildren(element, name)[0];
}

function descend(element: Node, path: readonly string[]): Node {
  return path.reduce<Node>((current, name) => child(current, name), element);
}

/** The text of an element without element children, whitespace collapsed; empty counts as absent. */
function ownText(element: Node): string | undefined {
  if (!element || element.children.length > 0) return undefined;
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

/** One `TxDtls`; the party is the other side: the debtor of money in, the creditor of money out. */
export function parseCamtDetails(details: Element, credit: boolean, scale: number): BankTransactionDetail {
  const side = credit ? "Dbtr" : "Cdtr";
  const outer = descend(details, ["RltdPties", side]);
  const party = child(outer, "Pty") ?? outer;
  const amountElement = child(details, "Amt") ?? descend(details, ["AmtDtls", "TxAmt", "Amt"]);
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

function parseEntries(statement: Element, from: string, scale: number): BankTransaction[] {
  const taken = new Set<string>();
  const transactions: BankTransaction[] = [];
  elementChildren(statement, "Ntry").forEach((entry, index) => {
    const position = index + 1;
    const status = textAt(entry, "Sts", "Cd") ?? textAt(entry, "Sts");
    if (status !== undefined && status !== "BOOK") return;
    const credit = textAt(entry, "CdtDbtInd") === "CRDT";
    let id = textAt(entry, "AcctSvcrRef") ?? textAt(entry, "NtryRef") ?? `${from}#${position}`;
    while (taken.has(id)) id += `#${position}`;
    taken.add(id);
    const codes = [["Domn", "Cd"], ["Domn", "Fmly", "Cd"], ["Domn", "Fmly", "SubFmlyCd"]].map((path) => textAt(entry, "BkTxCd", ...path));
    const code = codes.filter((part) => part !== undefined).join("/");
    transactions.push(
      present<BankTransaction>({
        id,
        amount: signed(camtAmount(child(entry, "Amt"), scale), entry),
        bookingDate: dateOf(child(entry, "BookgDt")) ?? from,
        valueDate: dateOf(child(entry, "ValDt")),
        info: textAt(entry, "AddtlNtryInf"),
        code: code === "" ? undefined : code,
        details: elementChildren(child(entry, "NtryDtls"), "TxDtls").map((details) => parseCamtDetails(details, credit, scale)),
      }),
    );
  });
  return transactions;
}

export function parseCamtStatement(statement: Element, scaleOf: CurrencyScale, fileName?: string): BankStatement {
  const iban = required(textAt(statement, "Acct", "Id", "IBAN")).replace(/\s/g, "").toUpperCase();
  const balances = elementChildren(statement, "Bal");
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
    transactions: parseEntries(statement, from, scale),
  });
}

/** Every statement of a camt.053 document, in the document's order. */
export function parseCamt053(text: string, scaleOf: CurrencyScale, fileName?: string): BankStatement[] {
  const document = new DOMParser().parseFromString(text, "application/xml");
  if (document.getElementsByTagNameNS("*", "parsererror").length > 0) throw new StatementProblem("notXml");
  const root = document.documentElement;
  const statements = root?.localName === "Document" ? child(root, "BkToCstmrStmt") : undefined;
  if (!statements) throw new StatementProblem("notStatement");
  return elementChildren(statements, "Stmt").map((statement) => parseCamtStatement(statement, scaleOf, fileName));
}

const baseName = (name: string) => name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);

const utf8 = new TextDecoder("utf-8");

function readStatementFile(name: string, bytes: Uint8Array, scaleOf: CurrencyScale, fileName: string): StatementFileResult {
  try {
    return { name, statements: parseCamt053(utf8.decode(bytes), scaleOf, fileName) };
  } catch (error) {
    return { name, problem: error instanceof StatementProblem ? error.code : "unreadable" };
  }
}

/** One result per chosen XML file and per XML member of a chosen ZIP; a damaged ZIP is one problem. */
export async function readStatementFiles(files: readonly ChosenFile[], scaleOf: CurrencyScale): Promise<StatementFileResult[]> {
  const results: StatementFileResult[] = [];
  for (const file of files) {
    if (!isZip(file.bytes)) {
      results.push(readStatementFile(file.name, file.bytes, scaleOf, baseName(file.name)));
      continue;
    }
    let members;
    try {
      members = await unzipFiles(file.bytes);
    } catch {
      results.push({ name: file.name, problem: "zip" });
      continue;
    }
    for (const member of members.filter((entry) => entry.name.toLowerCase().endsWith(".xml"))) {
      results.push(readStatementFile(`${file.name} › ${member.name}`, member.bytes, scaleOf, baseName(member.name)));
    }
  }
  return results;
}
