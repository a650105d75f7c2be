// Bank statements read in the real window, so that the application's own engine inflates the ZIP
// and parses the XML: a ZIP of two days numbering their entries from 1, one of them written in
// ISO-8859-1, imported; a ZIP that unpacks to 100 MiB refused; and a day the bank wrote over two
// messages, a collective credit in one NtryDtls per payment and a returned payment on it, imported
// as one statement.
import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import en from "../../../apps/desktop/ui/i18n/en.json";
import books from "../../stand-ins/service/fixtures/books.json";
import type { Fixture } from "../../stand-ins/service/store";
import { zipBomb } from "../browser/zipBombs";
import { camtDocument, paginatedDay, type CamtDetail } from "../../support/camtFixtures";
import { startApp, type App } from "./harness";
import { chooseFiles, clickButton, go, showing } from "./pageActions";
import { keepSession, useStandIns } from "./standIns";

const EMAIL = "anna@example.ch";
const IBAN = "CH9300762011623852957";
const texts = en.accounting.bank;

function bankFixture(): Fixture {
  const fixture = structuredClone(books) as unknown as Fixture;
  const [company] = fixture.tenants;
  company.tenant = { ...company.tenant, defaultLanguage: "en" };
  company.users = company.users.map((user) => ({ ...user, email: EMAIL }));
  company.records = { ...company.records, bankAccounts: [{ id: "l-1", iban: IBAN, account: "1020", currency: "CHF" }] };
  return fixture;
}

const standIns = useStandIns(bankFixture());
let app: App | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

/** One day's statement whose single entry the bank numbers 1, its debtor named as given. */
function day(date: string, amount: string, debtor: string, encoding: string): string {
  const balance = (code: string, value: string) =>
    `<Bal><Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp><Amt Ccy="CHF">${value}</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>${date}</Dt></Dt></Bal>`;
  return (
    `<?xml version="1.0" encoding="${encoding}"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.08"><BkToCstmrStmt><Stmt>` +
    `<FrToDt><FrDtTm>${date}T00:00:00</FrDtTm><ToDtTm>${date}T23:59:59</ToDtTm></FrToDt><Acct><Id><IBAN>${IBAN}</IBAN></Id><Ccy>CHF</Ccy></Acct>` +
    `${balance("OPBD", "0")}${balance("CLBD", amount)}<Ntry><NtryRef>1</NtryRef><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>CRDT</CdtDbtInd>` +
    `<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>${debtor}</Nm></Dbtr></RltdPties></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>`
  );
}

/** A ZIP by Python's zipfile of [name, text, codec] members; the text encoded by that codec. */
function zipOf(members: [string, string, string][]): Buffer {
  const script =
    "import io, json, sys, zipfile\nb = io.BytesIO()\nwith zipfile.ZipFile(b, 'w', zipfile.ZIP_DEFLATED) as z:\n" +
    "    for name, text, codec in json.loads(sys.argv[1]): z.writestr(name, text.encode(codec))\nsys.stdout.buffer.write(b.getvalue())";
  return execFileSync("python3", ["-c", script, JSON.stringify(members)]);
}

describe("bank statements in the window", () => {
  it("imports a ZIP of two days, one in ISO-8859-1, refuses a ZIP of 100 MiB unpacked, and imports a day over two messages as one", async () => {
    app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(EMAIL)) });
    const { session } = app;
    await showing(session, en.layout.modules.accounting);
    await go(session, "/accounting/bank");
    await showing(session, texts.importTitle);

    const march = zipOf([
      ["2026-03-03.xml", day("2026-03-03", "150.00", "Zürcher Kantonalbank", "UTF-8"), "utf-8"],
      ["2026-03-04.xml", day("2026-03-04", "220.00", "Bäckerei Müller AG", "ISO-8859-1"), "latin-1"],
    ]);
    await chooseFiles(session, [
      { name: "march.zip", bytes: march },
      { name: "bomb.zip", bytes: zipBomb("day.xml:100") },
    ]);
    await showing(session, `bomb.zip: ${texts.problems.tooLarge.replace("{{size}}", "64")}`);
    await clickButton(session, texts.importButton_other.replace("{{count}}", "2"));
    await showing(session, texts.states.already);

    const response = await fetch(`${standIns.service.apiUrl}/v1/accounting/bank-statements`, {
      headers: { Authorization: "Bearer token-anna" },
    });
    const stored = (await response.json()) as { transactions: { id: string; details: { party?: string }[] }[] }[];
    expect(stored.map(({ transactions: [transaction] }) => [transaction.id, transaction.details[0].party])).toEqual([
      ["2026-03-03:1", "Zürcher Kantonalbank"],
      ["2026-03-04:1", "Bäckerei Müller AG"],
    ]);

    await chooseFiles(
      session,
      pagesOfMarch5().map((text, index) => ({ name: `2026-03-05-${index + 1}.xml`, bytes: Buffer.from(text) })),
    );
    await clickButton(session, texts.importButton_one.replace("{{count}}", "1"));
    await showing(session, texts.states.already);
    const statements = (await (
      await fetch(`${standIns.service.apiUrl}/v1/accounting/bank-statements`, {
        headers: { Authorization: "Bearer token-anna" },
      })
    ).json()) as {
      from: string;
      opening: number;
      closing: number;
      transactions: { id: string; details: { party?: string; amount?: number }[] }[];
    }[];
    const fifth = statements.filter((statement) => statement.from === "2026-03-05");
    expect(
      fifth.map(({ opening, closing, transactions }) => ({
        opening,
        closing,
        transactions: transactions.map(({ id, details }) => [
          id,
          details.map(({ party, amount }) => `${party} ${amount}`),
        ]),
      })),
    ).toEqual([
      {
        opening: 22000,
        closing: 22000 + 125310 + 120000,
        transactions: [
          ["QR-1", ["Buchhandlung Thun AG 71885", "Kaffeerösterei Aare GmbH 43670", "Verena Roth 9755"]],
          ["RT-1", ["Holzbau Brunner AG 120000"]],
        ],
      },
    ]);
  });
});

/** 5 March over two messages: a collective credit of three QR-bills on page 1, a returned supplier payment (a reversing credit naming the company as debtor) on page 2. */
function pagesOfMarch5(): string[] {
  const company = { name: "Alpenblick GmbH", iban: IBAN };
  const paid = (amount: string, name: string, ref: string): CamtDetail => ({
    amount,
    side: "CRDT",
    debtor: { name },
    creditor: company,
    reference: { type: "QRR", ref },
  });
  const collective = [
    paid("718.85", "Buchhandlung Thun AG", "210000000003139471430009017"),
    paid("436.70", "Kaffeerösterei Aare GmbH", "210000000003139471430009025"),
    paid("97.55", "Verena Roth", "210000000003139471430009033"),
  ];
  const returned: CamtDetail = {
    amount: "1200.00",
    side: "CRDT",
    debtor: company,
    creditor: { name: "Holzbau Brunner AG", iban: "CH5604835012345678009" },
  };
  const base = {
    id: "STMT-2026-03-05",
    sequence: 64,
    created: "2026-03-06T05:00:00",
    period: { from: "2026-03-05", to: "2026-03-05" },
    iban: IBAN,
    currency: "CHF",
  };
  const pages = paginatedDay(base, 22000, [
    [
      {
        amount: "1253.10",
        side: "CRDT",
        bookingDate: "2026-03-05",
        servicerRef: "QR-1",
        details: collective.map((one) => [one]),
      },
    ],
    [
      {
        amount: "1200.00",
        side: "CRDT",
        reversal: true,
        bookingDate: "2026-03-05",
        servicerRef: "RT-1",
        details: [[returned]],
      },
    ],
  ]);
  return pages.map((page, index) => camtDocument("04", [page], `MSG-0305-${index + 1}`));
}
