// The assistant's tools answered by the real window's tool runner against the service stand-in,
// asked through the official MCP client: a billing clerk's and an administrator's invoices, each in
// its own currency (one the service's scales do not list among them), and ids that are dot segments, which must not reach another path of the service.
import type { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import type { Fixture } from "../../stand-ins/service/store";
import { startApp, type App } from "./harness";
import { callText, connect } from "./mcpClient";
import { keepSession, useStandIns } from "./standIns";
import { waitFor } from "./webdriver";

const totals = (netTotal: number, vatTotal: number) => ({
  netTotal,
  vatTotal,
  grossTotal: netTotal + vatTotal,
  rounding: 0,
  vatByRate: [{ rate: 810, base: netTotal, amount: vatTotal }],
});
const invoice = (id: string, number: string, date: string, currency: string, netTotal: number, vatTotal: number) => ({
  id,
  number,
  status: "issued",
  date,
  dueDate: date,
  customerId: "c-1",
  customer: { number: 1, name: "Bergbahn Niesen AG" },
  currency,
  lines: [{ description: "Sitzbank Lärche", quantity: 1, unitPrice: netTotal, vatRate: 810, net: netTotal }],
  totals: totals(netTotal, vatTotal),
  revision: 1,
});

const fixture: Fixture = {
  tenants: [
    {
      id: "t-alpenblick",
      tenant: {
        name: "Alpenblick Schreinerei GmbH",
        country: "CH",
        currency: "CHF",
        accountingCurrency: "CHF",
        vatRegistered: true,
        assistant: true,
        modules: ["crm", "billing", "accounting"],
        defaultLanguage: "en",
      },
      logo: null,
      users: [
        { userId: "u-anna", email: "anna@example.ch", givenName: "Anna", groups: ["admin"], enabled: true },
        { userId: "u-beat", email: "beat@example.ch", givenName: "Beat", groups: ["billing"], enabled: true },
      ],
      records: {
        contacts: [{ id: "c-1", number: 1, type: "company", name: "Bergbahn Niesen AG", revision: 1 }],
        invoices: [
          invoice("i-1", "2026-001", "2026-03-02", "CHF", 85000, 6885),
          invoice("i-2", "2026-002", "2026-03-09", "EUR", 120000, 9720),
          // Currencies that the service's scales do not list.
          invoice("i-3", "2026-003", "2026-03-16", "GBP", 120000, 9720),
          invoice("i-4", "2026-004", "2026-03-23", "KWD", 1234567, 100000),
        ],
      },
    },
  ],
};

const standIns = useStandIns(fixture);
let app: App | undefined;
let client: Client | undefined;
afterEach(async () => {
  await client?.close();
  client = undefined;
  await app?.close();
  app = undefined;
});

type Logged = { method: string; path: string };
const control = (method: string, path: string) => fetch(`${standIns.service.apiUrl}/__control/${path}`, { method });
const requestLog = async () =>
  ((await (await control("GET", "log")).json()) as Logged[]).map((entry) => `${entry.method} ${entry.path}`);

/** The window signed in as the user, the assistant switched on, and an MCP client connected to it. */
async function assistantOf(email: string): Promise<Client> {
  standIns.identity.seed([{ email, userId: `id-${email}`, password: "Correct-horse-9" }]);
  app = await startApp({ prepare: (folder) => keepSession(folder, standIns.identity.issueRefreshToken(email)) });
  const { session, dataFolder } = app;
  const sideBar = async () =>
    (await session.execute<boolean>("return !!document.querySelector('[data-testid=side-bar]')")) ? true : undefined;
  await waitFor("the side bar", sideBar, 30_000);
  await session.execute(
    "localStorage.setItem('vantorix.language', 'en'); localStorage.setItem('vantorix.assistant', 'on'); location.reload();",
  );
  await waitFor("the side bar after the reload", sideBar, 30_000);
  await waitFor(
    "the assistant's rendezvous file",
    async () => (existsSync(join(dataFolder, "assistant.json")) ? true : undefined),
    30_000,
  );
  return connect(app.dataHome);
}

/** The four issued invoices as the assistant writes them, newest first. */
const eachInItsCurrency = [
  { number: "2026-004", currency: "KWD", net: "1234.567", total: "1334.567" },
  { number: "2026-003", currency: "GBP", net: "1200.00", total: "1297.20" },
  { number: "2026-002", currency: "EUR", net: "1200.00", total: "1297.20" },
  { number: "2026-001", currency: "CHF", net: "850.00", total: "918.85" },
];

const notFound = "common.notFound: Not found: it may have been deleted.";

describe("the assistant's tools in the real window", () => {
  it("answer a billing clerk without accounting rights which invoices are open, each in its own currency", async () => {
    client = await assistantOf("beat@example.ch");
    const { text, isError } = await callText(client, "invoices", { status: "issued" });
    expect(isError).toBe(false);
    const answer = JSON.parse(text) as {
      found: number;
      invoices: { number: string; currency: string; net: string; total: string }[];
    };
    expect(answer.found).toBe(4);
    expect(answer.invoices.map(({ number, currency, net, total }) => ({ number, currency, net, total }))).toEqual(
      eachInItsCurrency,
    );
    // the service refused the clerk the scales, so the currencies' own decimals were taken
    expect(await requestLog()).toContain("GET /v1/accounting/currencies");
  });

  it("answer an administrator, who reads the service's scales, each invoice in its own currency too", async () => {
    client = await assistantOf("anna@example.ch");
    const { text, isError } = await callText(client, "invoices", {});
    expect(isError).toBe(false);
    const answer = JSON.parse(text) as { invoices: { number: string; currency: string; net: string; total: string }[] };
    expect(answer.invoices.map(({ number, currency, net, total }) => ({ number, currency, net, total }))).toEqual(
      eachInItsCurrency,
    );
    expect(JSON.parse((await callText(client, "invoices", { id: "i-4" })).text)).toMatchObject({
      currency: "KWD",
      total: "1334.567",
      lines: [{ unitPrice: "1234.567" }],
    });
  });

  it("refuse ids that are dot segments as unknown records, without a request for them", async () => {
    client = await assistantOf("anna@example.ch");
    expect(JSON.parse((await callText(client, "invoices", { id: "i-2" })).text)).toMatchObject({
      currency: "EUR",
      total: "1297.20",
      lines: [{ unitPrice: "1200.00" }],
    });
    await control("DELETE", "log");
    const calls: [string, string, string][] = [
      ["contact", ".", notFound],
      ["contact", "..", notFound],
      ["entry", ".", "accounting.entryUnknown: This entry doesn't exist."],
      ["entry", "..", "accounting.entryUnknown: This entry doesn't exist."],
      ["invoices", ".", notFound],
      ["invoices", "..", notFound],
    ];
    for (const [tool, id, text] of calls)
      expect(await callText(client, tool, { id }), `${tool} ${id}`).toEqual({ text, isError: true });
    // Only the scales and the names that an invoice needs before its id are read.
    const shared = [
      "GET /v1/accounting/currencies",
      "GET /v1/accounting/units",
      "GET /v1/accounting/units?deleted=true",
      "GET /v1/crm/contacts",
    ];
    expect((await requestLog()).filter((request) => !shared.includes(request))).toEqual([]);
  });
});
