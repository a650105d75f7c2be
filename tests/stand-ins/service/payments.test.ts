// The stand-in's receivables as the invoice page leans on them: payments only on issued invoices
// and cancelled rather than removed, reminders of levels 1 to 3 after the deadline before them
// while something is open, and e-mails checked and kept on the invoice, never sent.
import { beforeEach, describe, expect, it } from "vitest";
import demo from "./fixtures/demo.json";
import { call } from "./testCall";

const dayOffset = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);
const today = dayOffset(0);

const totals = { netTotal: 10000, vatTotal: 0, rounding: 0, grossTotal: 10000, vatByRate: [] };
const issued = {
  id: "inv-due",
  number: "2025-001",
  status: "issued",
  customerId: "c-1",
  customer: { name: "Bergbahn Niesen AG" },
  date: dayOffset(-40),
  dueDate: dayOffset(-10),
  currency: "CHF",
  lines: [],
  totals,
  revision: 3,
};

async function seed() {
  const fixture = structuredClone(demo) as unknown as { tenants: { records: Record<string, unknown[]> }[] };
  fixture.tenants[0].records.invoices = [
    issued,
    { ...issued, id: "inv-draft", number: undefined, status: "draft" },
    { ...issued, id: "inv-credit", number: "2025-002", creditFor: "inv-due" },
    { ...issued, id: "inv-later", number: "2025-003", dueDate: today },
  ];
  await call("POST", "/__control/seed", fixture);
}

const pay = (invoiceId: string, body: unknown, token?: string) =>
  call("POST", `/v1/billing/invoices/${invoiceId}/payments`, body, token);
const remind = (invoiceId: string, body: unknown) => call("POST", `/v1/billing/invoices/${invoiceId}/reminders`, body);
const send = (body: Record<string, unknown>, invoiceId = "inv-due") =>
  call("POST", `/v1/billing/invoices/${invoiceId}/send`, body);
const pdf = Buffer.from("%PDF-1.7\n%fake\n").toString("base64");
const mail = (changes: Record<string, unknown> = {}) => ({
  to: ["info@niesen.example"],
  cc: [],
  subject: "Rechnung 2025-001",
  text: "Guten Tag",
  attachment: { name: "Rechnung 2025-001.pdf", data: pdf },
  ...changes,
});

beforeEach(seed);

describe("payments", () => {
  it("records a payment on an issued invoice with its invoice's number, customer and currency", async () => {
    const answer = await pay("inv-due", { date: today, amount: 4000 });
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({
      invoiceId: "inv-due",
      invoiceNumber: "2025-001",
      customerName: "Bergbahn Niesen AG",
      amount: 4000,
      currency: "CHF",
      date: today,
    });
    expect((await call("GET", "/v1/billing/payments")).body).toEqual([answer.body]);
  });

  it.each([
    ["a draft", "inv-draft", { date: today, amount: 100 }, 409, "billing.invoiceNotIssued"],
    ["a credit note", "inv-credit", { date: today, amount: 100 }, 409, "billing.creditNoteNoPayment"],
    ["an amount of 0", "inv-due", { date: today, amount: 0 }, 400, "billing.paymentInvalid"],
    ["a negative amount", "inv-due", { date: today, amount: -5 }, 400, "billing.paymentInvalid"],
    ["a fraction of a minor unit", "inv-due", { date: today, amount: 12.5 }, 400, "billing.paymentInvalid"],
    ["no date", "inv-due", { amount: 100 }, 400, "billing.paymentInvalid"],
    ["an unknown invoice", "inv-none", { date: today, amount: 100 }, 404, "common.notFound"],
  ])("refuses a payment on %s", async (_case, invoiceId, body, status, code) => {
    expect(await pay(invoiceId, body)).toEqual({ status, body: { error: code } });
  });

  it("needs the billing right", async () => {
    const fixture = structuredClone(demo) as unknown as {
      tenants: { users: { userId: string; groups: string[] }[]; records: Record<string, unknown[]> }[];
    };
    fixture.tenants[0].records.invoices = [issued];
    fixture.tenants[0].users.find((user) => user.userId === "u-beat")!.groups = ["crm"];
    await call("POST", "/__control/seed", fixture);
    expect((await pay("inv-due", { date: today, amount: 100 }, "token-beat")).status).toBe(403);
  });

  it("keeps a cancelled payment listed with deletedAt, and lets its bank transaction pay again", async () => {
    const bankTransaction = { iban: "CH9300762011623852957", id: "tx-1" };
    const first = (await pay("inv-due", { date: today, amount: 4000, bankTransaction })).body;
    expect(await pay("inv-due", { date: today, amount: 4000, bankTransaction })).toEqual({
      status: 409,
      body: { error: "billing.transactionUsed" },
    });
    expect((await call("DELETE", `/v1/billing/payments/${first.id}`)).status).toBe(204);
    const listed = (await call("GET", "/v1/billing/payments")).body;
    expect(listed).toHaveLength(1);
    expect(listed[0].deletedAt).toEqual(expect.any(String));
    expect((await pay("inv-due", { date: today, amount: 4000, bankTransaction })).status).toBe(200);
  });
});

describe("reminders", () => {
  const reminder = (date = today, dueDate = dayOffset(10)) => ({ date, dueDate });

  it("records the next level on the invoice under a new revision", async () => {
    const answer = await remind("inv-due", reminder());
    expect(answer.status).toBe(200);
    expect(answer.body.reminders).toEqual([{ level: 1, date: today, dueDate: dayOffset(10) }]);
    expect(answer.body.revision).toBe(4);
  });

  it("refuses the next level until the last reminder's deadline has passed", async () => {
    await remind("inv-due", reminder());
    expect(await remind("inv-due", reminder())).toEqual({
      status: 409,
      body: { error: "billing.reminderTooEarly", date: dayOffset(10) },
    });
    expect(await remind("inv-later", reminder())).toEqual({
      status: 409,
      body: { error: "billing.reminderTooEarly", date: today },
    });
  });

  it("stops after three reminders", async () => {
    const seeded = [1, 2, 3].map((level) => ({ level, date: dayOffset(-9 + level), dueDate: dayOffset(-5 + level) }));
    const fixture = structuredClone(demo) as unknown as { tenants: { records: Record<string, unknown[]> }[] };
    fixture.tenants[0].records.invoices = [{ ...issued, reminders: seeded }];
    await call("POST", "/__control/seed", fixture);
    expect(await remind("inv-due", reminder())).toEqual({ status: 409, body: { error: "billing.remindersDone" } });
  });

  it("refuses a reminder once nothing is open", async () => {
    await pay("inv-due", { date: today, amount: 10000 });
    expect(await remind("inv-due", reminder())).toEqual({ status: 409, body: { error: "billing.invoicePaid" } });
  });

  it.each([
    ["dated tomorrow", reminder(dayOffset(1), dayOffset(11))],
    ["dated on the deadline it follows", reminder(dayOffset(-10), dayOffset(0))],
    ["with a deadline 61 days after its date", reminder(today, dayOffset(61))],
    ["with a deadline before its date", reminder(today, dayOffset(-1))],
  ])("refuses a reminder %s", async (_case, body) => {
    expect(await remind("inv-due", body)).toEqual({ status: 400, body: { error: "billing.reminderInvalid" } });
  });

  it("takes a deadline exactly 60 days after the reminder's date", async () => {
    expect((await remind("inv-due", reminder(today, dayOffset(60)))).status).toBe(200);
  });

  it("gives a credit note no reminder", async () => {
    expect(await remind("inv-credit", reminder())).toEqual({
      status: 409,
      body: { error: "billing.creditNoteNoReminder" },
    });
  });
});

describe("e-mails", () => {
  it("keeps the e-mail on the invoice, with its sender, and logs the request", async () => {
    await remind("inv-due", { date: today, dueDate: dayOffset(10) });
    const answer = await send(mail({ cc: ["anna@alpenblick.example"], reminder: 1 }));
    expect(answer.status).toBe(200);
    expect(answer.body.sent).toEqual([
      {
        at: expect.any(String),
        by: "u-anna",
        to: ["info@niesen.example"],
        cc: ["anna@alpenblick.example"],
        reminder: 1,
      },
    ]);
    const log = (await call("GET", "/__control/log")).body as {
      path: string;
      body: { attachment: { data: string } };
    }[];
    expect(log.at(-1)).toMatchObject({
      path: "/v1/billing/invoices/inv-due/send",
      body: { attachment: { data: pdf } },
    });
  });

  it.each([
    ["no recipient", { to: [] }, "billing.mailRecipientsInvalid", {}],
    [
      "six recipients",
      { to: ["a@x.ch", "b@x.ch", "c@x.ch", "d@x.ch", "e@x.ch", "f@x.ch"] },
      "billing.mailRecipientsInvalid",
      {},
    ],
    [
      "six in copy",
      { cc: ["a@x.ch", "b@x.ch", "c@x.ch", "d@x.ch", "e@x.ch", "f@x.ch"] },
      "billing.mailRecipientsInvalid",
      {},
    ],
    [
      "an address in angle brackets",
      { cc: ["Anna <anna@x.ch>"] },
      "billing.mailAddressInvalid",
      { address: "Anna <anna@x.ch>" },
    ],
    ["a blank subject", { subject: "  " }, "billing.mailTextInvalid", {}],
    ["a subject of 201 characters", { subject: "x".repeat(201) }, "billing.mailTextInvalid", {}],
    ["a message of 10001 characters", { text: "x".repeat(10001) }, "billing.mailTextInvalid", {}],
    [
      "an attachment that is no PDF",
      { attachment: { name: "x.pdf", data: Buffer.from("hello").toString("base64") } },
      "billing.mailAttachmentInvalid",
      {},
    ],
    [
      "an attachment that is no Base64",
      { attachment: { name: "x.pdf", data: "%PDF-1.7" } },
      "billing.mailAttachmentInvalid",
      {},
    ],
    ["no attachment", { attachment: undefined }, "billing.mailInvalid", {}],
    ["a reminder the invoice does not have", { reminder: 1 }, "billing.mailInvalid", {}],
  ])("refuses %s", async (_case, changes, code, details) => {
    expect(await send(mail(changes))).toEqual({ status: 400, body: { error: code, ...details } });
  });

  it("sends no draft", async () => {
    expect(await send(mail(), "inv-draft")).toEqual({ status: 409, body: { error: "billing.invoiceNotIssued" } });
  });
});
