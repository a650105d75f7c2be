// The identity provider and the service stand-ins with the real company at its full size, each
// behind a latency proxy on the fixed port of config/local.json that the local build talks to.
import { readFileSync } from "node:fs";
import { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { startServiceStandIn } from "../tests/stand-ins/service/server";
import type { Fixture } from "../tests/stand-ins/service/store";
import { startLatencyProxy, type LatencyProxy } from "./latencyProxy";
import { realCompany, REAL_SIZE } from "../tests/stand-ins/service/realCompany";

export const localConfig = JSON.parse(readFileSync(new URL("../config/local.json", import.meta.url), "utf8")) as Record<
  string,
  string
>;

/** The origin of the bare WebKitGTK window's page (bench/bare_window.cpp). */
export const BARE_ORIGIN = "bare://localhost";

const portOf = (url: string) => Number(new URL(url).port);

export interface RealCompanyStandIns {
  fixture: Fixture;
  identity: IdentityStandIn;
  proxies: { identity: LatencyProxy; api: LatencyProxy };
  /** Sets the latency of every request from now on. */
  setLatency(ms: number): void;
  close(): Promise<void>;
}

/** The company's user of this address signs in; pages of the extra origins may call the service too. */
export async function startRealCompanyStandIns(
  email: string,
  extraOrigins: string[] = [],
): Promise<RealCompanyStandIns> {
  const fixture = realCompany(REAL_SIZE, email);
  const identity = new IdentityStandIn();
  const identityUrl = `http://127.0.0.1:${await identity.listen(0)}`;
  const service = await startServiceStandIn({ apiPort: 0, filesPort: portOf(localConfig.documents_url), extraOrigins });
  const seeded = await fetch(`${service.apiUrl}/__control/seed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fixture),
  });
  if (!seeded.ok) throw new Error(`seeding the service stand-in answered ${seeded.status}`);
  const proxies = {
    identity: await startLatencyProxy(portOf(localConfig.identity_endpoint), identityUrl),
    api: await startLatencyProxy(portOf(localConfig.api_url), service.apiUrl),
  };
  return {
    fixture,
    identity,
    proxies,
    setLatency(ms) {
      proxies.identity.latencyMs = ms;
      proxies.api.latencyMs = ms;
    },
    close: async () => {
      await Promise.all([proxies.identity.close(), proxies.api.close(), identity.close(), service.close()]);
    },
  };
}
