// Choosing camt.053 files (or ZIPs of them), seeing what each statement is against those stored,
// and posting the new ones one after the other.
import { useState } from "react";
import { FileChooser } from "../../core/FileChooser";
import { apiRequest } from "../../core/api";
import { errorText } from "../../core/errorText";
import { useText, type Translate } from "../../i18n";
import { formatIban } from "../../core/format";
import { primaryButton, Section } from "../../kit";
import { bankStatementsPath } from "../../records/paths";
import type { BankAccount, BankStatement, Currency } from "../../records/types";
import { currencyScale, type BankMoney } from "./bankMoney";
import {
  readStatementFiles,
  STATEMENT_SIZE_LIMIT,
  tooLargeResult,
  type ReadingProgress,
  type StatementFileResult,
} from "./camt053";
import { StatementGapList } from "./StatementGapList";
import { statementsOfChoice } from "./statementPages";
import { StatementStateBadge } from "./StatementStateBadge";
import { classifyStatements, statementGaps, statementPeriodLabel, withStatementNumber } from "./statements";

export interface StatementImportProps {
  results: readonly StatementFileResult[];
  onRead: (results: StatementFileResult[]) => void;
  stored: readonly BankStatement[];
  links: readonly BankAccount[];
  currencies: readonly Currency[];
  loc: string;
  money: BankMoney;
  onImported: () => void;
}

interface Progress {
  done: number;
  of: number;
}

/** Reads the chosen files one after the other; a file over the size a statement may have is refused unread. */
async function readChosen(
  files: readonly File[],
  scaleOf: (code: string) => number | undefined,
  onProgress: (progress: ReadingProgress) => void,
): Promise<StatementFileResult[]> {
  const results: StatementFileResult[] = [];
  for (const file of files) {
    if (file.size > STATEMENT_SIZE_LIMIT) {
      results.push(tooLargeResult(file.name));
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    results.push(...(await readStatementFiles([{ name: file.name, bytes }], scaleOf, onProgress)));
  }
  return results;
}

export function StatementImport({
  results,
  onRead,
  stored,
  links,
  currencies,
  loc,
  money,
  onImported,
}: StatementImportProps) {
  const t = useText();
  const [reading, setReading] = useState<ReadingProgress>();
  const [importing, setImporting] = useState(false);
  const [progress, setProgress] = useState<Progress>();
  const [failures, setFailures] = useState<ReadonlyMap<BankStatement, unknown>>(new Map());

  const { statements, lonePages } = statementsOfChoice(results);
  const classified = classifyStatements(statements, stored, links, lonePages);
  const fresh = classified.filter((row) => row.state === "new").map((row) => row.statement);
  const gapsAfter = fresh.length > 0 ? statementGaps([...stored, ...fresh]) : [];

  const choose = async (files: File[]) => {
    setReading({ name: files[0].name, done: 0, of: 0 });
    setFailures(new Map());
    setProgress(undefined);
    try {
      onRead(await readChosen(files, currencyScale(currencies), setReading));
    } finally {
      setReading(undefined);
    }
  };

  const runImport = async () => {
    setImporting(true);
    setFailures(new Map());
    setProgress({ done: 0, of: fresh.length });
    for (const [index, statement] of fresh.entries()) {
      try {
        await apiRequest("POST", bankStatementsPath(), statement);
      } catch (error) {
        setFailures((previous) => new Map(previous).set(statement, error));
      }
      setProgress({ done: index + 1, of: fresh.length });
    }
    setImporting(false);
    onImported();
  };

  return (
    <Section title={t("accounting.bank.importTitle")}>
      <div className="flex flex-col gap-3">
        <p className="text-sm text-slate-600">{t("accounting.bank.importHelp")}</p>
        <FileChooser
          label={t("accounting.bank.chooseFiles")}
          multiple
          accept=".xml,.zip,application/xml,text/xml,application/zip"
          disabled={reading !== undefined || importing}
          onChosen={(files) => void choose(files)}
        />
        {reading !== undefined && (
          <p className="text-sm text-slate-600" role="status" data-testid="reading-progress">
            {readingText(reading, t)}
          </p>
        )}
        {results.map(
          (result, index) =>
            "problem" in result && (
              <p key={`${index} ${result.name}`} className="text-sm text-red-700" data-testid="file-problem">
                {result.name}: {t(`accounting.bank.problems.${result.problem}`, result.values)}
              </p>
            ),
        )}
        {classified.length > 0 && (
          <table className="w-full text-sm" data-testid="read-statements">
            <thead className="text-left text-slate-500">
              <tr>
                <th className="py-1">{t("accounting.bank.iban")}</th>
                <th>{t("accounting.bank.period")}</th>
                <th className="text-right">{t("accounting.bank.transactions")}</th>
                <th className="text-right">{t("accounting.bank.opening")}</th>
                <th className="text-right">{t("accounting.bank.closing")}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {classified.map(({ statement, state }, index) => (
                <tr key={index} className="border-t border-slate-100">
                  <td className="whitespace-nowrap py-1 font-mono">{formatIban(statement.iban)}</td>
                  <td>{withStatementNumber(statementPeriodLabel(statement, loc), statement, t)}</td>
                  <td className="text-right">{statement.transactions.length}</td>
                  <td className="whitespace-nowrap pl-3 text-right">{money(statement.opening, statement.currency)}</td>
                  <td className="whitespace-nowrap pl-3 text-right">{money(statement.closing, statement.currency)}</td>
                  <td className="pl-3">
                    {failures.has(statement) ? (
                      <span className="text-red-700">{errorText(failures.get(statement), t)}</span>
                    ) : (
                      <StatementStateBadge state={state} />
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {classified.some((row) => row.state === "unlinked") && (
          <p className="text-sm text-amber-800">{t("accounting.bank.linkFirst")}</p>
        )}
        {classified.some((row) => row.state === "pageMissing") && (
          <p className="text-sm text-amber-800">{t("accounting.bank.pagesTogether")}</p>
        )}
        {gapsAfter.length > 0 && (
          <div className="text-sm text-amber-900">
            <p>{t("accounting.bank.gapsAfter", {}, gapsAfter.length)}</p>
            <StatementGapList gaps={gapsAfter} loc={loc} money={money} />
          </div>
        )}
        {classified.length > 0 && (
          <div className="flex items-center gap-3">
            <button
              type="button"
              className={primaryButton}
              disabled={fresh.length === 0 || importing}
              onClick={() => void runImport()}
            >
              {t("accounting.bank.importButton", {}, fresh.length)}
            </button>
            {progress && (
              <span className="text-sm text-slate-500">
                {t("accounting.bank.progress", { done: progress.done, of: progress.of })}
              </span>
            )}
          </div>
        )}
      </div>
    </Section>
  );
}

/** "Reading day.xml…", and once its entries are being walked, how many of them are read. */
function readingText({ name, done, of }: ReadingProgress, t: Translate): string {
  const reading = t("accounting.bank.reading", { name });
  return of === 0 ? reading : `${reading} ${t("accounting.bank.progress", { done, of })}`;
}
