// An offline start with a stored session, against an identity provider that drops connections
// (no answer to the SYN: the connect limit) or takes them and never answers (the request's whole
// limit). Shared by the window test and the benchmark that prints the time against its target.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import en from "../../../apps/desktop/ui/i18n/en.json";
import { RESTORED_MARK } from "../../../apps/desktop/ui/core/marks";
import type { IdentityStandIn } from "../../stand-ins/identity/server";
import { startApp, type App } from "./harness";
import { keepSession, localConfig } from "./standIns";
import { waitFor } from "./webdriver";

export type OfflineProvider = "drops connections" | "never answers";

/** The native identity client's limits (connect, whole request) that one wait costs. */
export const ONE_WAIT_MS: Record<OfflineProvider, number> = { "drops connections": 10_000, "never answers": 30_000 };

export interface OfflineStart {
  app: App;
  /** The alert's text on the sign-in screen. */
  reason: string;
  /** The page's time when the sign-in screen came, from its own mark (ms since the page began). */
  reasonAtMs: number;
  /** The refreshes that the native side logged as failed: one wait each. */
  failedRefreshes: number;
}

const identityPort = Number(new URL(localConfig.identity_endpoint).port);

/** Holds the identity port with a full queue until `release` is called. */
async function dropConnections(): Promise<() => Promise<void>> {
  const script = fileURLToPath(new URL("../../support/dropConnections.py", import.meta.url));
  const holder = spawn("python3", [script, String(identityPort)], { stdio: ["pipe", "pipe", "inherit"] });
  await new Promise<void>((resolve, reject) => {
    holder.stdout!.once("data", () => resolve());
    holder.once("exit", (code) => reject(new Error(`the dropping port ended with ${code}`)));
  });
  return async () => {
    const ended = new Promise((resolve) => holder.once("exit", resolve));
    holder.stdin!.end();
    await ended;
  };
}

/**
 * Starts the window with a kept session of Anna's while the provider fails as named, and waits for
 * the sign-in screen with its reason. The identity stand-in is back on its port afterwards; the
 * caller closes the app.
 */
export async function startOffline(
  identity: IdentityStandIn,
  provider: OfflineProvider,
  executable?: string,
): Promise<OfflineStart> {
  const kept = identity.issueRefreshToken("anna@example.ch");
  let restoreIdentity = async () => {};
  if (provider === "drops connections") {
    await identity.close();
    const release = await dropConnections();
    restoreIdentity = async () => {
      await release();
      await identity.listen(identityPort);
    };
  } else {
    identity.script({ operation: "InitiateAuth", stall: true });
  }
  try {
    const app = await startApp({ prepare: (folder) => keepSession(folder, kept), executable });
    const wait = ONE_WAIT_MS[provider] * 3;
    await waitFor(
      "the sign-in screen",
      async () => (await app.session.findElements("form[data-step=signIn]")).length > 0 || undefined,
      wait,
    );
    const alert = await waitFor("its reason", async () => (await app.session.findElements("[role=alert]"))[0], 5_000);
    const reasonAtMs = await app.session.execute<number>(
      `return performance.getEntriesByName(${JSON.stringify(RESTORED_MARK)})[0].startTime;`,
    );
    const log = readFileSync(join(app.dataFolder, "logs", "Vantorix.log"), "utf8");
    return {
      app,
      reason: await app.session.elementText(alert),
      reasonAtMs,
      failedRefreshes: log.split("refresh failed: ").length - 1,
    };
  } finally {
    await restoreIdentity();
  }
}

export const unreachableText = en.errors.common.unreachable;
