// The loopback stand-ins at the addresses the local build is configured with, started before a
// test file's tests and closed after them.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { IdentityStandIn } from "../../stand-ins/identity/server";
import { startServiceStandIn, type RunningStandIn } from "../../stand-ins/service/server";
import type { Fixture } from "../../stand-ins/service/store";

export const localConfig = JSON.parse(
  readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8"),
) as Record<string, string>;

const portOf = (url: string) => Number(new URL(url).port);

export interface StandIns {
  readonly identity: IdentityStandIn;
  readonly service: RunningStandIn;
}

/** The identity provider and the service with this company data, for the file's tests. */
export function useStandIns(fixture: Fixture): StandIns {
  let identity: IdentityStandIn | undefined;
  let service: RunningStandIn | undefined;
  beforeAll(async () => {
    identity = new IdentityStandIn();
    await identity.listen(portOf(localConfig.identity_endpoint));
    service = await startServiceStandIn({
      apiPort: portOf(localConfig.api_url),
      filesPort: portOf(localConfig.documents_url),
      fixture,
    });
  });
  afterAll(async () => {
    await identity?.close();
    await service?.close();
  });
  const started = <T>(standIn: T | undefined): T => {
    if (standIn === undefined) throw new Error("the stand-ins are used before they were started");
    return standIn;
  };
  return {
    get identity() {
      return started(identity);
    },
    get service() {
      return started(service);
    },
  };
}

/** session.json as an earlier run left it, so the window opens signed in. */
export function keepSession(dataFolder: string, refreshToken: string): void {
  mkdirSync(dataFolder, { recursive: true });
  writeFileSync(join(dataFolder, "session.json"), JSON.stringify({ refresh_token: refreshToken }), { mode: 0o600 });
}

/** A call to the service as Anna, the fixtures' administrator, for what a test sets up or reads back. */
export async function callService<T = Record<string, unknown>>(
  service: RunningStandIn,
  method: string,
  path: string,
  body?: unknown,
): Promise<T> {
  const response = await fetch(`${service.apiUrl}/v1${path}`, {
    method,
    headers: { Authorization: "Bearer token-anna", "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}`);
  return (response.status === 204 ? undefined : await response.json()) as T;
}

/** The id of a new invoice of CHF 100.00 to Bergbahn Niesen AG (the fixtures' c-1), issued. */
export async function issuedInvoice(service: RunningStandIn): Promise<string> {
  const draft = await callService(service, "POST", "/billing/invoices", {
    customerId: "c-1",
    language: "en",
    lines: [{ description: "Treppe", quantity: 1, unitPrice: 10000, vatRate: 0 }],
  });
  await callService(service, "POST", `/billing/invoices/${draft.id as string}/issue`);
  return draft.id as string;
}
