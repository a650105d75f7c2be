import { describe, expect, it } from "vitest";
import { formatDate, formatMoney } from "../core/format";
import type { Invoice } from "../records/types";
import { bytesToBase64, defaultInvoiceMail, isMailAddress, mailProblem, splitAddresses } from "./invoiceMail";

const tenant = { name: "Alpenblick GmbH", defaultLanguage: "de", country: "CH", currency: "CHF" };
const contact = { email: "info@niesen.example" };
const chf = (amount: number) => formatMoney(amount, "CHF", "en-CH");

const invoice = (changes: Partial<Invoice> = {}): Invoice => ({
  id: "inv-1",
  number: "2025-007",
  status: "issued",
  customerId: "c-1",
  customer: { name: "Bergbahn Niesen AG", language: "en" },
  date: "2025-03-01",
  dueDate: "2025-03-31",
  lines: [],
  totals: { netTotal: 10000, vatTotal: 0, grossTotal: 10000, rounding: 0, vatByRate: [] },
  revision: 1,
  ...changes,
});

describe("defaultInvoiceMail", () => {
  it("writes an invoice's e-mail in the customer's language, to the contact", () => {
    const mail = defaultInvoiceMail(invoice(), tenant, contact);
    expect(mail.to).toBe("info@niesen.example");
    expect(mail.subject).toBe("Invoice 2025-007 – Alpenblick GmbH");
    expect(mail.text).toBe(
      `Hello,\n\nPlease find attached our invoice 2025-007 of 01.03.2025 for ${chf(10000)}, payable by 31.03.2025.\n\n` +
        "Thank you for your business.\n\nKind regards\nAlpenblick GmbH",
    );
  });

  it("leaves the due date out when there is none, and the address when the contact has none", () => {
    const mail = defaultInvoiceMail(invoice({ dueDate: null }), tenant, undefined);
    expect(mail.to).toBe("");
    expect(mail.text).toContain(`for ${chf(10000)}.\n`);
    expect(mail.text).not.toContain("payable");
  });

  it("takes the invoice's language first and dates it by its issue day without a date", () => {
    const mail = defaultInvoiceMail(
      invoice({ language: "fr", date: null, issuedAt: "2025-03-02T09:00:00Z" }),
      tenant,
      contact,
    );
    expect(mail.subject).toBe("Facture 2025-007 – Alpenblick GmbH");
    expect(mail.text).toContain(`du ${formatDate("2025-03-02", "fr-CH")}`);
  });

  it("writes a credit note's own texts in the invoice's currency", () => {
    const mail = defaultInvoiceMail(invoice({ creditFor: "inv-0", currency: "EUR" }), tenant, contact);
    expect(mail.subject).toBe("Credit note 2025-007 – Alpenblick GmbH");
    expect(mail.text).toContain(`our credit note 2025-007 of 01.03.2025 for ${formatMoney(10000, "EUR", "en-CH")}.`);
  });

  it("names the open amount and the reminder's deadline in a reminder's e-mail", () => {
    const reminders = [
      { level: 1 as const, date: "2025-04-01", dueDate: "2025-04-11" },
      { level: 2 as const, date: "2025-04-12", dueDate: "2025-04-22" },
    ];
    const mail = defaultInvoiceMail(invoice({ reminders, credited: 1000 }), tenant, contact, { level: 2, paid: 4000 });
    expect(mail.subject).toBe("Second reminder: invoice 2025-007 – Alpenblick GmbH");
    expect(mail.text).toContain(`Please pay the open amount of ${chf(5000)} by 22.04.2025;`);
    expect(mail.text).not.toContain(chf(10000));
  });

  it("writes the invoice's e-mail for a reminder level the invoice has not recorded", () => {
    expect(defaultInvoiceMail(invoice(), tenant, contact, { level: 1, paid: 0 }).subject).toBe(
      "Invoice 2025-007 – Alpenblick GmbH",
    );
  });
});

describe("splitAddresses", () => {
  it("gives the distinct addresses in their first order", () => {
    expect(splitAddresses("a@x.ch; b@x.ch,a@x.ch  c@x.ch")).toEqual(["a@x.ch", "b@x.ch", "c@x.ch"]);
    expect(splitAddresses(" ;, \n")).toEqual([]);
  });
});

describe("isMailAddress", () => {
  it.each([
    ["anna@alpenblick.ch", true],
    ["a@b.c", true],
    ["anna.keller+rechnung@mail.alpenblick.ch", true],
    ["@alpenblick.ch", false],
    ["anna@", false],
    ["anna@alpenblick", false],
    ["anna@.", false],
    ["anna@@alpenblick.ch", false],
    ["anna@x@alpenblick.ch", false],
    ["Anna <anna@alpenblick.ch>", false],
    ['"anna"@alpenblick.ch', false],
    ["anna@alpen blick.ch", false],
  ])("%s is %s", (text, valid) => {
    expect(isMailAddress(text)).toBe(valid);
  });
});

describe("mailProblem", () => {
  const six = "a@x.ch b@x.ch c@x.ch d@x.ch e@x.ch f@x.ch";
  const fields = (changes: Partial<Record<"to" | "cc" | "subject" | "text", string>>) => ({
    to: "a@x.ch",
    cc: "",
    subject: "Rechnung",
    text: "Guten Tag",
    ...changes,
  });
  it.each([
    ["nothing wrong", {}, undefined],
    ["no recipient", { to: " ; " }, { key: "billing.mail.toMissing" }],
    ["six in To", { to: six }, { key: "billing.mail.tooMany", params: { count: 5 } }],
    ["six in Cc", { cc: six }, { key: "billing.mail.tooMany", params: { count: 5 } }],
    [
      "a bad Cc after a bad To",
      { to: "a@x.ch bad", cc: "worse" },
      { key: "errors.billing.mailAddressInvalid", params: { address: "bad" } },
    ],
    ["a blank subject", { subject: "  " }, { key: "billing.mail.textMissing" }],
    ["a blank message", { text: "\n" }, { key: "billing.mail.textMissing" }],
    ["too many before a bad address", { to: `${six} bad` }, { key: "billing.mail.tooMany", params: { count: 5 } }],
  ])("%s", (_case, changes, problem) => {
    expect(mailProblem(fields(changes))).toEqual(problem);
  });
});

describe("bytesToBase64", () => {
  it("encodes as standard Base64, across its chunks too", () => {
    const bytes = Uint8Array.from({ length: 100_003 }, (_, index) => (index * 7) % 256);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
    expect(bytesToBase64(new Uint8Array([251, 255]))).toBe("+/8=");
    expect(bytesToBase64(new Uint8Array())).toBe("");
  });
});
