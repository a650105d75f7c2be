import { renderInvoicePdf } from "./apps/desktop/ui/billing/invoicePdf";
import { fixedTranslator } from "./apps/desktop/ui/i18n";
const invoice: any = { id: "bench", status: "issued", number: "2024-017", customerId: "c1", date: "2024-05-02", dueDate: "2024-06-01", currency: "CHF",
  creditor: { name: "Alpen Holz AG", address: { street: "Seestrasse", houseNumber: "12", postalCode: "3600", city: "Thun", country: "CH" }, phone: "033 222 11 00", vatNumber: "CHE-123.456.789 MWST" },
  customer: { number: 1017, name: "Rita Meier-Zürcher", address: { street: "Marktgasse", houseNumber: "4", postalCode: "8000", city: "Zürich", country: "CH" } },
  lines: [ { description: "Oak table, solid, oiled", quantity: 1, unitPrice: 120000, vatRate: 810, net: 120000 }, { description: "Chairs", quantity: 4, unitPrice: 15000, vatRate: 810, net: 60000 } ],
  totals: { netTotal: 180000, vatTotal: 14580, grossTotal: 194580, rounding: 0, vatByRate: [{ rate: 810, base: 180000, amount: 14580 }] },
  payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" }, revision: 1 };
const t = fixedTranslator("en");
for (let i = 0; i < 5; i++) await renderInvoicePdf({ inv: invoice, t, loc: "en-CH", home: "CH", vat: true });
const start = performance.now();
for (let i = 0; i < 300; i++) await renderInvoicePdf({ inv: invoice, t, loc: "en-CH", home: "CH", vat: true });
console.log(((performance.now() - start) / 300).toFixed(2), "ms");
