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

// As long as the standard allows: names and streets of 70 characters, a town of 35, a house
// number that the payload cuts to 16 characters (and the blank the cut ends on).
const longCreditor = {
  name: "Genossenschaft für Holzbau, Zimmerei und Innenausbaus, Berner Oberland",
  address: {
    street: "Oberer Hauptstrassenabschnitt zwischen Kirchgasse und Alter Brücke Ost",
    houseNumber: "123a-125c/Block Nord",
    postalCode: "3812",
    city: "Wilderswil bei Interlaken Oberdorfs",
    country: "CH",
  },
};

const longCustomer = {
  name: "Ristorante Albergo Dell’Acqua dei Fratelli Bernasconi-Wüthrich e Figli",
  address: {
    street: "Via della Chiesa Vecchia di Santa Maria delle Grazie e di San Bernardo",
    houseNumber: "14",
    postalCode: "6614",
    city: "Brissago-Valmara sul Lago Maggiore",
    country: "CH",
  },
};

const longCreditorElements = [
  "S",
  "Genossenschaft für Holzbau, Zimmerei und Innenausbaus, Berner Oberland",
  "Oberer Hauptstrassenabschnitt zwischen Kirchgasse und Alter Brücke Ost",
  "123a-125c/Block",
  "3812",
  "Wilderswil bei Interlaken Oberdorfs",
  "CH",
];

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
      "SPC",
      "0200",
      "1",
      "CH4431999123000889012",
      ...creditorElements,
      ...empty7,
      "1949.75",
      "CHF",
      ...debtorElements,
      "QRR",
      "210000000003139471430009017",
      "Invoice 2024-017",
      "EPD",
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
      "SPC",
      "0200",
      "1",
      "CH9300762011623852957",
      ...creditorElements,
      ...empty7,
      "0.05",
      "EUR",
      ...debtorElements,
      "SCOR",
      "RF18539007547034",
      "Rechnung 2024-018",
      "EPD",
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
      "SPC",
      "0200",
      "1",
      "CH9300762011623852957",
      ...creditorElements,
      ...empty7,
      "12345.67",
      "CHF",
      ...debtorElements,
      "NON",
      "",
      "Facture 2024-019",
      "EPD",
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
      "SPC",
      "0200",
      "1",
      "CH4431999123000889012",
      ...creditorElements,
      ...empty7,
      "1000.00",
      "EUR",
      "S",
      "Müller & Söhne GmbH Berlin",
      "Unter den Linden",
      "77",
      "10117",
      "Berlin",
      "DE",
      "QRR",
      "210000000003139471430009017",
      "Invoice 2024-020 - .mega",
      "EPD",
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
      "SPC",
      "0200",
      "1",
      "CH9300762011623852957",
      ...creditorElements,
      ...empty7,
      "42.10",
      "CHF",
      ...empty7,
      "SCOR",
      "RF18539007547034",
      "Fattura 2024-021",
      "EPD",
    ],
  },
  longTexts: {
    language: "de",
    invoice: {
      number: "2024-022",
      currency: "CHF",
      creditor: longCreditor,
      customer: longCustomer,
      payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" },
    },
    title: "Rechnung 2024-022",
    amount: 99_999_999_999,
    payload: [
      "SPC",
      "0200",
      "1",
      "CH4431999123000889012",
      ...longCreditorElements,
      ...empty7,
      "999999999.99",
      "CHF",
      "S",
      "Ristorante Albergo Dell'Acqua dei Fratelli Bernasconi-Wüthrich e Figli",
      "Via della Chiesa Vecchia di Santa Maria delle Grazie e di San Bernardo",
      "14",
      "6614",
      "Brissago-Valmara sul Lago Maggiore",
      "CH",
      "QRR",
      "210000000003139471430009017",
      "Rechnung 2024-022",
      "EPD",
    ],
  },
  longTextsNoDebtor: {
    language: "fr",
    invoice: {
      number: "2024-023",
      currency: "EUR",
      creditor: longCreditor,
      customer: { name: longCustomer.name, address: { street: longCustomer.address.street, country: "CH" } },
      payment: { iban: "CH9300762011623852957", referenceType: "SCOR", reference: "RF18539007547034" },
    },
    title: "Facture 2024-023",
    amount: 123456789,
    payload: [
      "SPC",
      "0200",
      "1",
      "CH9300762011623852957",
      ...longCreditorElements,
      ...empty7,
      "1234567.89",
      "EUR",
      ...empty7,
      "SCOR",
      "RF18539007547034",
      "Facture 2024-023",
      "EPD",
    ],
  },
  qrIbanNoDebtor: {
    language: "en",
    invoice: {
      number: "2024-024",
      currency: "CHF",
      creditor,
      customer: { name: "Cash sale", address: null },
      payment: { iban: "CH4431999123000889012", referenceType: "QRR", reference: "210000000003139471430009017" },
    },
    title: "Invoice 2024-024",
    amount: 8990,
    payload: [
      "SPC",
      "0200",
      "1",
      "CH4431999123000889012",
      ...creditorElements,
      ...empty7,
      "89.90",
      "CHF",
      ...empty7,
      "QRR",
      "210000000003139471430009017",
      "Invoice 2024-024",
      "EPD",
    ],
  },
  lowerCaseIban: {
    language: "it",
    invoice: {
      number: "2024-025",
      currency: "CHF",
      creditor,
      customer: {
        name: "Bar Dell’Acqua",
        address: { street: "Piazza Grande", houseNumber: "3", postalCode: "6600", city: "Locarno", country: "CH" },
      },
      // Kept as once typed in the settings: lower case, in blocks.
      payment: { iban: "ch93 0076 2011 6238 5295 7", referenceType: "SCOR", reference: "RF18539007547034" },
    },
    title: "Fattura 2024-025",
    amount: 15040,
    payload: [
      "SPC",
      "0200",
      "1",
      "CH9300762011623852957",
      ...creditorElements,
      ...empty7,
      "150.40",
      "CHF",
      "S",
      "Bar Dell'Acqua",
      "Piazza Grande",
      "3",
      "6600",
      "Locarno",
      "CH",
      "SCOR",
      "RF18539007547034",
      "Fattura 2024-025",
      "EPD",
    ],
  },
} satisfies Record<string, QrFixture>;
