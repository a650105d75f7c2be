// Offline-start benchmark of the real window: a stored session while the identity provider drops
// connections or never answers. Prints, per provider, when the sign-in screen with its reason came
// in the page's own time (its mark) against the target: one wait of the native identity client's
// limit, plus the page's own start; and how many refreshes the native side logged as failed.
//   node --import tsx bench/offline-start.ts [--runs 3] <executable>
import { loadavg } from "node:os";
import { parseArgs } from "node:util";
import { IdentityStandIn } from "../tests/stand-ins/identity/server";
import { ONE_WAIT_MS, startOffline, type OfflineProvider } from "../tests/e2e/window/offlineStart";
import { localConfig } from "../tests/e2e/window/standIns";

/** What the page may take besides the one wait: its start and the restore's drawing. */
const PAGE_MARGIN_MS = 2_000;

const { values, positionals } = parseArgs({
  options: { runs: { type: "string", default: "3" } },
  allowPositionals: true,
});
const [executable] = positionals;
if (!executable) throw new Error("usage: bench/offline-start [--runs N] <executable>");

const median = (numbers: number[]) => [...numbers].sort((a, b) => a - b)[Math.floor(numbers.length / 2)];

const identity = new IdentityStandIn();
await identity.listen(Number(new URL(localConfig.identity_endpoint).port));
try {
  console.log(`load average ${loadavg()[0].toFixed(1)}`);
  for (const provider of ["drops connections", "never answers"] as OfflineProvider[]) {
    const times: number[] = [];
    const failures: number[] = [];
    for (let run = 0; run < Number(values.runs); run++) {
      identity.reset();
      const start = await startOffline(identity, provider, executable);
      times.push(start.reasonAtMs);
      failures.push(start.failedRefreshes);
      await start.app.close();
    }
    const target = ONE_WAIT_MS[provider] + PAGE_MARGIN_MS;
    const reason = median(times);
    console.log(
      `provider ${provider}: the reason after ${Math.round(reason)} ms in the page (median of ${times.length}; target within ${target} ms: ${reason <= target ? "met" : "MISSED"}), failed refreshes ${failures.join(", ")}`,
    );
  }
} finally {
  await identity.close();
}
