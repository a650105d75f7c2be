// The bexio stand-in behind the fake native side: the page's bexio_get and bexio_download go
// through a binding to the test process, which asks the stand-in as the native relay would
// (bearer token, Accept, 404 as null or as a failure), so the stand-in's request log is bexio's.
export { bexioBalances, bexioExportWorkbook } from "../../stand-ins/bexio/oracles";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach } from "vitest";
import { FIXTURE_TOKEN, type FixtureOptions } from "../../stand-ins/bexio/fixture";
import { BexioStandIn } from "../../stand-ins/bexio/server";

export function useBexioStandIn(options: FixtureOptions = {}): BexioStandIn {
  const standIn = new BexioStandIn(options);
  beforeAll(() => standIn.listen(0));
  afterAll(() => standIn.close());
  beforeEach(() => standIn.reset());
  return standIn;
}

type Relayed = { value: unknown } | { bytes: string } | { reject: string };

async function relay(standIn: BexioStandIn, command: string, path: string): Promise<Relayed> {
  const download = command === "bexio_download";
  const response = await fetch(standIn.url(path), {
    headers: { Authorization: `Bearer ${FIXTURE_TOKEN}`, Accept: download ? "*/*" : "application/json" },
  });
  if (response.status === 404) return download ? { reject: "bexio.failed" } : { value: null };
  if (response.status === 429) return { reject: "bexio.rateLimited" };
  if (response.status === 401 || response.status === 403) return { reject: "bexio.unauthorized" };
  if (!response.ok) return { reject: "bexio.failed" };
  return download
    ? { bytes: Buffer.from(await response.arrayBuffer()).toString("base64") }
    : { value: await response.json() };
}

/** Makes the page's bexio commands ask the stand-in; call before the page loads. */
export async function relayBexio(page: Page, standIn: BexioStandIn): Promise<void> {
  await page.exposeFunction("__bexioRelay", (command: string, path: string) => relay(standIn, command, path));
  await page.addInitScript(() => {
    const ipc = window.__VANTORIX_IPC__!;
    const scripted = ipc.invoke.bind(ipc);
    const relayed = (window as unknown as { __bexioRelay: (command: string, path: string) => Promise<Relayed> })
      .__bexioRelay;
    ipc.invoke = async (command, payload, headers) => {
      if (command !== "bexio_get" && command !== "bexio_download") return scripted(command, payload, headers);
      const answer = await relayed(command, String((payload as { path: string }).path));
      if ("reject" in answer) throw answer.reject;
      if ("bytes" in answer) return Uint8Array.from(atob(answer.bytes), (c) => c.charCodeAt(0));
      return answer.value;
    };
  });
}
