// A small bexio company in bexio's own field layout: Muster Treuhand AG, a fiduciary in Zurich
// keeping its books in CHF with one euro bank account. Its chart has groups; its journal holds
// two fiscal years (2025 and 2026), each opened on 1 January against 9100, with invoices, client
// payments, supplier bills, bank transactions, a compound manual entry, a euro invoice paid in
// euro with its exchange difference and the year-end revaluation of the euro account; and a few
// supporting files (PDF, JPEG, PNG), one used by two invoices.
import { deflateSync } from "node:zlib";

export const FIXTURE_TOKEN = "bexio-fixture-token";

export const companyProfile = [
  { id: 1, name: "Muster Treuhand AG", address: "Bahnhofstrasse 1", postcode: 8001, city: "Zürich", country_id: 1 },
];

const CHF = 1;
const EUR = 2;

/** account_type: 1 income, 2 expense, 3 asset, 4 liability, 5 closing. */
const account = (
  id: number,
  account_no: string,
  name: string,
  account_type: number,
  fibu_account_group_id: number,
) => ({
  id,
  uuid: `acc-${id}`,
  account_no,
  name,
  fibu_account_group_id,
  account_type,
  tax_id: null,
  is_active: true,
  is_locked: false,
});

const group = (id: number, account_no: string, name: string, parent_fibu_account_group_id: number | null) => ({
  id,
  uuid: `grp-${id}`,
  account_no,
  name,
  parent_fibu_account_group_id,
  is_active: true,
  is_locked: false,
});

const accounts = [
  account(11, "1000", "Kasse", 3, 2),
  account(12, "1020", "Bank ZKB", 3, 2),
  account(13, "1025", "Bank EUR", 3, 2),
  account(14, "1100", "Forderungen aus Lieferungen und Leistungen", 3, 2),
  account(15, "1170", "Vorsteuer MWST Material, Waren, DL", 3, 2),
  account(21, "2000", "Verbindlichkeiten aus Lieferungen und Leistungen", 4, 4),
  account(22, "2200", "Geschuldete MWST", 4, 4),
  account(23, "2800", "Aktienkapital", 4, 5),
  account(24, "2970", "Gewinnvortrag", 4, 5),
  account(31, "3400", "Dienstleistungsertrag", 1, 6),
  account(41, "4400", "Aufwand für bezogene Dienstleistungen", 2, 7),
  account(42, "6000", "Mietaufwand", 2, 7),
  account(43, "6500", "Büromaterial", 2, 7),
  account(44, "6960", "Kursdifferenzen", 2, 7),
  account(91, "9000", "Erfolgsrechnung", 5, 8),
  account(92, "9100", "Eröffnungsbilanz", 5, 8),
  account(93, "9101", "Schlussbilanz", 5, 8),
  account(94, "9200", "Jahresgewinn oder -verlust", 5, 8),
];

const groups = [
  group(1, "1", "Aktiven", null),
  group(2, "10", "Umlaufvermögen", 1),
  group(3, "2", "Passiven", null),
  group(4, "20", "Kurzfristiges Fremdkapital", 3),
  group(5, "28", "Eigenkapital", 3),
  group(6, "3", "Betriebsertrag aus Lieferungen und Leistungen", null),
  group(7, "4", "Betriebsaufwand", null),
  group(8, "9", "Abschluss", null),
];

interface LineOptions {
  ref?: [string, number];
  currency?: number;
  /** The amount in CHF of a line in another currency. */
  base?: number;
}

/** One line of bexio's journal: one debit account, one credit account, one amount. */
function line(
  id: number,
  date: string,
  debit: number,
  credit: number,
  amount: number,
  description: string,
  options: LineOptions = {},
) {
  const currency = options.currency ?? CHF;
  const base = options.base ?? amount;
  return {
    id,
    ref_id: options.ref?.[1] ?? null,
    ref_uuid: options.ref ? `ref-${options.ref[0]}-${options.ref[1]}` : null,
    ref_class: options.ref?.[0] ?? null,
    date: `${date}T00:00:00+00:00`,
    debit_account_id: debit,
    credit_account_id: credit,
    description,
    amount,
    currency_id: currency,
    currency_factor: currency === CHF ? 1 : Number((base / amount).toFixed(6)),
    base_currency_id: CHF,
    base_currency_amount: base,
  };
}

const invoiceRef = (id: number): [string, number] => ["KbInvoice", id];
const paymentRef = (id: number): [string, number] => ["KbClientAccountEntry", id];
const billRef = (id: number): [string, number] => ["KbBill", id];

const journal = [
  // 2025, the first year of the books: its opening stands as it is.
  line(1001, "2025-01-01", 12, 92, 45000, "Eröffnung Bank"),
  line(1002, "2025-01-01", 11, 92, 850, "Eröffnung Kasse"),
  line(1003, "2025-01-01", 13, 92, 8000, "Eröffnung Bank EUR", { currency: EUR, base: 7520 }),
  line(1004, "2025-01-01", 92, 23, 20000, "Eröffnung Aktienkapital"),
  line(1005, "2025-01-01", 92, 24, 33370, "Eröffnung Gewinnvortrag"),
  line(1010, "2025-02-14", 14, 31, 4200, "Buchführung Januar", { ref: invoiceRef(1) }),
  line(1011, "2025-02-14", 14, 22, 340.2, "MWST 8.1%", { ref: invoiceRef(1) }),
  line(1012, "2025-03-10", 12, 14, 4540.2, "Zahlung RE-2025-001", { ref: paymentRef(501) }),
  line(1020, "2025-03-31", 42, 21, 2400, "Miete April", { ref: billRef(301) }),
  line(1013, "2025-04-30", 14, 31, 2500, "Jahresabschluss 2024", { ref: invoiceRef(2) }),
  line(1014, "2025-04-30", 14, 22, 202.5, "MWST 8.1%", { ref: invoiceRef(2) }),
  line(1021, "2025-04-02", 21, 12, 2400, "Miete April"),
  line(1015, "2025-05-20", 12, 14, 2702.5, "Zahlung RE-2025-002", { ref: paymentRef(502) }),
  line(1022, "2025-06-05", 43, 21, 185, "Toner und Papier", { ref: billRef(302) }),
  // 8.1% of 185: bexio keeps the binary fraction, the import rounds it half away from zero.
  line(1023, "2025-06-05", 15, 21, 14.985, "Vorsteuer 8.1%", { ref: billRef(302) }),
  line(1030, "2025-09-15", 14, 31, 3000, "Beratung Lyon", { ref: invoiceRef(3), currency: EUR, base: 2820 }),
  line(1031, "2025-10-15", 13, 14, 3000, "Zahlung RE-2025-003", { ref: paymentRef(503), currency: EUR, base: 2790 }),
  line(1032, "2025-10-15", 44, 14, 30, "Kursdifferenz RE-2025-003", { ref: paymentRef(503) }),
  line(1040, "2025-11-28", 43, 11, 120, "Druckerpapier"),
  line(1041, "2025-11-28", 15, 11, 9.72, "Vorsteuer 8.1%"),
  line(1045, "2025-12-15", 43, 11, 0, "Storniert"),
  line(1046, "2025-12-20", 11, 12, -500, "Bareinzahlung"),
  line(1050, "2025-12-31", 44, 13, 150, "Bewertung Bank EUR 31.12."),
  // 2026: bexio opens the year with the balances carried over, the 2025 profit in 2970.
  line(2001, "2026-01-01", 11, 92, 220.28, "Eröffnung Kasse"),
  line(2002, "2026-01-01", 12, 92, 50342.7, "Eröffnung Bank"),
  line(2003, "2026-01-01", 13, 92, 11000, "Eröffnung Bank EUR", { currency: EUR, base: 10160 }),
  line(2004, "2026-01-01", 15, 92, 24.71, "Eröffnung Vorsteuer"),
  line(2005, "2026-01-01", 92, 21, 199.99, "Eröffnung Kreditoren"),
  line(2006, "2026-01-01", 92, 22, 542.7, "Eröffnung MWST"),
  line(2007, "2026-01-01", 92, 23, 20000, "Eröffnung Aktienkapital"),
  line(2008, "2026-01-01", 92, 24, 40005, "Eröffnung Gewinnvortrag"),
  line(2010, "2026-01-20", 14, 31, 3600, "Buchführung 2026, erste Rate", { ref: invoiceRef(4) }),
  line(2011, "2026-01-20", 14, 22, 291.6, "MWST 8.1%", { ref: invoiceRef(4) }),
  line(2012, "2026-01-20", 14, 31, 1200, "Lohnbuchhaltung Januar", { ref: invoiceRef(5) }),
  line(2013, "2026-01-20", 14, 22, 97.2, "MWST 8.1%", { ref: invoiceRef(5) }),
  line(2015, "2026-01-31", 21, 12, 199.99, "Zahlung Toner und Papier"),
  line(2014, "2026-02-10", 12, 14, 3891.6, "Zahlung RE-2026-001", { ref: paymentRef(504) }),
  line(2018, "2026-02-15", 31, 14, 200, "Gutschrift Lohnbuchhaltung", { ref: ["KbCreditVoucher", 701] }),
  line(2019, "2026-02-16", 22, 14, 16.2, "MWST 8.1% Gutschrift", { ref: ["KbCreditVoucher", 701] }),
  line(2016, "2026-02-27", 22, 15, 24.71, "Vorsteuer Q4/2025"),
  line(2017, "2026-02-27", 22, 12, 517.99, "MWST Q4/2025"),
  line(2020, "2026-03-05", 41, 13, 500, "Übersetzung, Agence Lyon", { currency: EUR, base: 468 }),
  line(2021, "2026-03-31", 42, 12, 2400, "Miete April"),
  line(2022, "2026-03-31", 43, 11, 19.900000000000002, "Briefmarken"),
];

/** A manual entry lists its journal lines (their ids are the journal's). */
function manualEntry(id: number, type: string, date: string, reference_nr: string, lineIds: number[]) {
  return {
    id,
    type,
    date,
    reference_nr,
    created_by_user_id: 1,
    edited_by_user_id: 1,
    entries: lineIds.map((lineId) => {
      const found = journal.find((candidate) => candidate.id === lineId)!;
      const { ref_id: _ref, ref_uuid: _uuid, ref_class: _class, ...fields } = found;
      return { ...fields, date, tax_id: null, tax_account_id: null, created_by_user_id: 1, edited_by_user_id: 1 };
    }),
    is_locked: false,
    locked_info: "",
  };
}

const manualEntries = [
  manualEntry(601, "banking_transaction", "2025-04-02", "BT-25-04", [1021]),
  manualEntry(602, "manual_compound_entry", "2025-11-28", "M-2025-11", [1040, 1041]),
  manualEntry(603, "manual_single_entry", "2025-12-20", "M-2025-12", [1046]),
  manualEntry(604, "manual_single_entry", "2025-12-31", "KB-2025", [1050]),
  manualEntry(611, "banking_transaction", "2026-01-31", "BT-26-01", [2015]),
  manualEntry(612, "manual_compound_entry", "2026-02-27", "MWST Q4/2025", [2016, 2017]),
  manualEntry(613, "manual_single_entry", "2026-03-05", "", [2020]),
  manualEntry(614, "banking_transaction", "2026-03-31", "BT-26-03", [2021]),
];

const invoice = (
  id: number,
  document_nr: string,
  title: string,
  contact_id: number,
  total: string,
  currency_id = CHF,
) => ({
  id,
  document_nr,
  title,
  contact_id,
  user_id: 1,
  currency_id,
  total,
  kb_item_status_id: 9,
  is_valid_from: `${document_nr.slice(3, 7)}-01-01`,
});

const invoices = [
  invoice(1, "RE-2025-001", "Buchführung Januar", 1, "4540.20"),
  invoice(2, "RE-2025-002", "Jahresabschluss 2024", 1, "2702.50"),
  invoice(3, "RE-2025-003", "Beratung Lyon", 2, "3000.00", EUR),
  invoice(4, "RE-2026-001", "Buchführung 2026, erste Rate", 1, "3891.60"),
  invoice(5, "RE-2026-002", "Lohnbuchhaltung Januar", 2, "1297.20"),
];

/** A one-page PDF whose text names the document. */
function pdfBytes(title: string): Buffer {
  const stream = `BT /F1 18 Tf 72 720 Td (${title}) Tj ET`;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let text = "%PDF-1.4\n";
  const offsets = objects.map((object, index) => {
    const offset = text.length;
    text += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`).join("")}`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, "latin1");
}

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >>> 1) ^ 0xedb88320 : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

/** A small grey PNG, as a scanner would give one. */
function pngBytes(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8); // 8-bit greyscale
  const rows = Buffer.concat(
    Array.from({ length: height }, (_, y) =>
      Buffer.from([0, ...Array.from({ length: width }, (_, x) => 160 + ((x + y) % 64))]),
    ),
  );
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A small baseline JPEG: a receipt's photograph, much reduced. */
const JPEG = Buffer.from(
  [
    "/9j/4AAQSkZJRgABAQAAAQABAAD/4gHYSUNDX1BST0ZJTEUAAQEAAAHIAAAAAAQwAABtbnRyUkdCIFhZWiAH4AABAAEAAAAAAABhY3NwAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAQAA9tYAAQAAAADTLQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAlkZXNjAAAA8AAAACRyWFlaAAABFAAAABRnWFlaAAABKAAAABRiWFlaAAABPAAAABR3dHB0AAABUAAAABRyVFJDAAABZAAAAChnVFJDAA",
    "ABZAAAAChiVFJDAAABZAAAAChjcHJ0AAABjAAAADxtbHVjAAAAAAAAAAEAAAAMZW5VUwAAAAgAAAAcAHMAUgBHAEJYWVogAAAAAAAAb6IAADj1",
    "AAADkFhZWiAAAAAAAABimQAAt4UAABjaWFlaIAAAAAAAACSgAAAPhAAAts9YWVogAAAAAAAA9tYAAQAAAADTLXBhcmEAAAAAAAQAAAACZmYAAP",
    "KnAAANWQAAE9AAAApbAAAAAAAAAABtbHVjAAAAAAAAAAEAAAAMZW5VUwAAACAAAAAcAEcAbwBvAGcAbABlACAASQBuAGMALgAgADIAMAAxADb/",
    "2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8tMC0oMCUoKSj/2wBDAQcHBwoIChMKCh",
    "MoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAARCAAgADADASIAAhEBAxEB/8QAFwABAQEB",
    "AAAAAAAAAAAAAAAAAAcFCP/EACMQAAAFAwQDAQAAAAAAAAAAAAABAgMGBAUSF1ST0xExQQf/xAAXAQEAAwAAAAAAAAAAAAAAAAAAAQID/8QAFx",
    "EBAQEBAAAAAAAAAAAAAAAAABEBIf/aAAwDAQACEQMRAD8A6XAY8uj9LKY9V2e4OPt0tThmphREssVpWXgzIy9pL4JxoBFt/e+ZrrGayvgJBoBF",
    "t/e+ZrrDQCLb+98zXWHBXwEg0Ai2/vfM11ijxGP0sWj1JZ7e4+5S02eCn1EazyWpZ+TIiL2o/gBLo/SymPVdnuDj7dLU4ZqYURLLFaVl4MyMva",
    "S+CcaARbf3vma6xXwCiQaARbf3vma6xrxH8gsEWkNJeLfWXRyqps8Evutmg8kKQfkiQR+lH9FIALpAAAQP/9k=",
  ].join(""),
  "base64",
);

interface FixtureFile {
  record: Record<string, unknown>;
  usage: unknown[];
  content?: Buffer;
}

function file(
  id: number,
  name: string,
  extension: string,
  mime_type: string,
  usage: unknown[],
  content: Buffer | undefined,
  size = content?.length ?? 0,
): FixtureFile {
  return {
    record: {
      id,
      uuid: `file-${id}`,
      name,
      size_in_bytes: size,
      extension,
      mime_type,
      uploader_email: "buchhaltung@muster-treuhand.example",
      user_id: 1,
      is_archived: false,
      source_id: 1,
      source_type: "web",
      is_referenced: usage.length > 0,
      created_at: "2026-01-05T09:00:00+00:00",
    },
    usage,
    content,
  };
}

const usageOf = (ref_class: string, id: number, document_nr: string, title = "") => ({
  ref_class,
  id,
  document_nr,
  title,
});

const fixtureFiles: FixtureFile[] = [
  file(
    5001,
    "RE-2025-001.pdf",
    "pdf",
    "application/pdf",
    [usageOf("invoice", 1, "RE-2025-001")],
    pdfBytes("Rechnung RE-2025-001"),
  ),
  file(
    5002,
    "Rahmenvertrag 2026",
    "PDF",
    "application/pdf",
    [usageOf("invoice", 4, "RE-2026-001"), usageOf("invoice", 5, "RE-2026-002")],
    pdfBytes("Rahmenvertrag 2026"),
  ),
  file(5003, "Quittung Druckerpapier", "JPG", "image/jpeg", [usageOf("manual_entry", 602, "M-2025-11")], JPEG),
  file(5004, "Scan Mietvertrag.png", "png", "image/png", [usageOf("bill", 301, "LR-2025-014")], pngBytes(64, 48)),
  // Too large to attach: the import asks nothing about it.
  file(
    5005,
    "Jahresabschluss 2025 Präsentation",
    "pdf",
    "application/pdf",
    [usageOf("invoice", 2, "RE-2025-002")],
    undefined,
    21 * 1024 * 1024,
  ),
  // Used by an offer of 2024, whose journal is not in these books.
  file(
    5006,
    "Offerte AN-2024-017.pdf",
    "pdf",
    "application/pdf",
    [usageOf("offer", 88, "AN-2024-017")],
    pdfBytes("Offerte AN-2024-017"),
  ),
  file(5007, "Notizen Jahresgespräch.pdf", "pdf", "application/pdf", [], pdfBytes("Notizen")),
];

export const collections: Record<string, unknown[]> = {
  "/2.0/accounts": accounts,
  "/2.0/account_groups": groups,
  "/3.0/taxes": [
    {
      id: 20,
      uuid: "tax-20",
      name: "UN81",
      code: "UN81",
      digit: "303",
      type: "sales_tax",
      account_id: 22,
      tax_settlement_type: "agreed",
      value: 8.1,
      net_tax_value: null,
      start_year: 2024,
      end_year: null,
      is_active: true,
      display_name: "UN81 - 8.10%",
    },
    {
      id: 21,
      uuid: "tax-21",
      name: "VM81",
      code: "VM81",
      digit: "400",
      type: "pre_tax_material",
      account_id: 15,
      tax_settlement_type: "agreed",
      value: 8.1,
      net_tax_value: null,
      start_year: 2024,
      end_year: null,
      is_active: true,
      display_name: "VM81 - 8.10%",
    },
  ],
  "/3.0/banking/accounts": [
    {
      id: 4,
      name: "Geschäftskonto ZKB",
      owner: "Muster Treuhand AG",
      owner_address: "Bahnhofstrasse 1",
      owner_zip: "8001",
      owner_city: "Zürich",
      bc_nr: "700",
      bank_name: "Zürcher Kantonalbank",
      bank_nr: "",
      bank_account_nr: "",
      iban_nr: "CH9300762011623852957",
      currency_id: CHF,
      account_id: 12,
      remarks: "",
      type: "bank",
      invoice_mode: "",
      qr_invoice_iban: "",
      is_esr: false,
    },
    {
      id: 5,
      name: "Euro-Konto ZKB",
      owner: "Muster Treuhand AG",
      owner_address: "Bahnhofstrasse 1",
      owner_zip: "8001",
      owner_city: "Zürich",
      bc_nr: "700",
      bank_name: "Zürcher Kantonalbank",
      bank_nr: "",
      bank_account_nr: "",
      iban_nr: "CH5604835012345678009",
      currency_id: EUR,
      account_id: 13,
      remarks: "",
      type: "bank",
      invoice_mode: "",
      qr_invoice_iban: "",
      is_esr: false,
    },
  ],
  "/3.0/currencies": [
    { id: CHF, name: "CHF", round_factor: 0.05 },
    { id: EUR, name: "EUR", round_factor: 0.01 },
  ],
  "/2.0/contact": [
    {
      id: 1,
      nr: "1",
      contact_type_id: 1,
      name_1: "Beispiel GmbH",
      name_2: null,
      street_name: "Seeweg",
      house_number: "4",
      postcode: "3000",
      city: "Bern",
      country_id: 1,
      mail: "info@beispiel.ch",
      language_id: 1,
      contact_group_ids: "1",
      is_lead: false,
    },
    {
      id: 2,
      nr: "2",
      contact_type_id: 2,
      name_1: "Meier",
      name_2: "Anna",
      salutation_id: 1,
      address: "Dorfstrasse 12",
      postcode: "8400",
      city: "Winterthur",
      country_id: 1,
      mail: "anna.meier@example.ch",
      language_id: 1,
      contact_group_ids: "",
      is_lead: false,
    },
  ],
  "/2.0/salutation": [
    { id: 1, name: "Frau" },
    { id: 2, name: "Herr" },
  ],
  "/2.0/title": [{ id: 1, name: "Dr." }],
  "/2.0/contact_group": [{ id: 1, name: "Kunden" }],
  "/2.0/country": [{ id: 1, name: "Schweiz", name_short: "CH", iso_3166_alpha2: "CH" }],
  "/2.0/language": [{ id: 1, name: "Deutsch", iso_639_1: "de" }],
  "/3.0/accounting/journal": journal,
  "/3.0/accounting/manual_entries": manualEntries,
  "/2.0/kb_invoice": invoices,
  "/3.0/files?archived_state=all": fixtureFiles.map((entry) => entry.record),
};

/** What else a company may keep in bexio, beyond the company above. */
export interface FixtureOptions {
  /**
   * bexio's 6513 Porti, which the Swiss chart lacks, with the postage paid in cash each month of
   * 2025 booked on it: a company that keeps its own chart does not have the account.
   */
  postageAccount?: boolean;
}

const postageAccount = account(45, "6513", "Porti", 2, 7);
const postageLines = Array.from({ length: 12 }, (_, month) =>
  line(
    1060 + month,
    `2025-${String(month + 1).padStart(2, "0")}-28`,
    postageAccount.id,
    11,
    42.5,
    `Porti ${month + 1}/2025`,
  ),
);

/** The collections that the stand-in serves, with the options' additions. */
export function collectionsWith(options: FixtureOptions): Record<string, unknown[]> {
  if (!options.postageAccount) return collections;
  return {
    ...collections,
    "/2.0/accounts": [...accounts, postageAccount],
    "/3.0/accounting/journal": [...journal, ...postageLines],
  };
}

/** The usage and the content of each file, by file id (a file without content answers 404 to its download). */
export const files: Record<number, { usage: unknown[]; content?: Buffer }> = Object.fromEntries(
  fixtureFiles.map((entry) => [Number(entry.record.id), { usage: entry.usage, content: entry.content }]),
);
