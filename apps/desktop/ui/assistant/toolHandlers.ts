// The eleven tools an outside assistant may call, by the names of the MCP server's tool list.
import type { Me } from "../records/types";
import { companyTool } from "./companyTool";
import { contactTool, searchContactsTool } from "./contactTools";
import { invoicesTool } from "./invoiceTools";
import { accountLedgerTool, accountsTool, entryTool, searchEntriesTool } from "./journalTools";
import { balanceSheetTool, incomeStatementTool, trialBalanceTool } from "./reportTools";

/** Reads with the signed-in user's rights and answers the tool's result value. */
export type ToolHandler = (args: unknown, me: Me) => Promise<unknown>;

export const assistantToolHandlers: Readonly<Record<string, ToolHandler>> = {
  company: companyTool,
  accounts: accountsTool,
  search_entries: searchEntriesTool,
  entry: entryTool,
  account_ledger: accountLedgerTool,
  trial_balance: trialBalanceTool,
  balance_sheet: balanceSheetTool,
  income_statement: incomeStatementTool,
  search_contacts: searchContactsTool,
  contact: contactTool,
  invoices: invoicesTool,
};
