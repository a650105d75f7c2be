// The demo user of `make run`, beside the stand-in's own test users.
//   npx tsx tests/stand-ins/identity/demo.ts
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defaultUsers, IdentityStandIn, type UserSeed } from "./server.ts";

export const DEMO_USER: UserSeed = {
  email: "demo@alpenblick.example",
  userId: "2b9e6f1a-4c3d-4e8b-9a7f-5d6c1e2f3a4b",
  password: "Demo-Alpenblick-2026",
};

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const config = JSON.parse(readFileSync(new URL("../../../config/local.json", import.meta.url), "utf8")) as Record<
    string,
    string
  >;
  const standIn = new IdentityStandIn({ users: [DEMO_USER, ...defaultUsers()] });
  const port = await standIn.listen(Number(new URL(config.identity_endpoint).port));
  console.log(`identity stand-in with the demo user on 127.0.0.1:${port}`);
  const stop = () => void standIn.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}
