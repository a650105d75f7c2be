// The addresses of the billing screens, for links between them.

export const invoiceListPath = () => "/billing/invoices";
export const invoicePagePath = (id: string) => `/billing/invoices/${encodeURIComponent(id)}`;
export const invoiceEditPath = (id: string) => `${invoicePagePath(id)}/edit`;
export const newInvoicePath = () => `${invoiceListPath()}/new`;
export const newCreditNotePath = (creditFor: string) => `${newInvoicePath()}?creditFor=${encodeURIComponent(creditFor)}`;
export const recurringListPath = () => "/billing/recurring";
export const recurringPagePath = (id: string) => `${recurringListPath()}/${encodeURIComponent(id)}`;
export const newRecurringPath = () => `${recurringListPath()}/new`;
export const productsPath = () => "/billing/products";

/** The billing sub-navigation, in its order. */
export const billingNavigation: readonly { path: string; label: string }[] = [
  { path: invoiceListPath(), label: "billing.nav.invoices" },
  { path: recurringListPath(), label: "billing.nav.recurring" },
  { path: productsPath(), label: "billing.nav.products" },
];
