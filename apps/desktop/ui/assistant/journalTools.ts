// The chart and the journal: accounts, entries found by the journal's search language, one entry
// with its files, and one account's ledger.
import { entryMatchesQuery, parseJournalQuery } from "../accounting/journalSearch";
import { accountLedger } from "../accounting/ledger";
import { accountingCurrency } from "../records/helpers";
import { entriesPaths } from "../records/paths";
import type { Attachment, Entry, Me } from "../records/types";
import { assistantGet } from "./assistantGet";
import { limitArg, optionalDateArg, optionalStringArg, requiredStringArg } from "./toolArguments";
import { AssistantToolError } from "./toolError";
import { loadChartForTools, loadScaleOf, pathId } from "./toolReads";
import { amount, compareEntriesNewestFirst, entrySummary, nonZeroAmount } from "./toolShapes";

const readEntries = () => assistantGet<Entry[]>(entriesPaths.list());

export async function accountsTool(args: unknown) {
  const text = optionalStringArg(args, "text")?.toLowerCase();
  const { accounts } = await loadChartForTools();
  if (text === undefined) return accounts;
  return accounts.filter((account) => account.number.includes(text) || account.name.toLowerCase().includes(text));
}

export async function searchEntriesTool(args: unknown, me: Me) {
  const from = optionalDateArg(args, "from");
  const to = optionalDateArg(args, "to");
  const account = optionalStringArg(args, "account");
  const limit = limitArg(args);
  const [entries, chart, scaleOf] = await Promise.all([readEntries(), loadChartForTools(), loadScaleOf()]);
  const words = parseJournalQuery(optionalStringArg(args, "text") ?? "");
  const context = { accountName: chart.nameOf, scaleOf, currency: accountingCurrency(me.tenant) };
  const found = entries
    .filter(
      (entry) =>
        (from === undefined || entry.date >= from) &&
        (to === undefined || entry.date <= to) &&
        (account === undefined || entry.postings.some((posting) => posting.account === account)) &&
        entryMatchesQuery(entry, words, context),
    )
    .sort(compareEntriesNewestFirst);
  const shown = Math.min(found.length, limit);
  return { found: found.length, shown, entries: found.slice(0, shown).map((entry) => entrySummary(entry, context)) };
}

export async function entryTool(args: unknown, me: Me) {
  const id = pathId(requiredStringArg(args, "id"), "accounting.entryUnknown");
  const [entry, attachments, chart, scaleOf] = await Promise.all([
    assistantGet<Entry>(entriesPaths.one(id)),
    assistantGet<Attachment[]>(entriesPaths.attachments(id)),
    loadChartForTools(),
    loadScaleOf(),
  ]);
  return {
    ...entrySummary(entry, { accountName: chart.nameOf, scaleOf, currency: accountingCurrency(me.tenant) }),
    files: attachments.map((file) => ({ name: file.name, type: file.type, size: file.size })),
  };
}

export async function accountLedgerTool(args: unknown, me: Me) {
  const account = requiredStringArg(args, "account");
  const from = optionalDateArg(args, "from");
  const to = optionalDateArg(args, "to");
  const unit = optionalStringArg(args, "unit") ?? accountingCurrency(me.tenant);
  const [entries, chart, scaleOf] = await Promise.all([readEntries(), loadChartForTools(), loadScaleOf()]);
  const name = chart.nameOf(account);
  if (!name) throw new AssistantToolError(`No account ${account} in the chart of accounts.`);
  const ledger = accountLedger(entries, account, unit, { from, to });
  const scale = scaleOf(unit);
  return {
    account,
    name,
    unit,
    from,
    to,
    before: amount(ledger.opening, scale),
    debit: amount(ledger.debit, scale),
    credit: amount(ledger.credit, scale),
    after: amount(ledger.closing, scale),
    otherUnits: ledger.units.filter((other) => other !== unit),
    lines: ledger.lines.map((line) => ({
      id: line.entry.id,
      number: line.entry.number,
      date: line.entry.date,
      description: line.entry.description,
      debit: nonZeroAmount(line.debit, scale),
      credit: nonZeroAmount(line.credit, scale),
      balance: amount(line.balance, scale),
      against: line.others,
    })),
  };
}
