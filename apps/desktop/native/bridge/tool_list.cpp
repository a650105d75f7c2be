/*
 * Holds the tool list as JSON text inside the program and turns it into a json value on request.
 * The text is a raw string that ends only at its closing mark with the word json, so quotes,
 * brackets and apostrophes in the descriptions need no escaping. The descriptions also tell the
 * client how the tools fit together: the ids that search_entries and search_contacts give are the
 * input of entry and contact. The schemas state what a call may contain, such as a limit from 1 to
 * 200 with 50 as default, but nothing here checks a call against them.
 */
#include "bridge/tool_list.h"

#include <string_view>

namespace vantorix {
namespace {

// The one list of the tools: the web application's tool handlers and the MCP tests are checked
// against this raw JSON, which they read from this file.
constexpr std::string_view kToolList = R"json([
  {
    "name": "company",
    "description": "The company (tenant) the signed-in user works for, its currencies, the modules the user may read, and today's date. Call it first: the other tools' amounts are in these currencies.",
    "inputSchema": {"type": "object", "properties": {}, "additionalProperties": false}
  },
  {
    "name": "accounts",
    "description": "The chart of accounts: number, name, type (asset, liability, equity, income, expense, closing), whether it is a group (a heading, never posted to), its parent group, its role (bank, debtors, creditors…).",
    "inputSchema": {
      "type": "object",
      "properties": {
        "text": {"type": "string", "description": "Only the accounts whose number or name contains this text"}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "search_entries",
    "description": "Journal entries, newest first, with their lines (account, debit, credit, unit). Every word of `text` must match: the description, an account's number or name, the entry's number, an amount (1500, 1'500.50) or a date (12.03.2026, 2026-03-12) or month (03.2026).",
    "inputSchema": {
      "type": "object",
      "properties": {
        "text": {"type": "string"},
        "account": {"type": "string", "description": "Only entries with a line on this account number"},
        "from": {"type": "string", "format": "date", "description": "YYYY-MM-DD, included"},
        "to": {"type": "string", "format": "date", "description": "YYYY-MM-DD, included"},
        "limit": {"type": "integer", "minimum": 1, "maximum": 200, "default": 50}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "entry",
    "description": "One journal entry by id (as search_entries gives it), with its lines and its supporting files (name, type, size).",
    "inputSchema": {
      "type": "object",
      "properties": {"id": {"type": "string"}},
      "required": ["id"],
      "additionalProperties": false
    }
  },
  {
    "name": "account_ledger",
    "description": "One account's movements over a period, oldest first: each entry's debit, credit and running balance, with the balance before the period and at its end. Debit-positive balances.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "account": {"type": "string", "description": "The account's number"},
        "from": {"type": "string", "format": "date"},
        "to": {"type": "string", "format": "date"},
        "unit": {"type": "string", "description": "A currency or unit the account moves in; by default the accounting currency"}
      },
      "required": ["account"],
      "additionalProperties": false
    }
  },
  {
    "name": "trial_balance",
    "description": "Debit, credit and balance of every account over a period (debit-positive), per currency or unit, with the value in the accounting currency.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "from": {"type": "string", "format": "date"},
        "to": {"type": "string", "format": "date"}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "balance_sheet",
    "description": "The balance sheet at a day, by group, valued in the accounting currency. Values are debit-positive: assets positive, liabilities and equity negative.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "at": {"type": "string", "format": "date", "description": "By default today"}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "income_statement",
    "description": "Income and expenses over a period, by group, valued in the accounting currency. Values are debit-positive: expenses positive, income negative; a negative result is a profit.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "from": {"type": "string", "format": "date", "description": "By default the 1st of January of `to`'s year"},
        "to": {"type": "string", "format": "date", "description": "By default today"}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "search_contacts",
    "description": "Contacts (companies and persons) whose name, number, email, phone, city or business number contains every word of `text`: number, name, email, phone, city, id.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "text": {"type": "string"},
        "limit": {"type": "integer", "minimum": 1, "maximum": 200, "default": 50}
      },
      "additionalProperties": false
    }
  },
  {
    "name": "contact",
    "description": "One contact by id (as search_contacts gives it), with its addresses, emails, phones and business numbers.",
    "inputSchema": {
      "type": "object",
      "properties": {"id": {"type": "string"}},
      "required": ["id"],
      "additionalProperties": false
    }
  },
  {
    "name": "invoices",
    "description": "Invoices, newest first: number, status (draft or issued), date, due date, customer, totals; with `id`, one invoice with its lines.",
    "inputSchema": {
      "type": "object",
      "properties": {
        "id": {"type": "string", "description": "One invoice, with its lines"},
        "customerId": {"type": "string", "description": "Only this contact's invoices"},
        "status": {"type": "string", "enum": ["draft", "issued"]},
        "limit": {"type": "integer", "minimum": 1, "maximum": 200, "default": 50}
      },
      "additionalProperties": false
    }
  }
])json";

}  // namespace

// Each call parses the text anew, so the caller gets a value of its own and may change it without
// affecting later calls. The array keeps the order of the text, with company first, while the
// members of each object come out sorted by key: description, inputSchema, name. The compiler does
// not look inside the string, so a slip such as a missing comma still builds and appears only
// here, as the parse_error exception that parse throws by default.
nlohmann::json tool_definitions() { return nlohmann::json::parse(kToolList); }

}  // namespace vantorix
