// The routes of the signed-in application. A failing screen is replaced by the error screen
// inside the frame; a failure of the frame itself by the error screen alone.
import { createBrowserRouter, Outlet, type RouteObject } from "react-router";
import { AccountLedgerPage } from "./accounting/AccountLedgerPage";
import { BalanceSheetPage } from "./accounting/BalanceSheetPage";
import { ChartOfAccountsPage } from "./accounting/ChartOfAccountsPage";
import { FiscalYearsPage } from "./accounting/FiscalYearsPage";
import { IncomeStatementPage } from "./accounting/IncomeStatementPage";
import { JournalPage } from "./accounting/JournalPage";
import { ManualEntryPage } from "./accounting/ManualEntryPage";
import { PostingsPage } from "./accounting/PostingsPage";
import { TrialBalancePage } from "./accounting/TrialBalancePage";
import { UnitsPage } from "./accounting/UnitsPage";
import { BankPage } from "./accounting/bank/BankPage";
import { ReconcilePage } from "./accounting/bank/ReconcilePage";
import { VatReturnPage } from "./accounting/VatReturnPage";
import { BexioImportPage } from "./bexio/BexioImportPage";
import { InvoiceDetailPage } from "./billing/InvoiceDetailPage";
import { InvoiceEditor } from "./billing/InvoiceEditor";
import { InvoiceListPage } from "./billing/InvoiceListPage";
import { ProductsPage } from "./billing/ProductsPage";
import { RecurringEditor } from "./billing/RecurringEditor";
import { RecurringListPage } from "./billing/RecurringListPage";
import { ContactDetailPage } from "./crm/ContactDetailPage";
import { ContactForm } from "./crm/ContactForm";
import { ContactImportPage } from "./crm/ContactImportPage";
import { ContactListPage } from "./crm/ContactListPage";
import { CrmListsPage } from "./crm/CrmListsPage";
import { HomePage } from "./home/HomePage";
import { Layout } from "./Layout";
import { ModuleGuard } from "./modules";
import { RouteError } from "./RouteError";
import { SettingsPage } from "./settings/SettingsPage";

/** Screens join the table, a module's under its guard, as they are built. */
const screens: RouteObject[] = [
  { index: true, element: <HomePage /> },
  {
    path: "crm",
    element: (
      <ModuleGuard module="crm">
        <Outlet />
      </ModuleGuard>
    ),
    children: [
      { path: "contacts", element: <ContactListPage /> },
      { path: "contacts/new", element: <ContactForm /> },
      { path: "contacts/import", element: <ContactImportPage /> },
      { path: "contacts/:id", element: <ContactDetailPage /> },
      { path: "contacts/:id/edit", element: <ContactForm /> },
      { path: "lists", element: <CrmListsPage /> },
    ],
  },
  {
    path: "billing",
    element: (
      <ModuleGuard module="billing">
        <Outlet />
      </ModuleGuard>
    ),
    children: [
      { path: "invoices", element: <InvoiceListPage /> },
      { path: "invoices/new", element: <InvoiceEditor /> },
      { path: "invoices/:id", element: <InvoiceDetailPage /> },
      { path: "invoices/:id/edit", element: <InvoiceEditor /> },
      { path: "products", element: <ProductsPage /> },
      { path: "recurring", element: <RecurringListPage /> },
      { path: "recurring/new", element: <RecurringEditor /> },
      { path: "recurring/:id", element: <RecurringEditor /> },
    ],
  },
  {
    path: "accounting",
    element: (
      <ModuleGuard module="accounting">
        <Outlet />
      </ModuleGuard>
    ),
    children: [
      { path: "chart", element: <ChartOfAccountsPage /> },
      { path: "fiscal-years", element: <FiscalYearsPage /> },
      { path: "journal", element: <JournalPage /> },
      { path: "journal/new", element: <ManualEntryPage /> },
      { path: "ledger/:account", element: <AccountLedgerPage /> },
      { path: "postings", element: <PostingsPage /> },
      { path: "trial-balance", element: <TrialBalancePage /> },
      { path: "balance-sheet", element: <BalanceSheetPage /> },
      { path: "income-statement", element: <IncomeStatementPage /> },
      { path: "units", element: <UnitsPage /> },
      { path: "bank", element: <BankPage /> },
      { path: "bank/:iban", element: <ReconcilePage /> },
      { path: "vat", element: <VatReturnPage /> },
    ],
  },
  { path: "settings", element: <SettingsPage /> },
  { path: "settings/bexio", element: <BexioImportPage /> },
];

/** The frame around the given screens, with the error screen for any other path. */
export function frameRoutes(routed: RouteObject[]): RouteObject[] {
  return [
    {
      path: "/",
      element: <Layout />,
      errorElement: <RouteError />,
      children: [
        { errorElement: <RouteError />, children: [...routed, { path: "*", element: <RouteError notFound /> }] },
      ],
    },
  ];
}

export function createAppRouter() {
  return createBrowserRouter(frameRoutes(screens));
}
