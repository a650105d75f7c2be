// Nothing prints over anything on the report PDFs, and no date is broken over two lines: the word
// boxes that poppler reads back from the balance sheet and the income statement with their
// comparison columns, over the Swiss SME chart with its longest names in each language and
// amounts as wide as a large company's.
import { describe, expect, it } from "vitest";
import "../../../../tests/support/documentFonts";
import { formatDate } from "../core/format";
import { fixedTranslator, languages, type Language } from "../i18n";
import type { BalanceSheet, IncomeStatement, ReportGroup } from "../records/types";
import { brokenTexts, overlaps, wordBoxes, type Box } from "../../../../tests/support/pdfLayout";
import { templateAccounts } from "../../../../tests/stand-ins/service/resources/chartTemplate";
import { periodTitle } from "./reportPeriods";
import { balanceSheetTables, incomeStatementTables } from "./reportTables";
import { buildReportPdf, type ReportContent, type ReportContext } from "./useReportContext";

const mmPerPoint = 25.4 / 72;
const wide = -98_765_432_109;

/** The chart's classes as report trees, every node carrying a wide amount. */
function trees(language: Language, classes: string[]): ReportGroup[] {
  const accounts = templateAccounts(language);
  const node = (account: (typeof accounts)[number]): ReportGroup => ({
    id: account.number,
    number: account.number,
    name: String(account.name),
    group: account.group === true,
    value: wide,
    children: accounts.filter((child) => child.parentNumber === account.number).map(node),
  });
  return accounts.filter((account) => classes.includes(account.number)).map(node);
}

function balanceSheet(language: Language, at: string): BalanceSheet {
  return {
    at,
    valuedIn: "CHF",
    assets: trees(language, ["1"]),
    liabilities: trees(language, ["2"]),
    result: wide,
    priorResult: 0,
    priorResultAccount: null,
    totalAssets: wide,
    totalLiabilities: wide,
  };
}

function incomeStatement(language: Language, from: string, at: string): IncomeStatement {
  return {
    from,
    at,
    valuedIn: "CHF",
    income: trees(language, ["3", "7"]),
    expenses: trees(language, ["4", "5", "6", "8"]),
    exchangeResult: wide,
    result: wide,
  };
}

function content(kind: "balance" | "income", language: Language): ReportContent {
  const t = fixedTranslator(language);
  const locale = `${language}-CH`;
  if (kind === "balance") {
    const answers = [balanceSheet(language, "2026-12-16"), balanceSheet(language, "2025-12-31")];
    return {
      title: t("accounting.balanceSheet.title"),
      subtitle: [
        t("accounting.report.atDate", { date: formatDate("2026-12-16", locale) }),
        t("accounting.report.amountsIn", { currency: "CHF" }),
      ],
      columns: answers.map((answer) => formatDate(answer.at, locale)),
      tables: balanceSheetTables(answers, (key) => t(key)),
      notes: [],
    };
  }
  const answers = [
    incomeStatement(language, "2026-01-01", "2026-12-16"),
    incomeStatement(language, "2025-01-01", "2025-12-16"),
  ];
  return {
    title: t("accounting.incomeStatement.title"),
    subtitle: [t("accounting.report.amountsIn", { currency: "CHF" })],
    columns: answers.map((answer) => periodTitle({ from: answer.from, to: answer.at }, [], locale)),
    tables: incomeStatementTables(answers, (key) => t(key)),
    notes: [t("accounting.incomeStatement.exchangeHelp")],
  };
}

async function render(kind: "balance" | "income", language: Language): Promise<Uint8Array> {
  const context = {
    t: fixedTranslator(language),
    locale: `${language}-CH`,
    company: "Genossenschaft Holzbau Berner Oberland",
    logo: null,
  };
  return buildReportPdf(context as ReportContext, 2, content(kind, language));
}

const margins: Box = { text: "margins", left: 50 * mmPerPoint, top: 0, right: (595.28 - 50) * mmPerPoint, bottom: 297 };

const cases = (["balance", "income"] as const).flatMap((kind) =>
  languages.map((language) => [kind, language.code] as const),
);

/** The days each report is of (its date and its comparison's, or both periods' first and last), as it writes them. */
const reportDays = (kind: "balance" | "income", language: Language) =>
  (kind === "balance" ? ["2026-12-16", "2025-12-31"] : ["2026-01-01", "2026-12-16", "2025-01-01", "2025-12-16"]).map(
    (day) => formatDate(day, `${language}-CH`),
  );

describe("report PDFs print nothing over anything", () => {
  it.each(cases)("%s in %s", async (kind, language) => {
    const pages = wordBoxes(await render(kind, language), `report-${kind}-${language}`);
    // The first page's title and column heads name them.
    expect(brokenTexts(pages[0], reportDays(kind, language))).toEqual([]);
    for (const words of pages) {
      expect(overlaps(words)).toEqual([]);
      const hair = 0.01;
      expect(
        words
          .filter((word) => word.left < margins.left - hair || word.right > margins.right + hair)
          .map((word) => word.text),
      ).toEqual([]);
      // Names are printed whole, never cut off with "...".
      expect(words.filter((word) => word.text.endsWith("...")).map((word) => word.text)).toEqual([]);
    }
  });
});
