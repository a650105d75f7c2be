import { describe, expect, it } from "vitest";
import * as p from "./paths";

// A value that would change the path if it reached it unencoded.
const v = "../x y/#?&=%";
const enc = encodeURIComponent(v);

/** Every method and path pair of the service that the web application uses. */
const rows: [method: string, template: string, built: string][] = [
  // core
  ["GET", "/core/me", p.mePath()],
  ["GET", "/core/users", p.usersPaths.list()],
  ["POST", "/core/users", p.usersPaths.list()],
  ["PUT", "/core/users/{userId}", p.usersPaths.one(v)],
  ["POST", "/core/users/{userId}/invite", p.usersPaths.invite(v)],
  ["POST", "/core/users/{userId}/disable", p.usersPaths.disable(v)],
  ["POST", "/core/users/{userId}/enable", p.usersPaths.enable(v)],
  ["PUT", "/core/tenant/settings", p.tenantSettingsPath()],
  ["GET", "/core/tenant/logo", p.tenantLogoPath()],
  ["PUT", "/core/tenant/logo", p.tenantLogoPath()],
  ["DELETE", "/core/tenant/logo", p.tenantLogoPath()],
  ["POST", "/core/locks", p.locksPath()],
  // crm
  ["GET", "/crm/contacts", p.contactsPaths.list()],
  ["POST", "/crm/contacts", p.contactsPaths.list()],
  ["GET", "/crm/contacts/{id}", p.contactsPaths.one(v)],
  ["PUT", "/crm/contacts/{id}", p.contactsPaths.one(v)],
  ["DELETE", "/crm/contacts/{id}", p.contactsPaths.one(v)],
  ["POST", "/crm/contacts/{id}/restore", p.contactsPaths.restore(v)],
  ["POST", "/crm/contacts/{id}/erase", p.contactsPaths.erase(v)],
  ["GET", "/crm/relations", p.relationsPaths.list()],
  ["POST", "/crm/relations", p.relationsPaths.list()],
  ["DELETE", "/crm/relations/{id}", p.relationsPaths.one(v)],
  ["GET", "/crm/relation-types", p.relationTypesPaths.list()],
  ["POST", "/crm/relation-types", p.relationTypesPaths.list()],
  ["PUT", "/crm/relation-types/{id}", p.relationTypesPaths.one(v)],
  ["DELETE", "/crm/relation-types/{id}", p.relationTypesPaths.one(v)],
  ["GET", "/crm/activities", p.activitiesPaths.list()],
  ...(["groups", "industries", "salutations", "titles"] as const).flatMap((list): [string, string, string][] => [
    ["GET", `/crm/${list}`, p.lookupListPaths(list).list()],
    ["POST", `/crm/${list}`, p.lookupListPaths(list).list()],
    ["PUT", `/crm/${list}/{id}`, p.lookupListPaths(list).one(v)],
    ["DELETE", `/crm/${list}/{id}`, p.lookupListPaths(list).one(v)],
  ]),
  // billing
  ["GET", "/billing/invoices", p.invoicesPaths.list()],
  ["POST", "/billing/invoices", p.invoicesPaths.list()],
  ["GET", "/billing/invoices/{id}", p.invoicesPaths.one(v)],
  ["PUT", "/billing/invoices/{id}", p.invoicesPaths.one(v)],
  ["DELETE", "/billing/invoices/{id}", p.invoicesPaths.one(v)],
  ["POST", "/billing/invoices/{id}/issue", p.invoicesPaths.issue(v)],
  ["POST", "/billing/invoices/{id}/restore", p.invoicesPaths.restore(v)],
  ["POST", "/billing/invoices/{id}/send", p.invoicesPaths.send(v)],
  ["POST", "/billing/invoices/{id}/reminders", p.invoicesPaths.reminders(v)],
  ["POST", "/billing/invoices/{id}/payments", p.invoicesPaths.payments(v)],
  ["GET", "/billing/payments", p.paymentsPaths.list()],
  ["DELETE", "/billing/payments/{id}", p.paymentsPaths.one(v)],
  ["GET", "/billing/products", p.productsPaths.list()],
  ["POST", "/billing/products", p.productsPaths.list()],
  ["PUT", "/billing/products/{id}", p.productsPaths.one(v)],
  ["DELETE", "/billing/products/{id}", p.productsPaths.one(v)],
  ["POST", "/billing/products/{id}/restore", p.productsPaths.restore(v)],
  ["GET", "/billing/recurring", p.recurringPaths.list()],
  ["POST", "/billing/recurring", p.recurringPaths.list()],
  ["GET", "/billing/recurring/due", p.recurringPaths.due()],
  ["GET", "/billing/recurring/{id}", p.recurringPaths.one(v)],
  ["PUT", "/billing/recurring/{id}", p.recurringPaths.one(v)],
  ["DELETE", "/billing/recurring/{id}", p.recurringPaths.one(v)],
  ["POST", "/billing/recurring/{id}/restore", p.recurringPaths.restore(v)],
  ["POST", "/billing/recurring/{id}/generate", p.recurringPaths.generate(v)],
  // accounting
  ["GET", "/accounting/accounts", p.accountsPaths.list()],
  ["POST", "/accounting/accounts", p.accountsPaths.list()],
  ["PUT", "/accounting/accounts/{id}", p.accountsPaths.one(v)],
  ["DELETE", "/accounting/accounts/{id}", p.accountsPaths.one(v)],
  ["POST", "/accounting/accounts/{id}/restore", p.accountsPaths.restore(v)],
  ["POST", "/accounting/accounts/template?language={language}", p.accountsPaths.template(v)],
  ["POST", "/accounting/accounts/import", p.accountsPaths.import()],
  ["GET", "/accounting/entries", p.entriesPaths.list()],
  ["POST", "/accounting/entries", p.entriesPaths.list()],
  ["GET", "/accounting/entries/{id}", p.entriesPaths.one(v)],
  ["POST", "/accounting/entries/{id}/reverse", p.entriesPaths.reverse(v)],
  ["GET", "/accounting/entries/{id}/attachments", p.entriesPaths.attachments(v)],
  ["POST", "/accounting/entries/{id}/attachments", p.entriesPaths.attachments(v)],
  ["DELETE", "/accounting/entries/{id}/attachments/{sha256}", p.entriesPaths.attachment(v, v)],
  ["GET", "/accounting/attachments", p.attachmentsPath()],
  ["POST", "/accounting/files", p.filesPaths.register()],
  ["GET", "/accounting/files/{sha256}", p.filesPaths.one(v)],
  ["GET", "/accounting/fiscal-years", p.fiscalYearsPaths.list()],
  ["POST", "/accounting/fiscal-years", p.fiscalYearsPaths.list()],
  ["POST", "/accounting/fiscal-years/{start}/close", p.fiscalYearsPaths.close(v)],
  ["POST", "/accounting/fiscal-years/{start}/reopen", p.fiscalYearsPaths.reopen(v)],
  ["GET", "/accounting/fiscal-years/{start}/closing", p.fiscalYearsPaths.closing(v)],
  ["GET", "/accounting/currencies", p.currenciesPath()],
  ["GET", "/accounting/units", p.unitsPaths.list()],
  ["POST", "/accounting/units", p.unitsPaths.list()],
  ["DELETE", "/accounting/units/{id}", p.unitsPaths.one(v)],
  ["POST", "/accounting/units/{id}/restore", p.unitsPaths.restore(v)],
  ["GET", "/accounting/prices", p.pricesPaths.list()],
  ["GET", "/accounting/prices/{unit}/{date}", p.pricesPaths.one(v, v)],
  ["PUT", "/accounting/prices/{unit}/{date}", p.pricesPaths.one(v, v)],
  ["DELETE", "/accounting/prices/{unit}/{date}", p.pricesPaths.one(v, v)],
  ["GET", "/accounting/trial-balance", p.trialBalancePath()],
  ["GET", "/accounting/reports/balance-sheet", p.balanceSheetPath()],
  ["GET", "/accounting/reports/income-statement", p.incomeStatementPath()],
  ["GET", "/accounting/postings", p.postingsPaths.invoices()],
  ["GET", "/accounting/postings/payments", p.postingsPaths.payments()],
  ["POST", "/accounting/postings/invoices/{id}", p.postingsPaths.retryInvoice(v)],
  ["POST", "/accounting/postings/payments/{id}", p.postingsPaths.retryPayment(v)],
  ["GET", "/accounting/bank-accounts", p.bankAccountsPaths.list()],
  ["PUT", "/accounting/bank-accounts/{iban}", p.bankAccountsPaths.one(v)],
  ["PUT", "/accounting/bank-accounts/{iban}/reconciled-until", p.bankAccountsPaths.reconciledUntil(v)],
  ["GET", "/accounting/bank-statements", p.bankStatementsPath()],
  ["POST", "/accounting/bank-statements", p.bankStatementsPath()],
  ["GET", "/accounting/bank-matches", p.bankMatchesPaths.list()],
  ["POST", "/accounting/bank-matches", p.bankMatchesPaths.list()],
  ["DELETE", "/accounting/bank-matches?iban={iban}&transaction={transaction}", p.bankMatchesPaths.remove(v, v)],
  ["GET", "/accounting/vat/return?from={from}&to={to}", p.vatReturnPath(v, v)],
  ["GET", "/accounting/vat/returns", p.vatReturnsPaths.list()],
  ["POST", "/accounting/vat/returns", p.vatReturnsPaths.list()],
  ["POST", "/accounting/vat/returns/{from}/reopen", p.vatReturnsPaths.reopen(v)],
];

describe("resource paths", () => {
  it("covers every method and path pair once", () => {
    const pairs = rows.map(([method, template]) => `${method} ${template}`);
    expect(new Set(pairs).size).toBe(pairs.length);
    expect(pairs).toHaveLength(118);
  });

  it.each(rows)("%s %s puts every value in encoded", (_method, template, built) => {
    expect(built).toBe(template.replace(/\{[A-Za-z0-9]+\}/g, enc));
    expect(
      decodeURI(built.split("?")[0])
        .split("/")
        .filter((part) => part === ".."),
    ).toEqual([]);
  });

  it.each([
    ["contacts", p.contactsPaths.list({ deleted: true }), "/crm/contacts?deleted=true"],
    ["invoices", p.invoicesPaths.list({ deleted: true }), "/billing/invoices?deleted=true"],
    ["recurring", p.recurringPaths.list({ deleted: true }), "/billing/recurring?deleted=true"],
    ["payments", p.paymentsPaths.list({ deleted: true }), "/billing/payments?deleted=true"],
    ["products", p.productsPaths.list({ deleted: true }), "/billing/products?deleted=true"],
    ["accounts", p.accountsPaths.list({ deleted: true }), "/accounting/accounts?deleted=true"],
    ["units", p.unitsPaths.list({ deleted: true }), "/accounting/units?deleted=true"],
    ["prices", p.pricesPaths.list({ deleted: true }), "/accounting/prices?deleted=true"],
    ["contacts, live ones", p.contactsPaths.list({ deleted: false }), "/crm/contacts"],
  ])("asks the deleted %s", (_name, built, expected) => {
    expect(built).toBe(expected);
  });

  it.each([
    ["relations of a contact", p.relationsPaths.list("c 1"), "/crm/relations?contactId=c%201"],
    ["activities of a contact", p.activitiesPaths.list("c&1"), "/crm/activities?contactId=c%261"],
    [
      "statements of an IBAN with blanks",
      p.bankStatementsPath("CH93 0076 2011"),
      "/accounting/bank-statements?iban=CH93%200076%202011",
    ],
    [
      "a valued trial balance",
      p.trialBalancePath({ from: "2024-01-01", to: "2024-12-31", valuedIn: "CHF", valuation: "booked" }),
      "/accounting/trial-balance?from=2024-01-01&to=2024-12-31&valuedIn=CHF&valuation=booked",
    ],
    [
      "a valuation without valuedIn is left out",
      p.trialBalancePath({ to: "2024-12-31", valuation: "closing" }),
      "/accounting/trial-balance?to=2024-12-31",
    ],
    [
      "a balance sheet",
      p.balanceSheetPath({ at: "2024-12-31", valuedIn: "CHF", valuation: "closing" }),
      "/accounting/reports/balance-sheet?at=2024-12-31&valuedIn=CHF&valuation=closing",
    ],
    [
      "an income statement",
      p.incomeStatementPath({ from: "2024-01-01", to: "2024-06-30" }),
      "/accounting/reports/income-statement?from=2024-01-01&to=2024-06-30",
    ],
    [
      "an IBAN with blanks in a path",
      p.bankAccountsPaths.one("CH93 0076 2011 6238 5295 7"),
      "/accounting/bank-accounts/CH93%200076%202011%206238%205295%207",
    ],
  ])("builds %s", (_name, built, expected) => {
    expect(built).toBe(expected);
  });
});
