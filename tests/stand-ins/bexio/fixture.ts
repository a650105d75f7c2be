// A small bexio company: the records that the import reads, a few of each.
export const FIXTURE_TOKEN = "bexio-fixture-token";

export const companyProfile = [{ id: 1, name: "Muster Treuhand AG", address: "Bahnhofstrasse 1", postcode: "8001", city: "Zürich" }];

export const collections: Record<string, unknown[]> = {
  "/2.0/accounts": [
    { id: 1, account_no: "1000", name: "Kasse", account_type: 1, is_active: true, account_group_id: 10 },
    { id: 2, account_no: "1020", name: "Bank", account_type: 1, is_active: true, account_group_id: 10 },
    { id: 3, account_no: "3200", name: "Warenertrag", account_type: 3, is_active: true, account_group_id: 30 },
  ],
  "/2.0/account_groups": [
    { id: 10, account_no: "10", name: "Umlaufvermögen", parent_fibu_account_group_id: null, is_active: true },
    { id: 30, account_no: "30", name: "Betriebsertrag", parent_fibu_account_group_id: null, is_active: true },
  ],
  "/3.0/taxes": [{ id: 20, code: "UN81", name: "UN81", value: 8.1, type: "sales_tax", is_active: true }],
  "/3.0/banking/accounts": [{ id: 4, name: "Geschäftskonto", iban_nr: "CH9300762011623852957", account_id: 2 }],
  "/3.0/currencies": [{ id: 1, name: "CHF", round_factor: 0.05 }],
  "/2.0/contact": [
    { id: 1, nr: "1", contact_type_id: 1, name_1: "Beispiel GmbH", name_2: null, street_name: "Seeweg", house_number: "4",
      postcode: "3000", city: "Bern", country_id: 1, mail: "info@beispiel.ch", language_id: 1, contact_group_ids: "1", is_lead: false },
    { id: 2, nr: "2", contact_type_id: 2, name_1: "Meier", name_2: "Anna", salutation_id: 1, address: "Dorfstrasse 12",
      postcode: "8400", city: "Winterthur", country_id: 1, mail: "anna.meier@example.ch", language_id: 1, contact_group_ids: "", is_lead: false },
  ],
  "/2.0/salutation": [{ id: 1, name: "Frau" }, { id: 2, name: "Herr" }],
  "/2.0/title": [{ id: 1, name: "Dr." }],
  "/2.0/contact_group": [{ id: 1, name: "Kunden" }],
  "/2.0/country": [{ id: 1, name: "Schweiz", name_short: "CH", iso_3166_alpha2: "CH" }],
  "/2.0/language": [{ id: 1, name: "Deutsch", iso_639_1: "de" }],
  "/3.0/accounting/journal": [
    { id: 101, ref_id: 1, ref_uuid: null, ref_class: "KbInvoice", date: "2026-03-02", debit_account_id: 2, credit_account_id: 3,
      description: "Rechnung RE-00001", amount: 1081, currency_id: 1, currency_factor: 1, base_currency_amount: 1081, tax_id: 20 },
  ],
  "/3.0/accounting/manual_entries": [
    { id: 7, type: "manual_single_entry", date: "2026-03-05", reference_nr: "M1",
      entries: [{ id: 102, date: "2026-03-05", debit_account_id: 1, credit_account_id: 2, description: "Bargeldbezug", amount: 200, currency_id: 1 }] },
  ],
  "/2.0/kb_invoice": [{ id: 1, document_nr: "RE-00001", contact_id: 1, title: "Beratung", total: "1081.00", kb_item_status_id: 9 }],
  "/3.0/files?archived_state=all": [
    { id: 5, uuid: "9f0c", name: "beleg-maerz", extension: "pdf", mime_type: "application/pdf", size_in_bytes: 17, is_referenced: true },
  ],
};

/** The usage and the content of each file, by file id. */
export const files: Record<number, { usage: unknown[]; content: Buffer }> = {
  5: { usage: [{ id: 1, ref_class: "invoice", document_nr: "RE-00001" }], content: Buffer.from("%PDF-1.4 fixture\n") },
};
