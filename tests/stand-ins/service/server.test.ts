// The stand-in's own start on a fixed port: `make run` starts it again and again on the same
// port, whose last connections may still wait in TIME_WAIT.
import { execFileSync } from "node:child_process";
import { expect, it } from "vitest";
import { startServiceStandIn } from "./server";

const timeWaitOn = (port: number) =>
  execFileSync("ss", ["-Htan", "state", "time-wait", `( sport = :${port} )`], { encoding: "utf8" }).trim() !== "";

it("starts again on a port whose last connection still waits in TIME_WAIT", async () => {
  const first = await startServiceStandIn({ apiPort: 0, filesPort: 0 });
  const port = Number(new URL(first.apiUrl).port);
  // The server closes a "Connection: close" exchange itself, so its own port is left in TIME_WAIT.
  const answer = await fetch(`${first.apiUrl}/v1/core/me`, { headers: { Connection: "close" } });
  expect(answer.status).toBe(401);
  await first.close();
  expect(timeWaitOn(port)).toBe(true);

  const again = await startServiceStandIn({ apiPort: port, filesPort: 0 });
  expect(again.apiUrl).toBe(`http://127.0.0.1:${port}`);
  await again.close();
});
