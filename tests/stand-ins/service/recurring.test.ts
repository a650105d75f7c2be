// The stand-in's products and recurring invoices: the schedule's dates (month ends, intervals, a
// start long past, a last date), drafts made once per date in batches, and products archived.
import { beforeEach, describe, expect, it } from "vitest";
import demo from "./fixtures/demo.json";
import { dueDates, GENERATE_BATCH, periodLabel, scheduleDate } from "./resources/recurring";
import { call } from "./testCall";

describe("the schedule of a recurring invoice", () => {
  it.each([
    ["2026-01-31", 1, 1, "2026-02-28"],
    ["2028-01-31", 1, 1, "2028-02-29"],
    ["2026-01-31", 1, 2, "2026-03-31"],
    ["2026-08-31", 3, 1, "2026-11-30"],
    ["2026-11-15", 3, 1, "2027-02-15"],
    ["2026-01-01", 12, 3, "2029-01-01"],
    ["2026-05-10", 6, 0, "2026-05-10"],
  ])("from %s every %i months, date %i is %s", (start, every, n, expected) => {
    expect(scheduleDate(start, every, n)).toBe(expected);
  });

  it.each([
    [
      "a start long past: every date since",
      { startDate: "2026-01-31", every: 1 },
      "2026-05-15",
      ["2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30"],
      "2026-05-31",
    ],
    [
      "dates already made are not due again",
      { startDate: "2026-01-01", every: 3, madeThrough: "2026-04-01" },
      "2026-07-01",
      ["2026-07-01"],
      "2026-10-01",
    ],
    ["a start to come: nothing due yet", { startDate: "2027-01-01", every: 1 }, "2026-12-15", [], "2027-01-01"],
    [
      "the last date ends it",
      { startDate: "2026-01-01", every: 6, endDate: "2026-07-01" },
      "2027-03-01",
      ["2026-01-01", "2026-07-01"],
      undefined,
    ],
    [
      "a last date equal to the start makes one",
      { startDate: "2026-02-01", every: 1, endDate: "2026-02-01" },
      "2026-02-01",
      ["2026-02-01"],
      undefined,
    ],
  ])("%s", (_case, schedule, today, due, next) => {
    expect(dueDates(schedule, today)).toEqual(next === undefined ? { due } : { due, next });
  });

  it.each([
    [1, "2026-12-01", "12.2026"],
    [3, "2026-10-01", "10.2026–12.2026"],
    [12, "2026-01-15", "01.2026–12.2026"],
    [3, "2026-11-01", "11.2026–01.2027"],
  ])("every %i from %s covers %s", (every, date, label) => {
    expect(periodLabel(every, date)).toBe(label);
  });
});

const today = new Date().toISOString().slice(0, 10);
const thisMonth = `${today.slice(0, 7)}-01`;
const template = (changes: Record<string, unknown> = {}) => ({
  customerId: "c-1",
  name: "Werkstatt, Miete",
  startDate: thisMonth,
  every: 1,
  paymentDays: 10,
  language: "de",
  notes: "Miete {period}",
  lines: [{ description: "Miete {period}", quantity: 1, unitPrice: 150000, vatRate: 0 }],
  ...changes,
});

beforeEach(async () => {
  await call("POST", "/__control/seed", structuredClone(demo));
});

describe("recurring invoices", () => {
  it("makes the draft of a due date once, with its period and days to pay", async () => {
    const created = await call("POST", "/v1/billing/recurring", template({ endDate: null }));
    expect(created.status).toBe(200);
    expect(created.body).toMatchObject({ revision: 1, totals: { grossTotal: 150000 } });
    expect(created.body).not.toHaveProperty("endDate");
    const { id } = created.body;
    expect((await call("GET", "/v1/billing/recurring/due")).body).toEqual([
      { id, due: [thisMonth], next: scheduleDate(thisMonth, 1, 1) },
    ]);

    const first = await call("POST", `/v1/billing/recurring/${id}/generate`);
    expect(first.body.more).toBe(false);
    const period = periodLabel(1, thisMonth);
    const [draft] = first.body.invoices;
    expect(draft).toMatchObject({
      status: "draft",
      customerId: "c-1",
      date: thisMonth,
      language: "de",
      notes: `Miete ${period}`,
    });
    expect(draft.dueDate).toBe(
      new Date(Date.parse(`${thisMonth}T00:00:00Z`) + 10 * 86_400_000).toISOString().slice(0, 10),
    );
    expect(draft.lines[0].description).toBe(`Miete ${period}`);

    expect((await call("POST", `/v1/billing/recurring/${id}/generate`)).body).toEqual({ invoices: [], more: false });
    expect((await call("GET", "/v1/billing/invoices")).body).toHaveLength(1);
    expect((await call("GET", `/v1/billing/recurring/${id}`)).body).not.toHaveProperty("madeThrough");
  });

  it("makes a long list of due drafts a batch per call", async () => {
    const startDate = scheduleDate(thisMonth, 1, -GENERATE_BATCH);
    const { id } = (await call("POST", "/v1/billing/recurring", template({ startDate }))).body;
    const first = await call("POST", `/v1/billing/recurring/${id}/generate`);
    expect([first.body.invoices.length, first.body.more]).toEqual([GENERATE_BATCH, true]);
    const second = await call("POST", `/v1/billing/recurring/${id}/generate`);
    expect([second.body.invoices.length, second.body.more]).toEqual([1, false]);
    expect(second.body.invoices[0].date).toBe(thisMonth);
  });

  it.each([
    ["no start date", { startDate: undefined }, "billing.recurringInvalid"],
    ["a last date before the first", { endDate: scheduleDate(thisMonth, 1, -1) }, "billing.recurringInvalid"],
    ["366 days to pay", { paymentDays: 366 }, "billing.recurringInvalid"],
    ["every 13 months", { every: 13 }, "billing.recurringInvalid"],
    ["no lines", { lines: [] }, "billing.linesMissing"],
    ["an unknown customer", { customerId: "c-404" }, "billing.customerUnknown"],
  ])("refuses %s", async (_case, changes, code) => {
    const answer = await call("POST", "/v1/billing/recurring", template(changes));
    expect([answer.status, answer.body.error]).toEqual([400, code]);
  });

  it("changes a template under its revision, clears what is sent as null, and archives it out of the due list", async () => {
    const { id } = (await call("POST", "/v1/billing/recurring", template({ endDate: scheduleDate(thisMonth, 1, 5) })))
      .body;
    const stale = await call("PUT", `/v1/billing/recurring/${id}`, { ...template(), revision: 0 });
    expect(stale.body.error).toBe("common.modifiedSince");
    const changed = await call("PUT", `/v1/billing/recurring/${id}`, {
      ...template({ every: 3 }),
      endDate: null,
      notes: null,
      revision: 1,
    });
    expect(changed.body).toMatchObject({ every: 3, revision: 2 });
    expect(changed.body).not.toHaveProperty("endDate");
    expect(changed.body).not.toHaveProperty("notes");

    expect((await call("DELETE", `/v1/billing/recurring/${id}`)).status).toBe(204);
    expect((await call("GET", "/v1/billing/recurring/due")).body).toEqual([]);
    expect((await call("GET", "/v1/billing/recurring?deleted=true")).body.map((one: { id: string }) => one.id)).toEqual(
      [id],
    );
    expect((await call("POST", `/v1/billing/recurring/${id}/generate`)).body.error).toBe("common.deleted");
    await call("POST", `/v1/billing/recurring/${id}/restore`);
    expect((await call("GET", "/v1/billing/recurring")).body).toHaveLength(1);
  });
});

describe("products", () => {
  it("creates, changes under its revision, archives and restores a product, listed with the archived ones", async () => {
    const created = await call("POST", "/v1/billing/products", {
      name: "Stuhl",
      unitPrice: 12000,
      vatRate: 810,
      account: "3000",
    });
    expect(created.body).toMatchObject({ name: "Stuhl", revision: 1, account: "3000" });
    const { id } = created.body;
    expect(
      (await call("PUT", `/v1/billing/products/${id}`, { name: "Stuhl", unitPrice: 1, vatRate: 0, account: null })).body
        .error,
    ).toBe("common.revisionMissing");
    const changed = await call("PUT", `/v1/billing/products/${id}`, {
      name: "Hocker",
      unitPrice: 9000,
      vatRate: 0,
      account: null,
      revision: 1,
    });
    expect(changed.body).toMatchObject({ name: "Hocker", unitPrice: 9000, revision: 2 });
    expect(changed.body).not.toHaveProperty("account");

    await call("DELETE", `/v1/billing/products/${id}`);
    expect((await call("GET", "/v1/billing/products")).body).toMatchObject([{ id, deletedAt: expect.any(String) }]);
    await call("POST", `/v1/billing/products/${id}/restore`);
    expect((await call("GET", "/v1/billing/products")).body[0]).not.toHaveProperty("deletedAt");
  });

  it.each([
    ["a blank name", { name: " ", unitPrice: 100, vatRate: 0 }, "billing.productInvalid"],
    ["a price in francs", { name: "Tisch", unitPrice: 1.5, vatRate: 0 }, "billing.productInvalid"],
    ["a rate above 100 %", { name: "Tisch", unitPrice: 100, vatRate: 10001 }, "billing.vatInvalid"],
  ])("refuses %s", async (_case, body, code) => {
    expect((await call("POST", "/v1/billing/products", body)).body.error).toBe(code);
  });
});
