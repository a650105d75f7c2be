// The tables of the balance sheet and the income statement: the answers of the current and the
// comparison columns merged into one tree, signed so that each side reads positive, with the
// result rows. The screen and the PDF show the same rows.
import { formatDate } from "../core/format";
import type { BalanceSheet, IncomeStatement, ReportGroup, UnvaluedQuantity } from "../records/types";
import type { ReportRow, ReportTable } from "./reportPdf";

export interface MergedReportNode {
  id: string;
  number: string;
  name: string;
  group: boolean;
  /** One per column; absent where the column has no such node. */
  values: (number | undefined)[];
  children: MergedReportNode[];
}

/** A catalogue text by its key. */
export type TextOf = (key: string) => string;

/** Times the sign, never -0. */
const signed = (value: number, sign: number) => value * sign || 0;

/** The columns' trees as one: the first column's order, then what only later columns hold, by number. */
export function mergeReportTrees(trees: readonly (readonly ReportGroup[])[]): MergedReportNode[] {
  const firstMet = new Map<string, ReportGroup>();
  for (const nodes of trees) for (const node of nodes) if (!firstMet.has(node.id)) firstMet.set(node.id, node);
  const byColumn = trees.map((nodes) => new Map(nodes.map((node) => [node.id, node])));
  const ids = [...firstMet.keys()];
  const inFirst = (id: string) => byColumn[0]?.has(id) ?? false;
  const later = ids
    .filter((id) => !inFirst(id))
    .sort((a, b) => firstMet.get(a)!.number.localeCompare(firstMet.get(b)!.number));
  return [...ids.filter(inFirst), ...later].map((id) => {
    const { number, name } = firstMet.get(id)!;
    const nodes = byColumn.map((column) => column.get(id));
    return {
      id,
      number,
      name,
      group: nodes.some((node) => node?.group === true),
      values: nodes.map((node) => node?.value),
      children: mergeReportTrees(nodes.map((node) => node?.children ?? [])),
    };
  });
}

/** Each node's row followed at once by its children's rows, one level deeper. */
export function reportRows(nodes: readonly MergedReportNode[], sign: number, depth = 0): ReportRow[] {
  return nodes.flatMap((node, index) => [
    {
      kind: node.group ? "group" : "account",
      depth,
      number: node.number,
      label: node.name,
      values: node.values.map((value) => (value === undefined ? undefined : signed(value, sign))),
      first: depth === 0 && index === 0,
    } satisfies ReportRow,
    ...reportRows(node.children, sign, depth + 1),
  ]);
}

const computedRow = (kind: "line" | "total", label: string, values: readonly number[]): ReportRow => ({
  kind,
  depth: 0,
  first: false,
  label,
  values: [...values],
});

/** The year's result (debit positive) as a profit, a loss, or a result when the columns disagree. */
export function resultRow(values: readonly number[], labelOf: TextOf, kind: "line" | "total"): ReportRow {
  const negated = values.map((value) => signed(value, -1));
  const profit = negated.every((value) => value >= 0);
  const loss = !profit && negated.every((value) => value <= 0);
  const label = labelOf(`accounting.result.${profit ? "profit" : loss ? "loss" : "result"}`);
  // A loss total reads as a positive amount under its label.
  return computedRow(kind, label, kind === "total" && loss ? negated.map((value) => signed(value, -1)) : negated);
}

export function balanceSheetTables(answers: readonly BalanceSheet[], texts: TextOf): ReportTable[] {
  const assets = reportRows(mergeReportTrees(answers.map((answer) => answer.assets)), 1);
  const liabilities = reportRows(mergeReportTrees(answers.map((answer) => answer.liabilities)), -1);
  const unallocated = (answer: BalanceSheet) => answer.priorResultAccount === null && answer.priorResult !== 0;
  if (answers.some(unallocated)) {
    const values = answers.map((answer) => (answer.priorResultAccount === null ? signed(answer.priorResult, -1) : 0));
    liabilities.push(computedRow("line", texts("accounting.balanceSheet.priorResult"), values));
  }
  if (answers.some((answer) => answer.result !== 0)) {
    liabilities.push(
      resultRow(
        answers.map((answer) => answer.result),
        texts,
        "line",
      ),
    );
  }
  return [
    {
      heading: texts("accounting.balanceSheet.assets"),
      rows: [
        ...assets,
        computedRow(
          "total",
          texts("accounting.balanceSheet.totalAssets"),
          answers.map((answer) => answer.totalAssets),
        ),
      ],
    },
    {
      heading: texts("accounting.balanceSheet.liabilities"),
      rows: [
        ...liabilities,
        computedRow(
          "total",
          texts("accounting.balanceSheet.totalLiabilities"),
          answers.map((answer) => signed(answer.totalLiabilities, -1)),
        ),
      ],
    },
  ];
}

export function incomeStatementTables(answers: readonly IncomeStatement[], texts: TextOf): ReportTable[] {
  const exchange = computedRow(
    "line",
    texts("accounting.incomeStatement.exchangeResult"),
    answers.map((answer) => signed(answer.exchangeResult, -1)),
  );
  return [
    {
      heading: texts("accounting.incomeStatement.income"),
      rows: reportRows(mergeReportTrees(answers.map((answer) => answer.income)), -1),
    },
    {
      heading: texts("accounting.incomeStatement.expenses"),
      rows: [
        ...reportRows(mergeReportTrees(answers.map((answer) => answer.expenses)), 1),
        exchange,
        resultRow(
          answers.map((answer) => answer.result),
          texts,
          "total",
        ),
      ],
    },
  ];
}

/** No income, no expenses and no exchange result in any column: nothing to show. */
export const incomeStatementIsEmpty = (answers: readonly IncomeStatement[]): boolean =>
  answers.every((answer) => answer.income.length === 0 && answer.expenses.length === 0 && answer.exchangeResult === 0);

interface ValuedAnswer {
  at: string;
  unvalued?: readonly UnvaluedQuantity[] | null;
}

/** A note per column that left holdings without a price, naming its day. */
export function unvaluedNotes(
  answers: readonly ValuedAnswer[],
  textOf: (date: string) => string,
  locale: string,
): string[] {
  return answers
    .filter((answer) => (answer.unvalued ?? []).length > 0)
    .map((answer) => textOf(formatDate(answer.at, locale)));
}
