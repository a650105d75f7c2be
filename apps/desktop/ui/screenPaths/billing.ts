// The addresses of the billing screens, for links between them and from the other modules.

export const invoiceListPath = () => "/billing/invoices";
export const invoicePagePath = (id: string) => `/billing/invoices/${encodeURIComponent(id)}`;
export const invoiceEditPath = (id: string) => `${invoicePagePath(id)}/edit`;
export const newInvoicePath = () => `${invoiceListPath()}/new`;
export const newCreditNotePath = (creditFor: string) =>
  `${newInvoicePath()}?creditFor=${encodeURIComponent(creditFor)}`;
export const newInvoiceForCustomerPath = (customerId: string) =>
  `${newInvoicePath()}?customer=${encodeURIComponent(customerId)}`;
export const recurringListPath = () => "/billing/recurring";
export const recurringPagePath = (id: string) => `${recurringListPath()}/${encodeURIComponent(id)}`;
export const newRecurringPath = () => `${recurringListPath()}/new`;
export const productsPath = () => "/billing/products";
