// The bank screen: each bank account with its ledger account, its last statement beside the
// books, the transactions left to reconcile, the gaps between statements, and the import.
import { Fragment, useMemo, useState } from "react";
import { Link } from "react-router";
import { errorText } from "../../core/errorText";
import { formatDate, formatIban } from "../../core/format";
import { useFormatLocale, useMe } from "../../core/session";
import { useApiGet } from "../../core/useApiGet";
import { useText } from "../../i18n";
import { Section, stickyKeyCell } from "../../kit";
import { accountingCurrency } from "../../records/helpers";
import {
  accountsPaths,
  bankAccountsPaths,
  bankMatchesPaths,
  bankStatementsPath,
  currenciesPath,
  entriesPaths,
} from "../../records/paths";
import type { Account, BankAccount, BankMatch, BankStatement, Currency, Entry } from "../../records/types";
import { reconcilePath } from "../../screenPaths/accounting";
import { AccountingPage } from "../AccountingPage";
import { BankBookBalance } from "./BankBookBalance";
import { BankLinkEditor, BankLinkShown } from "./BankLinkEditor";
import { bankMoney, type BankMoney } from "./bankMoney";
import type { StatementFileResult } from "./camt053";
import { StatementGapList } from "./StatementGapList";
import { StatementImport } from "./StatementImport";
import { statementsOfChoice } from "./statementPages";
import { bankLedgerOptions, latestStatements, statementGaps, withStatementNumber } from "./statements";
import { indexBooks, openCounts } from "./transactionState";

export function BankPage() {
  const t = useText();
  const links = useApiGet<BankAccount[]>(bankAccountsPaths.list());
  const stored = useApiGet<BankStatement[]>(bankStatementsPath());
  const accounts = useApiGet<Account[]>(accountsPaths.list());
  const currencies = useApiGet<Currency[]>(currenciesPath());
  const failed = [links, stored, accounts, currencies].find((load) => load.error !== undefined);

  let content;
  if (failed) content = <p className="text-red-700">{errorText(failed.error, t)}</p>;
  else if (!links.data || !stored.data || !accounts.data || !currencies.data) content = <p>{t("common.loading")}</p>;
  else {
    content = (
      <BankOverview
        links={links.data}
        stored={stored.data}
        accounts={accounts.data}
        currencies={currencies.data}
        onLinked={links.reload}
        onImported={stored.reload}
      />
    );
  }
  return <AccountingPage title={t("accounting.bank.title")}>{content}</AccountingPage>;
}

interface BankOverviewProps {
  links: readonly BankAccount[];
  stored: readonly BankStatement[];
  accounts: readonly Account[];
  currencies: readonly Currency[];
  onLinked: () => void;
  onImported: () => void;
}

function BankOverview({ links, stored, accounts, currencies, onLinked, onImported }: BankOverviewProps) {
  const t = useText();
  const loc = useFormatLocale();
  const [results, setResults] = useState<StatementFileResult[]>([]);
  const money = useMemo(() => bankMoney(currencies, loc), [currencies, loc]);
  const gaps = useMemo(() => statementGaps(stored), [stored]);

  return (
    <>
      {gaps.length > 0 && (
        <div
          role="status"
          data-testid="stored-gaps"
          className="flex flex-col gap-2 rounded border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-900"
        >
          <p className="font-medium">{t("accounting.bank.gapsTitle", {}, gaps.length)}</p>
          <StatementGapList gaps={gaps} loc={loc} money={money} />
          <p>{t("accounting.bank.gapsHelp")}</p>
        </div>
      )}
      <BankAccountsTable
        links={links}
        stored={stored}
        accounts={accounts}
        justRead={results}
        money={money}
        loc={loc}
        onLinked={onLinked}
      />
      <StatementImport
        results={results}
        onRead={setResults}
        stored={stored}
        links={links}
        currencies={currencies}
        loc={loc}
        money={money}
        onImported={onImported}
      />
    </>
  );
}

/** An IBAN that wraps, where it must, only between its groups of four; a short last group stays with the one before. */
function IbanText({ iban }: { iban: string }) {
  const groups = formatIban(iban).split(" ");
  if (groups.length > 1 && groups[groups.length - 1].length < 4)
    groups.splice(-2, 2, `${groups[groups.length - 2]}\u00a0${groups[groups.length - 1]}`);
  return (
    <div className="font-mono">
      {groups.map((group, index) => (
        <Fragment key={index}>
          {index > 0 && " "}
          <span className="whitespace-nowrap">{group}</span>
        </Fragment>
      ))}
    </div>
  );
}

/** The bank account's cell, which the figures scroll under. */
const keyColumn = `${stickyKeyCell} pr-3`;

interface BankAccountsTableProps {
  links: readonly BankAccount[];
  stored: readonly BankStatement[];
  accounts: readonly Account[];
  justRead: readonly StatementFileResult[];
  money: BankMoney;
  loc: string;
  onLinked: () => void;
}

function BankAccountsTable({ links, stored, accounts, justRead, money, loc, onLinked }: BankAccountsTableProps) {
  const t = useText();
  const me = useMe();
  const entries = useApiGet<Entry[]>(entriesPaths.list());
  const matches = useApiGet<BankMatch[]>(bankMatchesPaths.list());
  const { statements: whole, lonePages } = statementsOfChoice(justRead);
  const read = [...whole, ...lonePages];
  const ibans = [...new Set([...links, ...stored, ...read].map((item) => item.iban))].sort();
  const latest = latestStatements(stored);
  const [editing, setEditing] = useState<string>();
  const options = useMemo(() => bankLedgerOptions(accounts), [accounts]);
  const names = useMemo(() => {
    const byNumber = new Map(accounts.map((account) => [account.number, account.name]));
    return (number: string) => byNumber.get(number);
  }, [accounts]);
  const counts = useMemo(
    () =>
      entries.data && matches.data ? openCounts(stored, links, indexBooks(entries.data, matches.data)) : undefined,
    [entries.data, matches.data, stored, links],
  );

  const linkCurrency = (iban: string, link: BankAccount | undefined) =>
    link?.currency ??
    latest.get(iban)?.currency ??
    read.find((statement) => statement.iban === iban)?.currency ??
    accountingCurrency(me?.tenant ?? {});

  const reconcileText = (iban: string) => {
    const open = counts?.get(iban);
    if (open === undefined) return t("accounting.bank.open");
    return open > 0 ? t("accounting.reconcile.toDo", {}, open) : t("accounting.bank.allReconciled");
  };

  return (
    <Section title={t("accounting.bank.accounts")}>
      {ibans.length === 0 ? (
        <p className="text-sm text-slate-500">{t("accounting.bank.noAccounts")}</p>
      ) : (
        // Six columns of figures and long headings: below the widest window their text is smaller,
        // and where they still don't fit, the table scrolls sideways in its own box, the bank
        // account's column staying in view.
        <div className="overflow-x-auto @container" data-testid="bank-accounts-box">
          <table className="w-full text-sm max-xl:text-xs" data-testid="bank-accounts">
            <thead className="text-left text-slate-500">
              <tr className="bg-white">
                <th className={`${keyColumn} py-1`}>{t("accounting.bank.iban")}</th>
                <th>{t("accounting.bank.ledgerAccount")}</th>
                <th>{t("accounting.bank.lastStatement")}</th>
                <th className="text-right">{t("accounting.bank.bankBalance")}</th>
                <th className="text-right">{t("accounting.bank.inBooks")}</th>
                <th>{t("accounting.bank.reconciliation")}</th>
              </tr>
            </thead>
            <tbody>
              {ibans.map((iban) => {
                const link = links.find((candidate) => candidate.iban === iban);
                const last = latest.get(iban);
                return (
                  <Fragment key={iban}>
                    <tr className="border-t border-slate-100 bg-white align-top" data-testid="bank-account">
                      <td className={`${keyColumn} py-1`}>
                        <IbanText iban={iban} />
                        {link?.name && <div className="text-xs text-slate-500">{link.name}</div>}
                      </td>
                      <td>
                        <BankLinkShown link={link} names={names} onChange={() => setEditing(iban)} />
                      </td>
                      <td className="whitespace-nowrap">
                        {last ? withStatementNumber(formatDate(last.to, loc), last, t) : "—"}
                      </td>
                      <td className="whitespace-nowrap text-right">{last && money(last.closing, last.currency)}</td>
                      <td className="text-right">
                        {last && link && (
                          <BankBookBalance
                            account={link.account}
                            unit={last.currency}
                            at={last.to}
                            bank={last.closing}
                            money={money}
                          />
                        )}
                      </td>
                      <td>
                        {last && link && (
                          <Link to={reconcilePath(iban)} className="underline">
                            {reconcileText(iban)}
                          </Link>
                        )}
                      </td>
                    </tr>
                    {editing === iban && (
                      <tr>
                        <td colSpan={6} className="pb-2">
                          {/* As wide as the box and kept in its view however far the table is scrolled. */}
                          <div className="sticky left-0 w-[100cqw]">
                            <BankLinkEditor
                              iban={iban}
                              currency={linkCurrency(iban, link)}
                              link={link}
                              options={options}
                              onSaved={onLinked}
                              onClose={() => setEditing(undefined)}
                            />
                          </div>
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </Section>
  );
}
