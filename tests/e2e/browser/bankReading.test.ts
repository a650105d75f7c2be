// The camt.053 reader in the browser, whose XML parser and raw-deflate stream it uses: small
// hand-written statements, one per case, and ZIP files made by Python's zipfile.
import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Scales } from "./harness/bankReading";
import { harnessUrl, launchBrowser } from "./browser";

const IBAN = "CH9300762011623852957";
const SCALES: Scales = { CHF: 2, EUR: 2, JPY: 0 };

let page: Page;
let close: () => Promise<void>;
beforeAll(async () => {
  const browser = await launchBrowser();
  close = browser.close;
  page = await browser.context.newPage();
  await page.goto(harnessUrl({ probe: "bankReading", signIn: "no" }));
  await page.getByTestId("bank-reading").waitFor();
});
afterAll(() => close());

const parse = (text: string, scales = SCALES, fileName?: string) =>
  page.evaluate(([t, s, f]) => window.bankReading!.parse(t, s, f), [text, scales, fileName] as const);

const readFiles = (files: { name: string; bytes: number[] }[]) => page.evaluate(([given, s]) => window.bankReading!.readFiles(given, s), [files, SCALES] as const);

const balance = (code: string, amount: string, date: string, side = "CRDT", ccy = "CHF") =>
  `<Bal><Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp><Amt Ccy="${ccy}">${amount}</Amt><CdtDbtInd>${side}</CdtDbtInd><Dt><Dt>${date}</Dt></Dt></Bal>`;

interface StatementParts {
  account?: string;
  head?: string;
  period?: string;
  balances?: string;
  entries?: string;
}

const OPENING_CLOSING = balance("OPBD", "1000.00", "2024-03-01") + balance("CLBD", "1250.00", "2024-03-01");

function statementXml({ account = `<Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy>`, head = "", period, balances = OPENING_CLOSING, entries = "" }: StatementParts = {}): string {
  const dates = period ?? "<FrToDt><FrDtTm>2024-03-01T00:00:00</FrDtTm><ToDtTm>2024-03-01T23:59:59</ToDtTm></FrToDt>";
  return `<Stmt>${head}${dates}<Acct>${account}</Acct>${balances}${entries}</Stmt>`;
}

const documentOf = (...statements: string[]) =>
  `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt><GrpHdr><MsgId>M1</MsgId></GrpHdr>${statements.join("")}</BkToCstmrStmt></Document>`;

const entry = (amount: string, side: string, inner = "") => `<Ntry><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>${side}</CdtDbtInd>${inner}</Ntry>`;

describe("parseCamt053", () => {
  it("reads a statement with money in and out, its keys in order", async () => {
    const credit = entry(
      "300.00",
      "CRDT",
      "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt><ValDt><DtTm>2024-03-02T10:00:00</DtTm></ValDt><AcctSvcrRef>R-1</AcctSvcrRef>" +
        "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>VCOM</SubFmlyCd></Fmly></Domn></BkTxCd>" +
        "<NtryDtls><TxDtls><Refs><EndToEndId>E2E-7</EndToEndId></Refs><Amt Ccy=\"CHF\">300.00</Amt>" +
        "<RltdPties><Dbtr><Pty><Nm>Muster  AG</Nm><PstlAdr><StrtNm>Bahnhofstrasse</StrtNm><BldgNb>1</BldgNb><PstCd>8001</PstCd><TwnNm>Zürich</TwnNm><Ctry>CH</Ctry></PstlAdr></Pty></Dbtr>" +
        "<DbtrAcct><Id><IBAN>CH5604835012345678009</IBAN></Id></DbtrAcct><Cdtr><Pty><Nm>Us</Nm></Pty></Cdtr></RltdPties>" +
        "<RmtInf><Ustrd>Invoice</Ustrd><Ustrd> </Ustrd><Ustrd>2024-17</Ustrd><Strd><CdtrRefInf><Tp><CdOrPrtry><Prtry>QRR</Prtry></CdOrPrtry></Tp><Ref>210000000003139471430009017</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls>" +
        "<AddtlNtryInf>Credit  QR</AddtlNtryInf>",
    );
    const debit = entry(
      "50.00",
      "DBIT",
      "<Sts>BOOK</Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt><NtryRef>N-2</NtryRef>" +
        "<NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs><AmtDtls><TxAmt><Amt Ccy=\"CHF\">50.00</Amt></TxAmt></AmtDtls>" +
        "<RltdPties><Cdtr><Nm>Shop</Nm><PstlAdr><AdrLine>Gasse 2</AdrLine><AdrLine>3000 Bern</AdrLine></PstlAdr></Cdtr></RltdPties></TxDtls></NtryDtls>",
    );
    const text = documentOf(
      statementXml({
        head: "<Id>S-1</Id><ElctrncSeqNb>17</ElctrncSeqNb><CreDtTm>2024-03-02T06:00:00+01:00</CreDtTm>",
        account: `<Id><IBAN>ch93 0076 2011 6238 5295 7</IBAN></Id><Ccy>CHF</Ccy>`,
        entries: credit + debit,
      }),
    );
    const statements = await parse(text, SCALES, "day.xml");
    expect(JSON.stringify(statements)).toBe(
      JSON.stringify([
        {
          iban: IBAN,
          currency: "CHF",
          from: "2024-03-01",
          to: "2024-03-01",
          sequence: 17,
          statementId: "S-1",
          bankCreatedAt: "2024-03-02T06:00:00+01:00",
          fileName: "day.xml",
          opening: 100000,
          closing: 125000,
          transactions: [
            {
              id: "R-1",
              amount: 30000,
              bookingDate: "2024-03-01",
              valueDate: "2024-03-02",
              info: "Credit QR",
              code: "PMNT/RCDT/VCOM",
              details: [
                {
                  amount: 30000,
                  party: "Muster AG",
                  partyIban: "CH5604835012345678009",
                  address: ["Bahnhofstrasse 1", "8001 Zürich", "CH"],
                  message: "Invoice 2024-17",
                  reference: "210000000003139471430009017",
                  referenceType: "QRR",
                  endToEndId: "E2E-7",
                },
              ],
            },
            { id: "N-2", amount: -5000, bookingDate: "2024-03-01", details: [{ amount: 5000, party: "Shop", address: ["Gasse 2", "3000 Bern"] }] },
          ],
        },
      ]),
    );
  });

  it("reads every statement of a document, in its order", async () => {
    const other = statementXml({ account: "<Id><IBAN>CH5604835012345678009</IBAN></Id><Ccy>EUR</Ccy>", balances: balance("PRCD", "5.00", "2024-02-29", "DBIT", "EUR") + balance("CLBD", "5.00", "2024-03-01", "DBIT", "EUR") });
    const statements = (await parse(documentOf(statementXml(), other))) as { iban: string; currency: string; opening: number }[];
    expect(statements.map(({ iban, currency, opening }) => [iban, currency, opening])).toEqual([
      [IBAN, "CHF", 100000],
      ["CH5604835012345678009", "EUR", -500],
    ]);
  });

  it("takes what is missing from what is there: period from the balances, ids from the day and position", async () => {
    const entries =
      entry("1.00", "CRDT") +
      entry("2.00", "CRDT", "<Sts><Cd>PDNG</Cd></Sts>") +
      entry("3.00", "CRDT", "<AcctSvcrRef>R</AcctSvcrRef>") +
      entry("4.00", "CRDT", "<AcctSvcrRef>R</AcctSvcrRef>") +
      entry("5.00", "DBIT", "<NtryDtls><TxDtls></TxDtls></NtryDtls>");
    const balances = balance("OPBD", "0", "2024-03-04") + balance("CLBD", "5", "2024-03-06");
    const [statement] = (await parse(documentOf(statementXml({ period: "", balances, entries, head: "<ElctrncSeqNb>x1</ElctrncSeqNb>" })))) as object[];
    expect(statement).toEqual({
      iban: IBAN,
      currency: "CHF",
      from: "2024-03-04",
      to: "2024-03-06",
      opening: 0,
      closing: 500,
      transactions: [
        { id: "2024-03-04#1", amount: 100, bookingDate: "2024-03-04", details: [] },
        { id: "R", amount: 300, bookingDate: "2024-03-04", details: [] },
        { id: "R#4", amount: 400, bookingDate: "2024-03-04", details: [] },
        { id: "2024-03-04#5", amount: -500, bookingDate: "2024-03-04", details: [{}] },
      ],
    });
  });

  it("reads the currency from the first balance when the account names none, and amounts at its decimals", async () => {
    const balances = balance("OPBD", "1000", "2024-03-01", "CRDT", "JPY") + balance("CLBD", "1500", "2024-03-01", "CRDT", "JPY");
    const entries = `<Ntry><Amt Ccy="EUR">500</Amt><CdtDbtInd>CRDT</CdtDbtInd></Ntry>`;
    const [statement] = (await parse(documentOf(statementXml({ account: `<Id><IBAN>${IBAN}</IBAN></Id>`, balances, entries })))) as { currency: string; closing: number; transactions: { amount: number }[] }[];
    expect([statement.currency, statement.closing, statement.transactions[0].amount]).toEqual(["JPY", 1500, 500]);
  });

  it.each([
    ["100.500", 10050],
    ["100", 10000],
    ["0.5", 50],
    [" 12.30 ", 1230],
    ["100.505", "unreadable"],
    ["-5.00", "unreadable"],
    ["5,00", "unreadable"],
    ["", "unreadable"],
    ["99999999999999999", "unreadable"],
  ])("reads the amount %j as %j", async (amount, expected) => {
    const read = await parse(documentOf(statementXml({ balances: balance("OPBD", "0", "2024-03-01") + balance("CLBD", amount, "2024-03-01") })));
    expect(Array.isArray(read) ? (read[0] as { closing: number }).closing : read.problem).toBe(expected);
  });

  it.each([
    ["text that is no XML", "this is <not xml", "notXml"],
    ["XML cut short", documentOf(statementXml()).slice(0, 120), "notXml"],
    ["another document", `<Document xmlns="urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"><CstmrCdtTrfInitn/></Document>`, "notStatement"],
    ["a currency the service does not list", documentOf(statementXml({ account: `<Id><IBAN>${IBAN}</IBAN></Id><Ccy>XAU</Ccy>` })), "currency"],
    ["no IBAN", documentOf(statementXml({ account: "<Id><Othr><Id>12345</Id></Othr></Id><Ccy>CHF</Ccy>" })), "unreadable"],
    ["no closing balance", documentOf(statementXml({ balances: balance("OPBD", "0", "2024-03-01") })), "unreadable"],
    ["an entry without amount", documentOf(statementXml({ entries: "<Ntry><CdtDbtInd>CRDT</CdtDbtInd></Ntry>" })), "unreadable"],
  ])("refuses %s", async (_, text, problem) => {
    expect(await parse(text)).toEqual({ problem });
  });
});

/** A ZIP made by Python's zipfile from [name, text] members (a name ending with "/" is a folder). */
function pythonZip(members: [string, string][]): number[] {
  const script = `import sys, zipfile, json, io\nb = io.BytesIO()\nz = zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED)\nfor name, text in json.loads(sys.argv[1]): z.writestr(name, text)\nz.close()\nsys.stdout.buffer.write(b.getvalue())`;
  return [...execFileSync("python3", ["-c", script, JSON.stringify(members)])];
}

const bytesOf = (text: string) => [...new TextEncoder().encode(text)];

describe("readStatementFiles", () => {
  it("reads the XML members of a ZIP under the ZIP's name, leaving out folders and other files", async () => {
    const zip = pythonZip([
      ["2024/", ""],
      ["2024/Day 1.XML", documentOf(statementXml())],
      ["2024/advice.pdf", "%PDF-1.7"],
    ]);
    const results = (await readFiles([{ name: "march.zip", bytes: zip }])) as { name: string; statements: { fileName: string }[] }[];
    expect(results.map((result) => [result.name, result.statements.map((statement) => statement.fileName)])).toEqual([["march.zip › 2024/Day 1.XML", ["Day 1.XML"]]]);
  });

  it("keeps each file's problem to itself and reads the others", async () => {
    const zip = pythonZip([["day.xml", documentOf(statementXml())]]);
    const results = await readFiles([
      { name: "broken.zip", bytes: zip.slice(0, zip.length - 30) },
      { name: "note.xml", bytes: bytesOf("not xml at all <") },
      { name: "C:\\Downloads\\day.xml", bytes: bytesOf(documentOf(statementXml())) },
      { name: "bad.zip", bytes: pythonZip([["day.xml", "<Document/>"]]) },
    ]);
    expect(results.map((result) => ("problem" in result ? [result.name, result.problem] : [result.name, result.statements[0].fileName]))).toEqual([
      ["broken.zip", "zip"],
      ["note.xml", "notXml"],
      ["C:\\Downloads\\day.xml", "day.xml"],
      ["bad.zip › day.xml", "notStatement"],
    ]);
  });
});
