// Invoices for the QR-bill tests, each with the payload written out by hand from the standard's
// element table. The IBANs and references are the published examples of the Swiss Payment
// Standards and of ISO 11649, so their check digits are known to be right.
import type { Language } from "../../apps/desktop/ui/i18n";
import type { QrInvoice } from "../../apps/desktop/ui/billing/qrBill";

export interface QrFixture {
  language: Language;
  invoice: QrInvoice & { number: string };
  title: string;
  amount: number;
  payload: string[];
}

const creditor = {
  name: "Alpen Holz AG",
  address: { street: "Seestrasse", houseNumber: "12", postalCode: "3600", city: "Thun", country: "CH" },
};

const customer = {
  name: "Rita Meier-Zürcher",
  address: { street: "Marktgasse", houseNumber: "4", postalCode: "8000", city: "Zürich", country: "CH" },
};

const creditorElements = ["S", "Alpen Holz AG", "Seestrasse", "12", "3600", "Thun", "CH"];
const debtorElements = ["S", "Rita Meier-Zürcher", "Marktgasse", "4", "8000", "Zürich", "CH"];
const empty7 = ["", "", "", "", "", "", ""];

export const qrFixtures = {
  qrReference: {
    language: "en",
    invoice: {
      number: "2024-017",
      currency: "CHF",
      creditor,
      customer,
      payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" },
    },
    title: "Invoice 2024-017",
    amount: 194975,
    payload: [
      "SPC", "0200", "1", "CH4431999123000889012",
      ...creditorElements, ...empty7,
      "1949.75", "CHF",
      ...debtorElements,
      "QRR", "210000000003139471430009017", "Invoice 2024-017", "EPD",
    ],
  },
  creditorReference: {
    language: "de",
    invoice: {
      number: "2024-018",
      currency: "EUR",
      creditor,
      customer,
      // Stored as typed, with blanks: the payload carries them without.
      payment: { iban: "CH93 0076 2011 6238 5295 7", referenceType: "SCOR", reference: "RF18 5390 0754 7034" },
    },
    title: "Rechnung 2024-018",
    amount: 5,
    payload: [
      "SPC", "0200", "1", "CH9300762011623852957",
      ...creditorElements, ...empty7,
      "0.05", "EUR",
      ...debtorElements,
      "SCOR", "RF18539007547034", "Rechnung 2024-018", "EPD",
    ],
  },
  noReference: {
    language: "fr",
    invoice: {
      number: "2024-019",
      currency: "CHF",
      creditor,
      customer,
      payment: { iban: "CH9300762011623852957", referenceType: "NON", reference: null },
    },
    title: "Facture 2024-019",
    amount: 1234567,
    payload: [
      "SPC", "0200", "1", "CH9300762011623852957",
      ...creditorElements, ...empty7,
      "12345.67", "CHF",
      ...debtorElements,
      "NON", "", "Facture 2024-019", "EPD",
    ],
  },
  debtorAbroad: {
    language: "en",
    invoice: {
      number: "2024-020 – Ωmega",
      currency: "EUR",
      creditor,
      customer: {
        name: "Müller & Söhne GmbH\tBerlin",
        address: { street: "Unter den Linden", houseNumber: "77", postalCode: "10117", city: "Berlin", country: "DE" },
      },
      payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" },
    },
    title: "Invoice 2024-020 – Ωmega",
    amount: 100000,
    payload: [
      "SPC", "0200", "1", "CH4431999123000889012",
      ...creditorElements, ...empty7,
      "1000.00", "EUR",
      "S", "Müller & Söhne GmbH Berlin", "Unter den Linden", "77", "10117", "Berlin", "DE",
      "QRR", "210000000003139471430009017", "Invoice 2024-020 . .mega", "EPD",
    ],
  },
  noDebtor: {
    language: "it",
    invoice: {
      number: "2024-021",
      currency: "CHF",
      creditor,
      customer: { name: "Walk-in customer", address: { city: "Thun" } },
      payment: { iban: "CH9300762011623852957", referenceType: "SCOR", reference: "RF18539007547034" },
    },
    title: "Fattura 2024-021",
    amount: 4210,
    payload: [
      "SPC", "0200", "1", "CH9300762011623852957",
      ...creditorElements, ...empty7,
      "42.10", "CHF",
      ...empty7,
      "SCOR", "RF18539007547034", "Fattura 2024-021", "EPD",
    ],
  },
} satisfies Record<string, QrFixture>;
