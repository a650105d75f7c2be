// The camt.053 reader in the browser, whose XML parser and raw-deflate stream it uses: small
// hand-written statements, one per case, and ZIP files made by Python's zipfile.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { DocumentRead, Scales } from "./harness/bankReading";
import type { StatementFileResult } from "../../../apps/desktop/ui/accounting/bank/camt053";
import type { JoinedPages } from "../../../apps/desktop/ui/accounting/bank/statementPages";
import {
  camtDocument,
  paginatedDay,
  type CamtDetail,
  type CamtEntry,
  type CamtParty,
  type CamtStatement,
  type CamtVersion,
} from "../../support/camtFixtures";
import { harnessUrl, launchBrowser } from "./browser";
import { zipBomb } from "./zipBombs";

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

/** The browser's XML parser reads every case a second time: the reader's own parser must read it alike. */
function expectParsersAgree(reads: ({ reader: unknown; platform: unknown } | undefined)[]): void {
  for (const read of reads) if (read) expect(read.reader).toEqual(read.platform);
}

const parse = async (text: string, scales = SCALES, fileName?: string) => {
  const { statements, both } = await page.evaluate(
    ([t, s, f]) => ({
      statements: window.bankReading!.parse(t, s, f),
      both: window.bankReading!.bothParsers(new TextEncoder().encode(t), s),
    }),
    [text, scales, fileName] as const,
  );
  expectParsersAgree([both]);
  return statements;
};

const readFiles = async (files: { name: string; bytes: number[] | Buffer }[]): Promise<StatementFileResult[]> => {
  const given = files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString("base64") }));
  // Base64 crosses into the page far faster than a list of numbers.
  const { results, both } = await page.evaluate(
    async ([list, s]) => {
      const chosen = list.map(({ name, base64 }) => ({
        name,
        bytes: Uint8Array.from(atob(base64), (character) => character.charCodeAt(0)),
      }));
      const read = await window.bankReading!.readFiles(chosen, s);
      return { results: read, both: chosen.map(({ bytes }) => window.bankReading!.bothParsers(bytes, s)) };
    },
    [given, SCALES] as const,
  );
  expectParsersAgree(both);
  return results;
};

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

function statementXml({
  account = `<Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy>`,
  head = "",
  period,
  balances = OPENING_CLOSING,
  entries = "",
}: StatementParts = {}): string {
  const dates = period ?? "<FrToDt><FrDtTm>2024-03-01T00:00:00</FrDtTm><ToDtTm>2024-03-01T23:59:59</ToDtTm></FrToDt>";
  return `<Stmt>${head}${dates}<Acct>${account}</Acct>${balances}${entries}</Stmt>`;
}

const documentOf = (...statements: string[]) =>
  `<?xml version="1.0" encoding="UTF-8"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt><GrpHdr><MsgId>M1</MsgId></GrpHdr>${statements.join("")}</BkToCstmrStmt></Document>`;

const entry = (amount: string, side: string, inner = "") =>
  `<Ntry><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>${side}</CdtDbtInd>${inner}</Ntry>`;

describe("parseCamt053", () => {
  it("reads a statement with money in and out, its keys in order", async () => {
    const credit = entry(
      "300.00",
      "CRDT",
      "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt><ValDt><DtTm>2024-03-02T10:00:00</DtTm></ValDt><AcctSvcrRef>R-1</AcctSvcrRef>" +
        "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>VCOM</SubFmlyCd></Fmly></Domn></BkTxCd>" +
        '<NtryDtls><TxDtls><Refs><EndToEndId>E2E-7</EndToEndId></Refs><Amt Ccy="CHF">300.00</Amt>' +
        "<RltdPties><Dbtr><Pty><Nm>Muster  AG</Nm><PstlAdr><StrtNm>Bahnhofstrasse</StrtNm><BldgNb>1</BldgNb><PstCd>8001</PstCd><TwnNm>Zürich</TwnNm><Ctry>CH</Ctry></PstlAdr></Pty></Dbtr>" +
        "<DbtrAcct><Id><IBAN>CH5604835012345678009</IBAN></Id></DbtrAcct><Cdtr><Pty><Nm>Us</Nm></Pty></Cdtr></RltdPties>" +
        "<RmtInf><Ustrd>Invoice</Ustrd><Ustrd> </Ustrd><Ustrd>2024-17</Ustrd><Strd><CdtrRefInf><Tp><CdOrPrtry><Prtry>QRR</Prtry></CdOrPrtry></Tp><Ref>210000000003139471430009017</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls>" +
        "<AddtlNtryInf>Credit  QR</AddtlNtryInf>",
    );
    const debit = entry(
      "50.00",
      "DBIT",
      "<Sts>BOOK</Sts><BookgDt><Dt>2024-03-01</Dt></BookgDt><NtryRef>N-2</NtryRef>" +
        '<NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs><AmtDtls><TxAmt><Amt Ccy="CHF">50.00</Amt></TxAmt></AmtDtls>' +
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
            {
              id: "2024-03-01:N-2",
              amount: -5000,
              bookingDate: "2024-03-01",
              details: [{ amount: 5000, party: "Shop", address: ["Gasse 2", "3000 Bern"] }],
            },
          ],
        },
      ]),
    );
  });

  it("reads every statement of a document, in its order", async () => {
    const other = statementXml({
      account: "<Id><IBAN>CH5604835012345678009</IBAN></Id><Ccy>EUR</Ccy>",
      balances:
        balance("PRCD", "5.00", "2024-02-29", "DBIT", "EUR") + balance("CLBD", "5.00", "2024-03-01", "DBIT", "EUR"),
    });
    const statements = (await parse(documentOf(statementXml(), other))) as {
      iban: string;
      currency: string;
      opening: number;
    }[];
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
    const [statement] = (await parse(
      documentOf(statementXml({ period: "", balances, entries, head: "<ElctrncSeqNb>x1</ElctrncSeqNb>" })),
    )) as object[];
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
    const balances =
      balance("OPBD", "1000", "2024-03-01", "CRDT", "JPY") + balance("CLBD", "1500", "2024-03-01", "CRDT", "JPY");
    const entries = `<Ntry><Amt Ccy="EUR">500</Amt><CdtDbtInd>CRDT</CdtDbtInd></Ntry>`;
    const [statement] = (await parse(
      documentOf(statementXml({ account: `<Id><IBAN>${IBAN}</IBAN></Id>`, balances, entries })),
    )) as { currency: string; closing: number; transactions: { amount: number }[] }[];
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
    const read = await parse(
      documentOf(
        statementXml({ balances: balance("OPBD", "0", "2024-03-01") + balance("CLBD", amount, "2024-03-01") }),
      ),
    );
    expect(Array.isArray(read) ? (read[0] as { closing: number }).closing : read.problem).toBe(expected);
  });

  it.each([
    ["text that is no XML", "this is <not xml", "notXml"],
    ["XML cut short", documentOf(statementXml()).slice(0, 120), "notXml"],
    [
      "another document",
      `<Document xmlns="urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"><CstmrCdtTrfInitn/></Document>`,
      "notStatement",
    ],
    ["a statement document holding only its group header", documentOf(), "noStatement"],
    [
      "an empty statement document",
      `<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.04"><BkToCstmrStmt/></Document>`,
      "noStatement",
    ],
    [
      "a statement document whose statement is misnamed",
      documentOf().replace("</BkToCstmrStmt>", "<Statement/></BkToCstmrStmt>"),
      "noStatement",
    ],
    [
      "a currency the service does not list",
      documentOf(statementXml({ account: `<Id><IBAN>${IBAN}</IBAN></Id><Ccy>XAU</Ccy>` })),
      "currency",
    ],
    [
      "no IBAN",
      documentOf(statementXml({ account: "<Id><Othr><Id>12345</Id></Othr></Id><Ccy>CHF</Ccy>" })),
      "unreadable",
    ],
    ["no closing balance", documentOf(statementXml({ balances: balance("OPBD", "0", "2024-03-01") })), "unreadable"],
    [
      "an entry without amount",
      documentOf(statementXml({ entries: "<Ntry><CdtDbtInd>CRDT</CdtDbtInd></Ntry>" })),
      "unreadable",
    ],
  ])("refuses %s", async (_, text, problem) => {
    expect(await parse(text)).toEqual({ problem });
  });
});

/** The document's bytes in the codec Python names (its declaration says what the bank claims). */
function encodedBy(text: string, codec: string): number[] {
  return [
    ...execFileSync("python3", [
      "-c",
      "import sys; sys.stdout.buffer.write(sys.argv[1].encode(sys.argv[2]))",
      text,
      codec,
    ]),
  ];
}

/** One day's statement opening at 0; the closing is a debit balance when `side` says so. */
const march = (day: string, closing: string, entries: string, side = "CRDT") =>
  statementXml({
    period: `<FrToDt><FrDtTm>${day}T00:00:00</FrDtTm><ToDtTm>${day}T23:59:59</ToDtTm></FrToDt>`,
    balances: balance("OPBD", "0", day) + balance("CLBD", closing, day, side),
    entries,
  });

const details = (inner: string) => `<NtryDtls><TxDtls>${inner}</TxDtls></NtryDtls>`;

interface ReadCase {
  statements?: { from: string; transactions: { id: string; amount: number; details: object[] }[] }[];
  problem?: string;
  values?: object;
}

/** The read statements reduced to what the cases look at: day, ids, amounts and details. */
function readOf([result]: StatementFileResult[]): ReadCase {
  if ("problem" in result) return { problem: result.problem, ...(result.values ? { values: result.values } : {}) };
  return {
    statements: result.statements.map(({ from, transactions }) => ({
      from,
      transactions: transactions.map(({ id, amount, details: list }) => ({ id, amount, details: list ?? [] })),
    })),
  };
}

describe("statements as banks write them", () => {
  const cases: [string, () => number[], ReadCase][] = [
    [
      "entry references restarting at 1 in each day's statement",
      () =>
        bytesOf(
          documentOf(
            march("2026-03-03", "150.00", entry("150.00", "CRDT", "<NtryRef>1</NtryRef>")),
            march("2026-03-04", "220.00", entry("220.00", "CRDT", "<NtryRef>1</NtryRef>")),
          ),
        ),
      {
        statements: [
          { from: "2026-03-03", transactions: [{ id: "2026-03-03:1", amount: 15000, details: [] }] },
          { from: "2026-03-04", transactions: [{ id: "2026-03-04:1", amount: 22000, details: [] }] },
        ],
      },
    ],
    [
      "a direct debit reversed, its creditor the only party named",
      () =>
        bytesOf(
          documentOf(
            march(
              "2026-03-05",
              "80.00",
              entry(
                "80.00",
                "CRDT",
                `<RvslInd>true</RvslInd><AcctSvcrRef>RV-1</AcctSvcrRef>${details("<RltdPties><Cdtr><Nm>Swisscom AG</Nm></Cdtr><CdtrAcct><Id><IBAN>CH4431999123000889012</IBAN></Id></CdtrAcct></RltdPties>")}`,
              ),
            ),
          ),
        ),
      {
        statements: [
          {
            from: "2026-03-05",
            transactions: [
              { id: "RV-1", amount: 8000, details: [{ party: "Swisscom AG", partyIban: "CH4431999123000889012" }] },
            ],
          },
        ],
      },
    ],
    [
      "a direct-debit refund naming its party only as the debtor",
      () =>
        bytesOf(
          documentOf(
            march(
              "2026-03-06",
              "45.50",
              entry(
                "45.50",
                "DBIT",
                `<AcctSvcrRef>DD-9</AcctSvcrRef>${details("<RltdPties><Dbtr><Pty><Nm>Muster Treuhand AG</Nm></Pty></Dbtr><DbtrAcct><Id><IBAN>CH5604835012345678009</IBAN></Id></DbtrAcct></RltdPties>")}`,
              ),
              "DBIT",
            ),
          ),
        ),
      {
        statements: [
          {
            from: "2026-03-06",
            transactions: [
              {
                id: "DD-9",
                amount: -4550,
                details: [{ party: "Muster Treuhand AG", partyIban: "CH5604835012345678009" }],
              },
            ],
          },
        ],
      },
    ],
    [
      "a statement declared and written in ISO-8859-1",
      () =>
        encodedBy(
          documentOf(
            march(
              "2026-03-09",
              "10.00",
              entry(
                "10.00",
                "CRDT",
                `<AcctSvcrRef>Z-1</AcctSvcrRef>${details("<RltdPties><Dbtr><Nm>Zürcher Kantonalbank</Nm></Dbtr></RltdPties>")}`,
              ),
            ),
          ).replace('encoding="UTF-8"', 'encoding="ISO-8859-1"'),
          "latin-1",
        ),
      {
        statements: [
          {
            from: "2026-03-09",
            transactions: [{ id: "Z-1", amount: 1000, details: [{ party: "Zürcher Kantonalbank" }] }],
          },
        ],
      },
    ],
    [
      "ISO-8859-1 bytes under a UTF-8 declaration",
      () =>
        encodedBy(
          documentOf(
            march(
              "2026-03-09",
              "10.00",
              entry("10.00", "CRDT", details("<RltdPties><Dbtr><Nm>Zürcher Kantonalbank</Nm></Dbtr></RltdPties>")),
            ),
          ),
          "latin-1",
        ),
      { problem: "encoding", values: { encoding: "UTF-8" } },
    ],
    [
      "an encoding the engine cannot decode",
      () => bytesOf(documentOf(march("2026-03-09", "0", "")).replace('encoding="UTF-8"', 'encoding="X-MAC-SWISS"')),
      { problem: "encoding", values: { encoding: "X-MAC-SWISS" } },
    ],
    [
      "a payment in euros on a franc account, the francs beside the euros",
      () =>
        bytesOf(
          documentOf(
            march(
              "2026-03-10",
              "96.12",
              entry(
                "96.12",
                "CRDT",
                `<AcctSvcrRef>FX-1</AcctSvcrRef>${details('<Amt Ccy="EUR">100.00</Amt><AmtDtls><InstdAmt><Amt Ccy="EUR">100.00</Amt></InstdAmt><TxAmt><Amt Ccy="CHF">96.12</Amt></TxAmt></AmtDtls>')}`,
              ),
            ),
          ),
        ),
      {
        statements: [{ from: "2026-03-10", transactions: [{ id: "FX-1", amount: 9612, details: [{ amount: 9612 }] }] }],
      },
    ],
    [
      "a yen amount in the details of a franc statement, no franc amount given",
      () =>
        bytesOf(
          documentOf(
            march(
              "2026-03-11",
              "1.00",
              entry("1.00", "CRDT", `<AcctSvcrRef>FX-2</AcctSvcrRef>${details('<Amt Ccy="JPY">163</Amt>')}`),
            ),
          ),
        ),
      { statements: [{ from: "2026-03-11", transactions: [{ id: "FX-2", amount: 100, details: [{}] }] }] },
    ],
  ];
  it.each(cases)("reads %s", async (_, make, expected) => {
    expect(readOf(await readFiles([{ name: "statement.xml", bytes: make() }]))).toEqual(expected);
  });
});

const COMPANY: CamtParty = {
  name: "Alpenblick GmbH",
  iban: IBAN,
  address: { street: "Seestrasse", building: "4", postCode: "3600", town: "Thun", country: "CH" },
};
const SUPPLIER: CamtParty = { name: "Holzbau Brunner AG", iban: "CH5604835012345678009" };
const CUSTOMER: CamtParty = { name: "Buchhandlung Thun AG", iban: "CH4431999123000889012" };

/** One day's statement from the generator, in either version, of the one entry given. */
function generatedDay(version: CamtVersion, entry: Omit<CamtEntry, "bookingDate">): number[] {
  const sign = entry.side === "DBIT" ? -1 : 1;
  const closing = (1000 + sign * Number(entry.amount)).toFixed(2);
  const statement: CamtStatement = {
    id: "STMT-2026-04-14",
    sequence: 104,
    created: "2026-04-15T05:00:00",
    period: { from: "2026-04-14", to: "2026-04-14" },
    iban: IBAN,
    currency: "CHF",
    owner: COMPANY.name,
    balances: [
      { type: "OPBD", amount: "1000.00", date: "2026-04-14" },
      { type: "CLBD", amount: closing, date: "2026-04-14" },
    ],
    entries: [{ ...entry, bookingDate: "2026-04-14" }],
  };
  return bytesOf(camtDocument(version, [statement]));
}

const qrDetail = (amount: string, debtor: CamtParty, ref: string): CamtDetail => ({
  amount,
  side: "CRDT",
  debtor,
  creditor: COMPANY,
  reference: { type: "QRR", ref },
});
const COLLECTIVE = [
  qrDetail("718.85", CUSTOMER, "210000000003139471430009017"),
  qrDetail(
    "436.70",
    { name: "Kaffeerösterei Aare GmbH", iban: "CH3908704016075473007" },
    "210000000003139471430009025",
  ),
  qrDetail("97.55", { name: "Verena Roth" }, "210000000003139471430009033"),
];
const collectiveRead = [
  {
    amount: 71885,
    party: "Buchhandlung Thun AG",
    partyIban: "CH4431999123000889012",
    reference: "210000000003139471430009017",
    referenceType: "QRR",
  },
  {
    amount: 43670,
    party: "Kaffeerösterei Aare GmbH",
    partyIban: "CH3908704016075473007",
    reference: "210000000003139471430009025",
    referenceType: "QRR",
  },
  { amount: 9755, party: "Verena Roth", reference: "210000000003139471430009033", referenceType: "QRR" },
];

describe.each(["04", "08"] as const)("generated camt.053.001.%s statements as Swiss banks book them", (version) => {
  const day = (entry: Omit<CamtEntry, "bookingDate">) => () => generatedDay(version, entry);
  const detail = (
    amount: string,
    side: "CRDT" | "DBIT",
    parties: Pick<CamtDetail, "debtor" | "creditor">,
  ): CamtDetail => ({ amount, side, ...parties });
  const one = (id: string, amount: number, details: object[]): ReadCase => ({
    statements: [{ from: "2026-04-14", transactions: [{ id, amount, details }] }],
  });
  const cases: [string, () => number[], ReadCase][] = [
    [
      "a returned supplier payment: a reversing credit naming the company as debtor",
      day({
        amount: "1200.00",
        side: "CRDT",
        reversal: true,
        servicerRef: "RT-1",
        details: [[detail("1200.00", "CRDT", { debtor: COMPANY, creditor: SUPPLIER })]],
      }),
      one("RT-1", 120000, [{ amount: 120000, party: "Holzbau Brunner AG", partyIban: "CH5604835012345678009" }]),
    ],
    [
      "a collected direct debit reversed: a reversing debit naming the company as creditor",
      day({
        amount: "80.00",
        side: "DBIT",
        reversal: true,
        servicerRef: "RV-2",
        details: [[detail("80.00", "DBIT", { debtor: CUSTOMER, creditor: COMPANY })]],
      }),
      one("RV-2", -8000, [{ amount: 8000, party: "Buchhandlung Thun AG", partyIban: "CH4431999123000889012" }]),
    ],
    [
      "a card payment naming only the company, as debtor",
      day({
        amount: "92.40",
        side: "DBIT",
        servicerRef: "CARD-1",
        info: "Fuel card",
        details: [[detail("92.40", "DBIT", { debtor: COMPANY })]],
      }),
      one("CARD-1", -9240, [{ amount: 9240 }]),
    ],
    [
      "money in naming the company as debtor and the payer as creditor",
      day({
        amount: "55.00",
        side: "CRDT",
        servicerRef: "IN-1",
        details: [
          [detail("55.00", "CRDT", { debtor: { ...COMPANY, iban: "ch93 0076 2011 6238 5295 7" }, creditor: CUSTOMER })],
        ],
      }),
      one("IN-1", 5500, [{ amount: 5500, party: "Buchhandlung Thun AG", partyIban: "CH4431999123000889012" }]),
    ],
    [
      "a payment out naming the company as creditor and the payee as debtor",
      day({
        amount: "310.00",
        side: "DBIT",
        servicerRef: "OUT-1",
        details: [[detail("310.00", "DBIT", { debtor: SUPPLIER, creditor: COMPANY })]],
      }),
      one("OUT-1", -31000, [{ amount: 31000, party: "Holzbau Brunner AG", partyIban: "CH5604835012345678009" }]),
    ],
    [
      "a collective credit of three QR payments in one NtryDtls",
      day({ amount: "1253.10", side: "CRDT", servicerRef: "QR-SAMMEL-1", details: [COLLECTIVE] }),
      one("QR-SAMMEL-1", 125310, collectiveRead),
    ],
    [
      "the same collective credit written as one NtryDtls per payment",
      day({
        amount: "1253.10",
        side: "CRDT",
        servicerRef: "QR-SAMMEL-1",
        details: COLLECTIVE.map((payment) => [payment]),
      }),
      one("QR-SAMMEL-1", 125310, collectiveRead),
    ],
  ];
  it.each(cases)("reads %s", async (_, make, expected) => {
    expect(readOf(await readFiles([{ name: "statement.xml", bytes: make() }]))).toEqual(expected);
  });
});

/** The pages of one day, each a message in a file of its own. */
const readChoice = async (files: { name: string; bytes: number[] }[]): Promise<JoinedPages> => {
  const { joined, both } = await page.evaluate(
    async ([list, s]) => {
      const chosen = list.map(({ name, bytes }) => ({ name, bytes: Uint8Array.from(bytes) }));
      return {
        joined: await window.bankReading!.readChoice(chosen, s),
        both: chosen.map(({ bytes }) => window.bankReading!.bothParsers(bytes, s)),
      };
    },
    [files, SCALES] as const,
  );
  expectParsersAgree(both);
  return joined;
};

describe("a statement written over several messages", () => {
  const credit = (ref: string, amount: string): CamtEntry => ({
    amount,
    side: "CRDT",
    bookingDate: "2026-04-14",
    entryRef: ref,
  });
  const base = {
    id: "STMT-2026-04-14",
    sequence: 104,
    created: "2026-04-15T05:00:00",
    period: { from: "2026-04-14", to: "2026-04-14" },
    iban: IBAN,
    currency: "CHF",
  };
  const filesOf = (pages: CamtStatement[], version: CamtVersion = "08") =>
    pages.map((one, index) => ({
      name: `page${index + 1}.xml`,
      bytes: bytesOf(camtDocument(version, [one], `MSG-${index + 1}`)),
    }));
  const summary = ({ statements, lonePages }: JoinedPages) => ({
    statements: statements.map(({ opening, closing, sequence, transactions }) => ({
      opening,
      closing,
      sequence,
      ids: transactions.map((tx) => tx.id),
    })),
    lonePages: lonePages.map(({ opening, closing }) => [opening, closing]),
  });

  it.each(["04", "08"] as const)(
    "joins two pages of camt.053.001.%s into one, from the first opening to the last closing",
    async (version) => {
      const pages = paginatedDay(base, 100000, [[credit("1", "10.00"), credit("2", "20.00")], [credit("3", "30.00")]]);
      expect(summary(await readChoice(filesOf(pages, version)))).toEqual({
        statements: [
          { opening: 100000, closing: 106000, sequence: 104, ids: ["2026-04-14:1", "2026-04-14:2", "2026-04-14:3"] },
        ],
        lonePages: [],
      });
    },
  );

  it("joins three pages chosen out of order, entries numbered over the whole statement", async () => {
    const unnumbered = (amount: string): CamtEntry => ({ amount, side: "DBIT", bookingDate: "2026-04-14" });
    const pages = paginatedDay(base, 50000, [
      [unnumbered("1.00")],
      [unnumbered("2.00"), unnumbered("3.00")],
      [unnumbered("4.00")],
    ]);
    const [first, second, third] = filesOf(pages);
    expect(summary(await readChoice([third, first, second]))).toEqual({
      statements: [
        {
          opening: 50000,
          closing: 49000,
          sequence: 104,
          ids: ["2026-04-14#1", "2026-04-14#2", "2026-04-14#3", "2026-04-14#4"],
        },
      ],
      lonePages: [],
    });
  });

  it("keeps a page whose partner is missing apart, with its own balances", async () => {
    const [first] = filesOf(paginatedDay(base, 100000, [[credit("1", "10.00")], [credit("2", "20.00")]]));
    expect(summary(await readChoice([first]))).toEqual({ statements: [], lonePages: [[100000, 101000]] });
  });

  it("refuses a first page that does not open the statement", async () => {
    const [first, second] = paginatedDay(base, 100000, [[credit("1", "10.00")], [credit("2", "20.00")]]);
    const opensNothing = { ...first, balances: first.balances.map((one) => ({ ...one, type: "ITBD" as const })) };
    const results = await readFiles(filesOf([opensNothing, second]));
    expect(results.map((result) => ("problem" in result ? result.problem : "read"))).toEqual(["unreadable", "read"]);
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
    const results = (await readFiles([{ name: "march.zip", bytes: zip }])) as {
      name: string;
      statements: { fileName: string }[];
    }[];
    expect(results.map((result) => [result.name, result.statements.map((statement) => statement.fileName)])).toEqual([
      ["march.zip › 2024/Day 1.XML", ["Day 1.XML"]],
    ]);
  });

  it("keeps each file's problem to itself and reads the others", async () => {
    const zip = pythonZip([["day.xml", documentOf(statementXml())]]);
    const results = await readFiles([
      { name: "broken.zip", bytes: zip.slice(0, zip.length - 30) },
      { name: "note.xml", bytes: bytesOf("not xml at all <") },
      { name: "C:\\Downloads\\day.xml", bytes: bytesOf(documentOf(statementXml())) },
      { name: "bad.zip", bytes: pythonZip([["day.xml", "<Document/>"]]) },
      {
        name: "march.zip",
        bytes: pythonZip([
          ["01.xml", documentOf()],
          ["02.xml", documentOf(statementXml())],
        ]),
      },
      {
        name: "scans.zip",
        bytes: pythonZip([
          ["2024/", ""],
          ["2024/advice.pdf", "%PDF-1.7"],
        ]),
      },
    ]);
    expect(
      results.map((result) =>
        "problem" in result ? [result.name, result.problem] : [result.name, result.statements[0].fileName],
      ),
    ).toEqual([
      ["broken.zip", "zip"],
      ["note.xml", "notXml"],
      ["C:\\Downloads\\day.xml", "day.xml"],
      ["bad.zip › day.xml", "notStatement"],
      ["march.zip › 01.xml", "noStatement"],
      ["march.zip › 02.xml", "02.xml"],
      ["scans.zip", "noStatement"],
    ]);
  });
});

function descendants(pid: number): number[] {
  const children = readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8")
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .map(Number);
  return children.flatMap((child) => [child, ...descendants(child)]);
}

/** The most memory any renderer of this test's browser has held, from the kernel. */
function rendererPeak(): number {
  const peaks = descendants(process.pid)
    .filter((pid) => readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer"))
    .map((pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1]) * 1024);
  if (peaks.length === 0) throw new Error("no renderer process of the test's browser found");
  return Math.max(...peaks);
}

const MIB = 1024 * 1024;

describe("ZIP files that unpack to far more than a statement", () => {
  const refused = [{ problem: "tooLarge", values: { size: 64 } }];
  // Made once: a gigabyte of blanks takes the bomb maker seconds to deflate.
  const bombs: Record<string, Buffer> = {};
  beforeAll(() => {
    bombs.gib = zipBomb("day.xml:1024");
    bombs.hundred = zipBomb("day.xml:100");
    bombs.many = zipBomb(...Array.from({ length: 12 }, (_, n) => `day${n}.xml:30`));
    bombs.scan = zipBomb("scan.pdf:1024", `day.xml=${documentOf(statementXml())}`);
  });

  it.each([
    ["one member of 1 GiB of blanks", "gib"],
    ["one member of 100 MiB", "hundred"],
    ["many members of 30 MiB each", "many"],
  ])(
    "refuses %s with the page's memory bounded",
    async (_, name) => {
      const results = await readFiles([{ name: "march.zip", bytes: bombs[name] }]);
      expect(
        results.map((result) => ("problem" in result ? { problem: result.problem, values: result.values } : result)),
      ).toEqual(refused);
      // Inflating a member whole would take the renderer past a gigabyte at its peak.
      expect(rendererPeak()).toBeLessThan(640 * MIB);
    },
    120_000,
  );

  it("reads the statement beside a scan of 1 GiB without inflating the scan", async () => {
    const results = await readFiles([{ name: "march.zip", bytes: bombs.scan }]);
    expect(results.map((result) => result.name)).toEqual(["march.zip › day.xml"]);
    expect(rendererPeak()).toBeLessThan(640 * MIB);
  }, 120_000);
});

describe("XML as other programs write it, read by the reader's parser as by the browser's", () => {
  const DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';
  /** One day's statement with a payer of that name (as written); the markup around it can be changed. */
  const named = (
    name: string,
    { body = (text: string) => text, head = "", tail = "", declaration = DECLARATION } = {},
  ) =>
    declaration +
    head +
    body(
      documentOf(
        march(
          "2026-03-12",
          "10.00",
          entry(
            "10.00",
            "CRDT",
            `<AcctSvcrRef>X-1</AcctSvcrRef>${details(`<RltdPties><Dbtr><Nm>${name}</Nm></Dbtr></RltdPties>`)}`,
          ),
        ),
      ).slice(DECLARATION.length),
    ) +
    tail;
  const inHeader = (markup: string) => (text: string) =>
    text.replace("<MsgId>M1</MsgId>", `<MsgId>M1</MsgId>${markup}`);

  /** The payer read, or the problem. */
  const outcome = (read: DocumentRead): string => {
    if ("problem" in read) return read.problem;
    const [transaction] = read.statements[0].transactions;
    return String(transaction.details?.[0]?.party);
  };
  const bothRead = async (bytes: number[]) => {
    const both = await page.evaluate(([given, s]) => window.bankReading!.bothParsers(Uint8Array.from(given), s), [
      bytes,
      SCALES,
    ] as const);
    if (!both) throw new Error("the text was refused before it was parsed");
    return both;
  };

  it.each([
    ["a name in a CDATA section", named("<![CDATA[Müller & Söhne <AG>]]>"), "Müller & Söhne <AG>"],
    [
      "references to characters and the predefined entities",
      named("M&#xFC;ller &amp; S&#246;hne &lt;AG&gt; &apos;&quot;"),
      `Müller & Söhne <AG> '"`,
    ],
    [
      "comments inside a name and between elements",
      named("Mül<!-- typed twice -->ler<!---->", { body: inHeader("<!-- exported by hand -->") }),
      "Müller",
    ],
    [
      "elements all of a declared prefix",
      named("Muster AG", {
        body: (text) => text.replace(/<(\/?)([A-Za-z])/g, "<$1c:$2").replace("xmlns=", "xmlns:c="),
      }),
      "Muster AG",
    ],
    [
      "attributes in single quotes with blanks around the equals sign",
      named("Muster AG", { body: (text) => text.replaceAll('Ccy="CHF"', "Ccy = 'CHF' ") }),
      "Muster AG",
    ],
    [
      "a currency written with a reference",
      named("Muster AG", { body: (text) => text.replaceAll('Ccy="CHF"', 'Ccy="CH&#70;"') }),
      "Muster AG",
    ],
    [
      "Windows line ends and tabs between the elements",
      named("Muster AG", { body: (text) => text.replaceAll("><", ">\r\n\t<") }),
      "Muster AG",
    ],
    ["a line end inside a name", named("Muster\r\nAG"), "Muster AG"],
    [
      "a document type naming an outside definition, processing instructions, a comment after the root",
      named("Muster AG", {
        head: '<!DOCTYPE Document SYSTEM "camt.053.dtd"><?bank export="1"?>',
        tail: "<!-- end -->\n",
      }),
      "Muster AG",
    ],
    [
      "a standalone declaration",
      named("Muster AG", { declaration: '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' }),
      "Muster AG",
    ],
    [
      "element names beyond ASCII where the reader passes over them",
      named("Muster AG", { body: inHeader("<Zusätzlich Kürzel='ä'>ja</Zusätzlich>") }),
      "Muster AG",
    ],
    [
      "an empty element closed in its tag, an end tag with a blank",
      named("Muster AG </Nm ><AddtlInf/><Nm2>x", { body: (text) => text.replace("</Nm>", "</Nm2>") }),
      "Muster AG",
    ],
    ["an end tag that closes another element", named("Muster AG</Name><Nm>"), "notXml"],
    ["a prefix never declared", named("Muster AG", { body: inHeader("<x:Extra/>") }), "notXml"],
    ["an entity XML does not define", named("Muster&nbsp;AG"), "notXml"],
    ["a lone ampersand", named("Muster & AG"), "notXml"],
    [
      "a < inside an attribute value",
      named("Muster AG", { body: (text) => text.replace('Ccy="CHF"', 'Ccy="<CHF"') }),
      "notXml",
    ],
    [
      "an attribute given twice",
      named("Muster AG", { body: (text) => text.replace('Ccy="CHF"', 'Ccy="CHF" Ccy="CHF"') }),
      "notXml",
    ],
    [
      "an attribute of one namespace and name given twice",
      named("Muster AG", { body: inHeader('<Extra xmlns:a="urn:x" xmlns:b="urn:x" a:k="1" b:k="2"/>') }),
      "notXml",
    ],
    [
      "an attribute without quotes",
      named("Muster AG", { body: (text) => text.replace('Ccy="CHF"', "Ccy=CHF") }),
      "notXml",
    ],
    [
      "attributes without a blank between them",
      named("Muster AG", { body: (text) => text.replace('Ccy="CHF"', 'Ccy="CHF"x="1"') }),
      "notXml",
    ],
    ["a second root element", named("Muster AG", { tail: "<Document/>" }), "notXml"],
    ["text after the root", named("Muster AG", { tail: "trailing" }), "notXml"],
    ["blank lines before the declaration", `\n\n${named("Muster AG")}`, "notXml"],
    ["]]> in text", named("Muster ]]> AG"), "notXml"],
    ["a double hyphen inside a comment", named("Muster AG", { body: inHeader("<!-- a -- b -->") }), "notXml"],
    ["a control character", named("Muster\u0001AG"), "notXml"],
    ["a reference to a control character", named("Muster&#1;AG"), "notXml"],
    ["a declaration without its version", named("Muster AG", { declaration: '<?xml encoding="UTF-8"?>' }), "notXml"],
    ["a CDATA section outside the root", named("Muster AG", { tail: "<![CDATA[x]]>" }), "notXml"],
    ["an element name starting with a digit", named("Muster AG", { body: inHeader("<1Extra/>") }), "notXml"],
    [
      "an XML declaration inside the document",
      named("Muster AG", { body: inHeader('<?xml version="1.0"?>') }),
      "notXml",
    ],
    ["a name of two colons", named("Muster AG", { body: inHeader('<a:b:c xmlns:a="urn:x"/>') }), "notXml"],
  ])("reads %s alike", async (_, text, expected) => {
    const { reader, platform } = await bothRead(bytesOf(text));
    expect(reader).toEqual(platform);
    expect(outcome(reader)).toBe(expected);
  });

  it("reads a UTF-16 file behind its byte order mark alike", async () => {
    const { reader, platform } = await bothRead(
      encodedBy(named("Müller AG").replace('encoding="UTF-8"', 'encoding="UTF-16"'), "utf-16"),
    );
    expect(reader).toEqual(platform);
    expect(outcome(reader)).toBe("Müller AG");
  });

  it("refuses a document type declaring entities, which the browser would expand", async () => {
    const text = named("Muster &co; AG", { head: '<!DOCTYPE Document [<!ENTITY co "und Co">]>' });
    const { reader, platform } = await bothRead(bytesOf(text));
    expect([outcome(reader), outcome(platform)]).toEqual(["notXml", "Muster und Co AG"]);
  });
});
