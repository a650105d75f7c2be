import { writeFileSync } from "node:fs";
import { renderInvoicePdf } from "./apps/desktop/ui/billing/invoicePdf";
import { fixedTranslator } from "./apps/desktop/ui/i18n";
import { qrFixtures } from "./tests/support/qrFixtures";
for (const [name, f] of Object.entries(qrFixtures)) {
  const inv: any = { id: "x", status: "issued", customerId: "c", date: "2024-05-02", dueDate: "2024-06-01",
    lines: [{ description: "Oak table", quantity: 90000000000, unitPrice: f.amount, vatRate: 810, net: f.amount }],
    totals: { netTotal: f.amount, vatTotal: 0, grossTotal: f.amount, rounding: 0, vatByRate: [{ rate: 810, base: 9999999999999, amount: 99999999999 }] }, revision: 1,
    ...f.invoice, creditor: { ...f.invoice.creditor, phone: "+41 33 222 11 00 / +41 79 123 45 67 (Werkstatt und Büro)", email: "buchhaltung.und.rechnungswesen@genossenschaft-holzbau-berner-oberland.ch", website: "https://www.genossenschaft-holzbau-berner-oberland.ch", vatNumber: "CHE-123.456.789 MWST" } };
  const bytes = await renderInvoicePdf({ inv, t: fixedTranslator(f.language), loc: `${f.language}-CH`, home: "CH", vat: true });
  writeFileSync(`/tmp/billing-png/${name}.pdf`, bytes);
}
